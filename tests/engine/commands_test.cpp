// Commands and queries: assign, tabs, the keyboard commands on the focused
// window, locate and targets.
#include "engine_fixture.h"
#include "support/app_ids.h"

using namespace ordivo;
using namespace ordivo::test;
using namespace Qt::StringLiterals;

namespace {

// Left and right halves of a 1920 × 1080 screen; a companion docked on the
// right half's lower part.
class Commands : public EngineTest {
  protected:
    QUuid left, right, companion;
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        // Two places wait for kAppA and only the second names the title "doc", which lets a test
        // tell a match by title from a match by order.
        Slot l = slot(Rect(0, 0, 0.5, 1), {kAppA, kAppA}, QStringList{QString(), u"doc"_s});
        Slot r = slot(Rect(0.5, 0, 0.5, 0.5), {kAppB});
        Slot c = slot(Rect(0.5, 0.5, 0.5, 0.5));
        c.companion = Companion::notes;
        // The tie is by id, so the right slot has to exist before its companion does.
        c.companionOf = r.id;
        left = l.id;
        right = r.id;
        companion = c.id;
        setSlots(0, {l, r, c});
        // The engine is never started here; this one pass prepares the stacks from the saved
        // slots, and the tests then place windows through the commands themselves.
        engine().reconcile();
    }
};

}  // namespace

TEST_F(Commands, AssignPrefersTheTitledWaitingPlaceThenTheFirst) {
    const std::int32_t pid = launch(kAppA);
    const AXElement doc = addWindow(pid, u"doc"_s);
    const AXElement other = addWindow(pid, u"other"_s);
    engine().assign(win(doc), left);
    engine().assign(win(other), left);
    // "doc" skipped the first place for the one with its title, so "other" found place 0 still
    // waiting and became the active tab there.
    EXPECT_EQ(stackOf(left), QStringList({u"com.example.a:other"_s, u"com.example.a:doc"_s}));
    EXPECT_EQ(engine().active.value(left), 0);
    // Again into the same slot: only a relayout.
    engine().assign(win(other), left);
    EXPECT_EQ(stackOf(left).size(), 2);
}

TEST_F(Commands, TabsMoveWithTheirActiveOneAndReservationsCannotBeActivated) {
    const std::int32_t pid = launch(kAppA);
    const AXElement one = addWindow(pid, u"one"_s);
    engine().assign(win(one), left);  // fills the first place
    engine().activate(left, 1);       // a reservation
    // Place 1 holds no window yet, so the active index stays at 0, just as it does below for index
    // 7 in a stack of two.
    EXPECT_EQ(engine().active.value(left), 0);
    engine().activate(left, 7);
    EXPECT_EQ(engine().active.value(left), 0);
    engine().moveTab(left, 0, 1);
    advance(0);
    EXPECT_EQ(engine().active.value(left), 1);
    EXPECT_EQ(stackOf(left), QStringList({u"com.example.a:-"_s, u"com.example.a:one"_s}));
    const Slot saved = state->library().active().screens.first().slots.first();
    // The saved titles move with their places: the reservation keeps "doc" though its stack entry
    // shows "-", and the filled place is stored under its window's title.
    EXPECT_EQ(saved.titles, QStringList({u"doc"_s, u"one"_s}));
}

TEST_F(Commands, MoveFocusedStartsFromAFreeWindowsOwnFrame) {
    const AXElement w = addWindow(launch(kAppB), u"b"_s, Rect(100, 300, 300, 300));
    desk.focusWindow(w);
    engine().moveFocused(GridNavigation::Direction::right);
    // The window was in no slot, so the step starts from its frame, centred at (250, 450): in the
    // left half and level with the upper right slot.
    EXPECT_EQ(engine().slotOf(win(w)), right);
    engine().moveFocused(GridNavigation::Direction::right);  // the edge
    EXPECT_EQ(engine().slotOf(win(w)), right);
}

TEST_F(Commands, SwapExchangesStacksAndCompanionsRefuse) {
    const AXElement a = addWindow(launch(kAppA), u"a"_s);
    const AXElement b = addWindow(launch(kAppB), u"b"_s);
    engine().assign(win(a), left);
    engine().assign(win(b), right);
    desk.focusWindow(a);
    engine().swapFocused(GridNavigation::Direction::right);
    advance(0);
    EXPECT_EQ(engine().slotOf(win(a)), right);
    EXPECT_EQ(engine().slotOf(win(b)), left);
    // The right half starts at x 960 and the visible area at y 25, so the slot sits 4 and 8 points
    // further in; 960 - 12 gives the width 948.
    EXPECT_EQ(frameOf(a), Rect(964, 33, 948, 516));
    engine().assign(win(b), companion);
    desk.focusWindow(b);
    engine().freeFocused();
    engine().moveFocused(GridNavigation::Direction::left);
    // Neither freeing nor moving takes a window out of a companion slot.
    EXPECT_EQ(engine().slotOf(win(b)), companion);
}

TEST_F(Commands, FreeFocusedGivesBackTheOwnFrameOrShrinks) {
    const AXElement a = addWindow(launch(kAppA), u"a"_s, Rect(200, 200, 600, 400));
    engine().assign(win(a), left);
    advance(0);
    desk.focusWindow(a);
    engine().freeFocused();
    EXPECT_FALSE(engine().slotOf(win(a)));
    EXPECT_EQ(frameOf(a), Rect(200, 200, 600, 400));
    // Without a remembered frame it shrinks by a tenth on every side.
    engine().assign(win(a), left);
    advance(0);
    engine().originalFrames.clear();
    const Rect placed = frameOf(a);
    engine().freeFocused();
    // A tenth off each side leaves 80 percent, so a width of 900 would become 720, around the same
    // centre.
    EXPECT_EQ(frameOf(a), placed.insetBy(placed.width() * 0.1, placed.height() * 0.1));
}

TEST_F(Commands, QueriesFollowTheShownLayouts) {
    // The pointer over the companion with no focused window in a slot.
    desk.injectMouse(EventType::MouseMoved, Point{1500, 200});
    advance(0);
    // A companion stands for the slot it is docked on, so the answer is the right slot.
    EXPECT_EQ(engine().activeSlot(), right);
    const auto targets = engine().targets(left);
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets.first().id, right);
    // This frame counts y from the bottom of the screen: 1080 - (531 + 516) = 33, the top edge
    // that the swap test reads from a window in the same slot.
    EXPECT_EQ(targets.first().frame, Rect(964, 531, 948, 516));
    desk.removeScreen(desk.screens().first().number.value());
    state->refreshScreens();
    EXPECT_FALSE(engine().locate(left));
}
