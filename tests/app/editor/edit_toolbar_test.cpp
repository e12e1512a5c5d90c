/*
 * Checks the editor's toolbar from the model outwards: what its middle shows, which buttons a
 * selection enables, what split and merge do to the layout, and then the widget alone and inside a
 * panel. The tests set mode and selection on the shared AppState, and a model or toolbar made once
 * has to follow them. The selection can hold slots of several monitors, so the model counts those
 * of its own screen. A split or merge leaves the selection empty, so the slots must be selected
 * again before the next one.
 */
#include <QFile>
#include <QShortcut>
#include <QTest>

#include "app/editor/edit_toolbar.h"
#include "app/editor/edit_toolbar_model.h"
#include "app/panels/floating_panel.h"
#include "controls_fixture.h"
#include "style/glass_button.h"

namespace ordivo::test {
namespace {

using Axis = ScreenLayout::Axis;
using Middle = EditToolbarModel::Middle;
using Buttons = EditToolbarModel::Buttons;
using Mode = AppState::Mode;

TEST_F(ControlsTest, ToolbarMiddleFollowsModeAndStrip) {
    EditToolbarModel model(*state, screenA().key);
    const struct {
        Mode mode;
        bool strip;
        // The strip outranks the mode: with it on, both grid and windows mode show the strip hint.
        Middle middle;
    } cases[] = {{Mode::windows, false, Middle::windowsHint},
                 {Mode::grid, false, Middle::gridTools},
                 {Mode::grid, true, Middle::stripHint},
                 {Mode::windows, true, Middle::stripHint}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << AppState::caseName(c.mode).toStdString() << c.strip);
        state->setMode(c.mode);
        // The toggle flips whatever the previous case left, so it is called only on a difference;
        // with these cases that happens once, at the third.
        if (model.strip() != c.strip) model.toggleStrip();
        EXPECT_EQ(model.strip(), c.strip);
        EXPECT_EQ(model.middle(), c.middle);
        EXPECT_EQ(model.stripHelp(),
                  c.strip ? QStringLiteral("Este monitor es una cinta: tocar para volver a su grid")
                          : QStringLiteral("Convertir este monitor en cinta: ventanas en fila, "
                                           "sin achicarse"));
    }
    // A key that matches no monitor gives no screen instead of falling back to another one.
    EXPECT_FALSE(EditToolbarModel(*state, QStringLiteral("gone")).screen());
}

// Top row A | X; bottom row P with a docked companion C, then Y.
TEST_F(ControlsTest, SplitAndMergeFollowThisScreensSelection) {
    ScreenLayout grid = current();
    grid.slots = {Slot::fresh(Rect(0, 0, 0.4, 0.5)), Slot::fresh(Rect(0.4, 0, 0.6, 0.5)),
                  Slot::fresh(Rect(0, 0.5, 0.5, 0.5)), Slot::fresh(Rect(0.5, 0.5, 0.5, 0.5))};
    state->setLayout(grid, true);
    // The ids are read before openCompanion adds a slot, while index 2 is still P and index 3 is
    // still Y.
    const QUuid a = slotID(0), x = slotID(1), p = slotID(2), y = slotID(3);
    state->openCompanion(Companion::notes, p);
    const QUuid c = current().companion(p)->id;
    const QUuid b = layoutOf(screenB()).slots.at(0).id;
    const QUuid b2 = layoutOf(screenB()).slots.at(1).id;

    EditToolbarModel model(*state, screenA().key);
    // A split needs one selected slot of this screen and a merge needs two: {x, b} holds two ids,
    // but only x is here, so the merge stays off. A and Y touch only at a corner at most, yet they
    // enable it, because the button does not ask whether the slots form a rectangle.
    const struct {
        const char* what;
        QSet<QUuid> selected;
        // The first two flags are for the splits, the third for the merge.
        Buttons enabled;
    } cases[] = {
        {"nothing", {}, {false, false, false}},
        {"one", {x}, {true, true, false}},
        {"two side by side", {a, x}, {true, true, true}},
        {"two that do not tile (the merge refuses later)", {a, y}, {true, true, true}},
        {"another screen's slots", {b, b2}, {false, false, false}},
        {"one here, one on another screen", {x, b}, {true, true, false}},
        {"a parent that would leave its companion docked to nothing", {a, p}, {true, true, false}},
        {"a parent with its own companion", {p, c}, {true, true, true}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        state->setSelectedSlots(tc.selected);
        EXPECT_EQ(model.buttons(), tc.enabled);
    }
}

TEST_F(ControlsTest, SplitAndMergeCommitAndEmptyTheSelection) {
    EditToolbarModel model(*state, screenA().key);
    const QUuid left = slotID(0), right = slotID(1);
    // The second id belongs to the other monitor: the split works on `right` here, and afterwards
    // both ids are gone from the selection.
    state->setSelectedSlots({right, layoutOf(screenB()).slots.at(0).id});
    model.split(Axis::horizontal);
    ASSERT_EQ(current().slots.size(), 3);
    // A horizontal split cuts the slot into an upper and a lower half. The upper one stays at
    // index 1 and the new one comes last, which is why the merge below takes `right` and index 2.
    EXPECT_EQ(current().slots.at(1).rect, Rect(0.5, 0, 0.5, 0.5));
    EXPECT_TRUE(state->selectedSlots().isEmpty());

    state->setSelectedSlots({right, current().slots.at(2).id});
    model.merge();
    ASSERT_EQ(current().slots.size(), 2);
    EXPECT_EQ(current().slots.at(1).rect, Rect(0.5, 0, 0.5, 1));
    EXPECT_TRUE(state->selectedSlots().isEmpty());

    // A merge the layout refuses still stores the unchanged layout.
    model.split(Axis::vertical);  // nothing selected: nothing happens
    const ScreenLayout before = current();
    model.split(Axis::vertical);
    // The refused merge leaves the layout equal to `gap`, so the layout cannot show that anything
    // was stored. The file is removed first, and its return is the evidence.
    ASSERT_TRUE(QFile::remove(WorkspaceStore::filePath()));
    ScreenLayout gap = before;
    // The left slot now ends at 0.4 while the right one starts at 0.5. The uncovered tenth between
    // them keeps the two from forming one rectangle.
    gap.slots[0].rect = Rect(0, 0, 0.4, 1);
    state->setLayout(gap, false);
    state->setSelectedSlots({left, right});
    model.merge();
    EXPECT_EQ(current(), gap);
    EXPECT_TRUE(QFile::exists(WorkspaceStore::filePath()));
    EXPECT_TRUE(state->selectedSlots().isEmpty());
}

// The widget shows what the model says and reports its size as it changes;
// Return without modifiers ends editing as "Listo" does.
TEST_F(ControlsTest, ToolbarWidgetFollowsTheStateAndReturnEndsEditing) {
    // The callback holds this list by reference, so it is declared before the toolbar and outlives
    // it.
    QList<QSizeF> sizes;
    state->setMode(Mode::grid);
    EditToolbar toolbar(*state, screenA().key, [&](QSizeF s) { sizes << s; });
    toolbar.show();
    toolbar.activateWindow();
    // By default a Qt shortcut fires only in the active window, so the test waits for activation
    // before it sends any keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&toolbar));
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.back(), QSizeF(toolbar.sizeHint()));
    EXPECT_TRUE(toolbar.gridTools()->isVisible());
    state->setSelectedSlots({slotID(0)});
    EXPECT_TRUE(toolbar.splitRowsButton()->isEnabled());
    EXPECT_FALSE(toolbar.mergeButton()->isEnabled());
    QTest::mouseClick(toolbar.splitColumnsButton(), Qt::LeftButton);
    EXPECT_EQ(current().slots.size(), 3);
    EXPECT_TRUE(state->selectedSlots().isEmpty());

    // Windows mode takes the grid tools out: the size changes.
    const qsizetype reported = sizes.size();
    state->setMode(Mode::windows);
    EXPECT_GT(sizes.size(), reported);
    EXPECT_FALSE(toolbar.gridTools()->isVisible());
    EXPECT_EQ(toolbar.hint(), EditToolbarModel::windowsHint());
    QTest::mouseClick(toolbar.stripButton(), Qt::LeftButton);
    EXPECT_TRUE(toolbar.stripButton()->glassStyle().prominent);
    EXPECT_EQ(toolbar.hint(), EditToolbarModel::stripHint());

    // Selected again so that the end of editing has something to clear. Shift+Return goes first,
    // since after a plain Return the mode would already be off.
    state->setSelectedSlots({slotID(0)});
    QTest::keyClick(&toolbar, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(state->mode(), Mode::windows);
    QTest::keyClick(&toolbar, Qt::Key_Return);
    EXPECT_EQ(state->mode(), Mode::off);
    EXPECT_TRUE(state->selectedSlots().isEmpty());
}

// Hosted in a toolbar panel, the toolbar gives the panel its shadow room and
// reports the same size as on its own: the panel's frame holds the room.
TEST_F(ControlsTest, ToolbarInAPanelLeavesItsShadowRoomToThePanel) {
    state->setMode(Mode::windows);
    QSizeF alone, hosted;
    EditToolbar standalone(*state, screenA().key, [&](QSizeF s) { alone = s; });
    standalone.show();
    FloatingPanel panel(Rect(0, 0, 600, 76), QStringLiteral("Barra Monitor"), 4,
                        FloatingPanel::allDesktopsBehavior);
    panel.setContentView(new FirstMouseHostingView(
        new EditToolbar(*state, screenA().key, [&](QSizeF s) { hosted = s; })));
    panel.orderFrontRegardless();
    EXPECT_EQ(panel.shadowMargins(), EditToolbar::shadowRoom());
    // If neither callback ran, both sizes would be empty and equal, and the comparison below would
    // pass without proving anything.
    EXPECT_FALSE(hosted.isEmpty());
    EXPECT_EQ(hosted, alone);
}

}  // namespace
}  // namespace ordivo::test
