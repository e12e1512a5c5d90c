#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/editor/grid_tools.h"
#include "app/editor/mirror_buttons.h"
#include "app/editor/template_menu.h"
#include "controls_fixture.h"

namespace ordivo::test {
namespace {

using Axis = ScreenLayout::Axis;

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// The menu button lists the eleven templates in order, whatever the screen
// has now, and a choice reshapes the layout the way the model does: each
// template keeps the shape it was left with.
TEST_F(ControlsTest, TemplateMenuListsEveryTemplateAndAppliesTheChoice) {
    TemplateMenu menu(*state, screenA());
    EXPECT_EQ(menu.text(), QStringLiteral("Plantilla"));
    EXPECT_EQ(menu.symbol(), QStringLiteral("rectangle.3.group"));
    QStringList titles;
    for (const QAction* a : menu.menu()->actions()) {
        titles << a->text();
        EXPECT_FALSE(a->isChecked());
    }
    QStringList expected;
    for (const char* label :
         {"Una", "Una al centro", "2 columnas", "2/3 + 1/3", "2 filas", "3 columnas", "4 columnas",
          "2 × 2", "Grande + 2", "Centro + lados", "3 × 2"})
        expected << QString::fromUtf8(label);
    EXPECT_EQ(titles, expected);

    auto choose = [&](GridTemplate t) { menu.menu()->actions().at(int(t.value()))->trigger(); };
    state->setSelectedSlots({slotID(0)});
    choose(GridTemplate::twoColumns);
    EXPECT_TRUE(state->selectedSlots().isEmpty());
    ScreenLayout moved = current();
    moved.moveDivider(Axis::vertical, 0.5, 0.6);
    state->setLayout(moved, true);
    choose(GridTemplate::grid2x2);
    EXPECT_EQ(current().slots.size(), 4);
    choose(GridTemplate::twoColumns);
    expectRect(current().slots.at(0).rect, Rect(0, 0, 0.6, 1));
    choose(GridTemplate::twoColumns);  // the same again: its own halves
    expectRect(current().slots.at(0).rect, Rect(0, 0, 0.5, 1));
}

TEST_F(ControlsTest, MirroringSwapsPlacesAndKeepsEverythingElse) {
    const ScreenLayout before = current();
    GridTools::mirror(*state, screenA(), Axis::vertical);
    const ScreenLayout once = current();
    ASSERT_EQ(once.slots.size(), 2);
    // The slots keep their ids, order and applications; only their places swap.
    EXPECT_EQ(once.slots.at(0).id, before.slots.at(0).id);
    EXPECT_EQ(once.slots.at(0).apps, before.slots.at(0).apps);
    expectRect(once.slots.at(0).rect, Rect(0.5, 0, 0.5, 1));
    expectRect(once.slots.at(1).rect, Rect(0, 0, 0.5, 1));
    GridTools::mirror(*state, screenA(), Axis::vertical);
    for (int i = 0; i < 2; ++i) expectRect(current().slots.at(i).rect, before.slots.at(i).rect);

    // A docked companion and uneven rows move with the rest.
    ScreenLayout rows;
    rows.screenKey = QStringLiteral("k");
    rows.slots = {Slot::fresh(Rect(0, 0, 1, 0.3)), Slot::fresh(Rect(0, 0.3, 1, 0.7))};
    rows.addCompanion(Companion::notes, rows.slots.at(1).id);
    const ScreenLayout flipped = GridTools::mirrored(rows, Axis::horizontal);
    expectRect(flipped.slots.at(0).rect, Rect(0, 0.7, 1, 0.3));
    expectRect(flipped.slots.at(1).rect, Rect(0, 0, 0.8, 0.7));
    expectRect(flipped.slots.at(2).rect, Rect(0.8, 0, 0.2, 0.7));
    EXPECT_EQ(flipped.slots.at(2).companionOf, rows.slots.at(1).id);
}

// An up-down mirror of full-height columns changes no rectangle but is still
// stored; a screen without a layout stores nothing.
TEST_F(ControlsTest, MirrorButtonsSaveWhenThereIsALayoutOnly) {
    MirrorButtons buttons(*state, screenA());
    const QList<GlassButton*> both = buttons.findChildren<GlassButton*>();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(0)->toolTip(), QStringLiteral("Espejo izquierda ↔ derecha"));
    EXPECT_EQ(both.at(1)->toolTip(), QStringLiteral("Espejo arriba ↕ abajo"));

    const ScreenLayout before = current();
    ASSERT_TRUE(QFile::remove(WorkspaceStore::filePath()));
    QTest::mouseClick(both.at(1), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(WorkspaceStore::filePath()));
    EXPECT_EQ(current(), before);

    ASSERT_TRUE(QFile::remove(WorkspaceStore::filePath()));
    Screen unknown = screenA();
    unknown.space = QStringLiteral("DESK-NOWHERE");
    QSignalSpy changes(state.get(), &AppState::libraryChanged);
    MirrorButtons elsewhere(*state, unknown);
    QTest::mouseClick(elsewhere.findChildren<GlassButton*>().at(0), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(WorkspaceStore::filePath()));
    EXPECT_EQ(changes.count(), 0);
}

}  // namespace
}  // namespace ordivo::test
