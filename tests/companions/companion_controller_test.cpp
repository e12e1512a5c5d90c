// The companion panels on the simulated desktop: their frames, reuse, the
// slots that lose them, the catalog watch of the windows companion and the
// close button.
#include <QLabel>
#include <QTest>

#include "app/panels/floating_panel.h"
#include "companions/companion_controller.h"
#include "companions/companion_panel.h"
#include "companions/header_button.h"
#include "engine/engine_fixture.h"
#include "finding/window_catalog.h"
#include "finding/window_grid.h"

using namespace ordivo;
using namespace ordivo::test;
using namespace Qt::StringLiterals;

namespace {

// One 1000 × 800 screen whose visible frame is all of it.
class Companions : public EngineTest {
  protected:
    // The screen is added before makeState(), so the state is made with a monitor already there.
    // Its visible frame starts at the origin, so a unit rect scales to a frame by 1000 and 800
    // alone.
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1000, 800), u"Monitor"_s, Rect(0, 0, 1000, 800));
        makeState();
    }
    // deleteLater() needs an event loop to act and a test body returns to none, so the pending
    // deletions are sent by hand, before the base fixture is taken down.
    void TearDown() override {
        // Panels dropped during a test are deleted once events run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EngineTest::TearDown();
    }

    CompanionController& companions() { return state->companions(); }

    static Slot companionSlot(const Rect& rect, Companion kind) {
        Slot s = slot(rect);
        s.companion = kind;
        return s;
    }
    // A copy of the first screen's stored layout: changes to it count only once passed to
    // setLayout(), and a test must call this again to see later state.
    ScreenLayout layout() const { return state->library().active().screens.first(); }
    // What the catalog holds under the controller's watch name: a number while the watch is on,
    // nothing when it is off.
    std::optional<double> tira() const {
        return state->catalog().watching(QLatin1String(CompanionController::watchName));
    }
};

// Edges on the screen border are inset by the whole gap, inner edges by half. With 8, the right
// half starts at 500 + 4 = 504 and is 500 - 4 - 8 = 488 wide. Slot rects count y from the top and
// frames from the bottom, so the top left quarter starts at 400 + 4 = 404.
TEST_F(Companions, PanelFramesFollowTheSlotAndTheGap) {
    const Rect rightHalf(0.5, 0, 0.5, 1), topLeft(0, 0, 0.5, 0.5);
    const struct {
        const char* name;
        // No value means the key is removed; that and a text both give the frames of a gap of 8.
        // For 5 the half is 2.5 and the frame comes out in whole points: 502.5 becomes 502 and a
        // width of 492.5 becomes 493.
        std::optional<QJsonValue> gap;
        Rect right, quarter;
    } cases[] = {
        {"unset", std::nullopt, Rect(504, 8, 488, 784), Rect(8, 404, 488, 388)},
        {"zero", QJsonValue(0), Rect(500, 0, 500, 800), Rect(0, 400, 500, 400)},
        {"text", QJsonValue(u"ancho"_s), Rect(504, 8, 488, 784), Rect(8, 404, 488, 388)},
        {"odd", QJsonValue(5), Rect(502, 5, 493, 790), Rect(5, 402, 493, 393)},
    };
    const Slot right = companionSlot(rightHalf, Companion::notes);
    const Slot quarter = companionSlot(topLeft, Companion::tasks);
    setSlots(0, {right, quarter});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults& defaults = Platform::current().defaults();
        if (c.gap) {
            defaults.set(u"gap"_s, *c.gap);
        } else {
            // Removing the key, rather than leaving it alone, keeps this case independent of its
            // place in the table, as the defaults outlive each pass.
            defaults.remove(u"gap"_s);
        }
        companions().refresh();
        ASSERT_TRUE(companions().panel(right.id) && companions().panel(quarter.id));
        EXPECT_EQ(companions().panel(right.id)->frame(), c.right);
        EXPECT_EQ(companions().panel(quarter.id)->frame(), c.quarter);
    }
    FloatingPanel* panel = companions().panel(right.id);
    EXPECT_EQ(panel->level(), FloatingPanel::normalLevel);
    EXPECT_EQ(panel->collectionBehavior(), FloatingPanel::thisDesktopBehavior);
    EXPECT_FALSE(panel->joinsAllDesktops());
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(Companions, EachKindButTheTerminalGetsItsHeaderAndBody) {
    const Slot notes = companionSlot(Rect(0, 0, 0.2, 1), Companion::notes);
    const Slot tasks = companionSlot(Rect(0.2, 0, 0.2, 1), Companion::tasks);
    const Slot drying = companionSlot(Rect(0.4, 0, 0.2, 1), Companion::drying);
    const Slot windows = companionSlot(Rect(0.6, 0, 0.2, 1), Companion::windows);
    const Slot terminal = companionSlot(Rect(0.8, 0, 0.2, 1), Companion::terminal);
    setSlots(0, {notes, tasks, drying, windows, terminal});
    companions().refresh();

    const QList<QUuid> shown = companions().panelSlots();
    // Compared as sets, so the order in which panelSlots() lists them is left open.
    EXPECT_EQ(QSet<QUuid>(shown.begin(), shown.end()),
              QSet<QUuid>({notes.id, tasks.id, drying.id, windows.id}));
    const struct {
        Slot slot;
        QString title, symbol;
    } kinds[] = {
        {notes, u"Notas"_s, u"note.text"_s},
        {tasks, u"Tareas"_s, u"checklist"_s},
        {drying, u"Capturas"_s, u"photo.on.rectangle.angled"_s},
        {windows, u"Ventanas"_s, u"rectangle.stack"_s},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.title.toStdString());
        CompanionPanel* content = companions().content(k.slot.id);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->kind(), *k.slot.companion);
        EXPECT_EQ(companions().panel(k.slot.id)->windowTitle(), k.title);
        EXPECT_EQ(CompanionPanel::symbol(content->kind()), k.symbol);
        const QList<QLabel*> labels = content->header()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first()->text(), k.title);
        EXPECT_EQ(content->closeButton()->symbol(), u"xmark"_s);
        EXPECT_EQ(content->closeButton()->toolTip(), u"Cerrar la franja"_s);
        ASSERT_TRUE(content->body());
    }
    auto* grid = qobject_cast<WindowGrid*>(companions().content(windows.id)->body());
    ASSERT_TRUE(grid);
    auto* quiet = qobject_cast<QLabel*>(companions().content(drying.id)->body());
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->text(), CompanionPanel::dryingPlaceholder());
    // The windows companion keeps the catalog's pictures coming; a terminal
    // alone has neither a panel nor the watch.
    EXPECT_EQ(tira(), 5.0);
    setSlots(0, {terminal});
    companions().refresh();
    EXPECT_TRUE(companions().panelSlots().isEmpty());
    EXPECT_FALSE(tira());
}

TEST_F(Companions, RefreshingAgainMovesPanelsWithoutRebuildingThem) {
    Slot left = slot(Rect(0, 0, 0.5, 1));
    Slot notes = companionSlot(Rect(0.5, 0, 0.5, 1), Companion::notes);
    notes.companionOf = left.id;
    setSlots(0, {left, notes});
    companions().refresh();
    FloatingPanel* panel = companions().panel(notes.id);
    CompanionPanel* content = companions().content(notes.id);
    ASSERT_TRUE(panel && content);
    EXPECT_EQ(content->parentSlot(), left.id);

    companions().refresh();
    EXPECT_EQ(companions().panelSlots(), QList<QUuid>{notes.id});
    // The same pointers, not just equal contents: a refresh keeps the panel and its content alive.
    EXPECT_EQ(companions().panel(notes.id), panel);
    EXPECT_EQ(companions().content(notes.id), content);

    // A divider drag stores the layout at every step: the panel follows.
    ScreenLayout moved = layout();
    moved.slots[0].rect = Rect(0, 0, 0.7, 1);
    moved.slots[1].rect = Rect(0.7, 0, 0.3, 1);
    // No refresh() follows: setLayout() alone has to bring the panel along.
    state->setLayout(moved, false);
    EXPECT_EQ(companions().panel(notes.id), panel);
    EXPECT_EQ(companions().content(notes.id), content);
    // The left edge is inset by 2 here, for a companion tied to its neighbour, against 4 for the
    // untied right half in the frames test: 700 + 2 = 702, and 1000 - 8 - 702 = 290.
    EXPECT_EQ(panel->frame(), Rect(702, 8, 290, 784));
}

TEST_F(Companions, ALayoutNoScreenShowsLosesItsPanels) {
    // The variable is called notes but carries the windows companion, so the test can follow the
    // catalog watch as well as the panel.
    const Slot notes = companionSlot(Rect(0, 0, 1, 1), Companion::windows);
    setSlots(0, {notes});
    companions().refresh();
    ASSERT_TRUE(companions().panel(notes.id));
    ASSERT_TRUE(tira());

    // The monitor now shows another desktop: the layout is kept for it.
    Workspace ws = state->library().active();
    ws.screens.first().screenKey += u"@OTRO"_s;
    state->save(ws);
    companions().refresh();
    EXPECT_TRUE(companions().panelSlots().isEmpty());
    EXPECT_FALSE(tira());
}

TEST_F(Companions, SwitchingToAWorkspaceWithoutCompanionsRemovesThemAll) {
    setSlots(0, {companionSlot(Rect(0, 0, 0.5, 1), Companion::windows),
                 companionSlot(Rect(0.5, 0, 0.5, 1), Companion::drying)});
    WorkspaceLibrary library = state->library();
    const Workspace other = Workspace::fresh(u"Otro"_s);
    library.items.append(other);
    state->setLibrary(library);
    companions().refresh();
    // The library has gained a second workspace without leaving the first, so both panels and the
    // watch must still stand before the switch.
    ASSERT_EQ(companions().panelSlots().size(), 2);
    ASSERT_EQ(tira(), 5.0);

    // The switch itself drops the panels and ends the watch; no refresh() is called after it.
    state->switchWorkspace(other.id);
    EXPECT_TRUE(companions().panelSlots().isEmpty());
    EXPECT_FALSE(tira());
}

// openCompanion() adds a slot tied to a, while fillSlot() puts the companion into b itself. So
// parentSlot() is a's id for the first and b's own id for the second, and closing removes the
// added slot but only empties b.
TEST_F(Companions, TheCloseButtonClosesByTheSlotTheCompanionBelongsTo) {
    const Slot a = slot(Rect(0, 0, 0.5, 1));
    const Slot b = slot(Rect(0.5, 0, 0.5, 1));
    setSlots(0, {a, b});
    state->openCompanion(Companion::notes, a.id);
    state->fillSlot(Companion::tasks, b.id);
    const std::optional<Slot> docked = layout().companion(a.id);
    ASSERT_TRUE(docked);
    CompanionPanel* dockedContent = companions().content(docked->id);
    CompanionPanel* filledContent = companions().content(b.id);
    ASSERT_TRUE(dockedContent && filledContent);
    EXPECT_EQ(dockedContent->parentSlot(), a.id);
    EXPECT_EQ(filledContent->parentSlot(), b.id);

    // Docked: the companion slot goes and its panel with it.
    QTest::mouseClick(dockedContent->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(layout().companion(a.id));
    EXPECT_FALSE(companions().panel(docked->id));
    // filledContent was fetched before the first click and is used again below, so b's panel has
    // to outlive the closing of the other.
    ASSERT_TRUE(companions().panel(b.id));

    // Filled: the slot stays, emptied, without a panel.
    QTest::mouseClick(filledContent->closeButton(), Qt::LeftButton);
    // Kept in a local because layout() returns a copy: iterators taken from two separate calls
    // would belong to different lists.
    const ScreenLayout after = layout();
    const auto found = std::find_if(after.slots.begin(), after.slots.end(),
                                    [&](const Slot& s) { return s.id == b.id; });
    ASSERT_NE(found, after.slots.end());
    EXPECT_FALSE(found->companion);
    EXPECT_TRUE(companions().panelSlots().isEmpty());
}

TEST_F(Companions, FillingASlotWithAnotherKindShowsTheNewKind) {
    const Slot b = slot(Rect(0, 0, 1, 1));
    setSlots(0, {b});
    state->fillSlot(Companion::notes, b.id);
    FloatingPanel* panel = companions().panel(b.id);
    ASSERT_TRUE(panel);
    ASSERT_EQ(companions().content(b.id)->kind(), Companion(Companion::notes));

    // The window is reused, but its content is asked for again, as a change of kind brings another
    // body and title. The windows kind also starts the catalog watch.
    state->fillSlot(Companion::windows, b.id);
    ASSERT_EQ(companions().panel(b.id), panel);
    CompanionPanel* content = companions().content(b.id);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->kind(), Companion(Companion::windows));
    EXPECT_TRUE(qobject_cast<WindowGrid*>(content->body()));
    EXPECT_EQ(panel->windowTitle(), u"Ventanas"_s);
    EXPECT_EQ(tira(), 5.0);
}

}  // namespace
