// Placing grid slots: the content rectangle and its bars, the 4-point
// tolerance, the 0.6 s guard, the raise of the active tab, orphans; and what
// the engine keeps about windows and itself: delayed work that outlives a
// dropped engine, a failed watch logged once, the records of a closed window.
#include "engine_fixture.h"
#include "support/app_ids.h"

using namespace ordivo;
using namespace ordivo::test;

namespace {

// One 1920 by 1080 screen with a single slot over all of it. Its content rectangle, (8, 33, 1904,
// 1039), recurs in these tests: 8 points of margin on each side, plus 25 more at the top, so 1920
// - 16 = 1904 and 1080 - 33 - 8 = 1039.
class Placement : public EngineTest {
  protected:
    // Tests that replace the slot give the new one this same id, so that lookups such as
    // active.value(full) still find it.
    QUuid full;
    void SetUp() override {
        EngineTest::SetUp();
        desk.recordWrites(true);
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        const Slot s = slot(Rect(0, 0, 1, 1), {kAppA});
        full = s.id;
        setSlots(0, {s});
    }
    // Counts from the last time desk.axCalls was cleared, and works because SetUp() turns
    // recording on.
    int positionWrites(const AXElement& el) {
        int n = 0;
        for (const sim::AXCall& call : desk.axCalls) {
            n += call.element == el && call.name == QLatin1String("AXPosition") ? 1 : 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(Placement, ContentFrameLosesTheBarOfTheSlot) {
    struct Case {
        const char* name;
        SlotMode mode;
        std::optional<Companion> companion;
        int tabs;
        double bar;
    } cases[] = {
        {"one window", SlotMode::tabs, std::nullopt, 1, 0},
        {"two tabs", SlotMode::tabs, std::nullopt, 2, 16},
        {"strip", SlotMode::strip, std::nullopt, 1, 16},
        {"terminal", SlotMode::tabs, Companion::terminal, 1, 34},
        {"terminal with tabs", SlotMode::tabs, Companion::terminal, 3, 34},
    };
    for (const Case& c : cases) {
        // The bar moves the top down and shortens the height by the same amount, so the bottom
        // edge stays at 1072. The terminal's 34 replaces the 16 of the tabs and is not added to
        // it, as the last row shows.
        Slot s = slot(Rect(0, 0, 1, 1));
        s.mode = c.mode;
        s.companion = c.companion;
        const Rect r = engine().contentFrame(state->screens().first(), s, c.tabs);
        EXPECT_EQ(r, Rect(8, 33 + c.bar, 1904, 1039 - c.bar)) << c.name;
    }
}

TEST_F(Placement, ClaimedWindowIsPlacedAndLogged) {
    engine().start();
    const AXElement w = addWindow(launch(kAppA), QStringLiteral("uno"));
    advance(0.1);
    EXPECT_EQ(frameOf(w), Rect(8, 33, 1904, 1039));
    // The line holds the rectangle asked for and the one the window ended up with; they agree here
    // because this window accepts its size.
    EXPECT_EQ(logCount(QStringLiteral(
                  "coloca com.example.a: pedido (8.0, 33.0, 1904.0, 1039.0) → quedó (8.0, 33.0, "
                  "1904.0, 1039.0)")),
              1);
}

TEST_F(Placement, ToleranceOfFourPointsOnEachValue) {
    engine().start();
    const AXElement w = addWindow(launch(kAppA), QStringLiteral("uno"));
    advance(1);
    struct Case {
        Rect frame;
        bool moves;
    } cases[] = {
        {Rect(8 + 3.9, 33, 1904, 1039 + 4), false},
        {Rect(8 - 4, 33 - 4, 1904 + 4, 1039 - 4), false},
        {Rect(8 + 4.1, 33, 1904, 1039), true},
        {Rect(8, 33, 1904, 1039 - 4.1), true},
    };
    // Offsets of exactly 4 are tolerated on all four values at once, while 4.1 on a single value
    // is enough to move the window. The one-second waits let the engine's own last write age,
    // because a window it has just set is not put back.
    for (const Case& c : cases) {
        desk.moveWindow(w, c.frame);
        advance(1);
        // A tolerated window keeps the exact frame it was given; it is not nudged to the ideal
        // one.
        EXPECT_EQ(frameOf(w), c.moves ? Rect(8, 33, 1904, 1039) : c.frame) << c.frame.x();
        desk.moveWindow(w, Rect(8, 33, 1904, 1039));
        advance(1);
    }
}

TEST_F(Placement, GuardKeepsARefusingWindowFromBeingSetAgainWithinSixTenths) {
    engine().start();
    const std::int32_t pid = launch(kAppA);
    sim::WindowSetup setup;
    setup.title = QStringLiteral("terca");
    // This is exactly the size the slot asks for, so the window never reaches its target and each
    // layout would have reason to set it again.
    setup.refusedSize = Size{1904, 1039};
    const AXElement w = desk.addWindow(pid, setup);
    advance(0.05);
    const int first = positionWrites(w);
    EXPECT_GT(first, 0);
    engine().layout(full, true);
    // Runs work that is already due without moving the clock, so the second layout still falls
    // within the guard.
    advance(0);
    EXPECT_EQ(positionWrites(w), first);  // 0.05 s later
    advance(0.6);
    engine().layout(full, true);
    advance(0);
    EXPECT_GT(positionWrites(w), first);  // 0.65 s later
}

TEST_F(Placement, ActiveTabIsRaisedEvenWhenNothingMoves) {
    // Two places, the second still only reserved until kAppB opens a window. The id is carried
    // over so that `full` keeps naming this slot.
    setSlots(0, {[&] {
                 Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppB});
                 s.id = full;
                 return s;
             }()});
    engine().start();
    const AXElement a = addWindow(launch(kAppA), QStringLiteral("a"));
    desk.axCalls.clear();
    advance(1);
    // One window and a reservation: no bar, and nothing to raise.
    EXPECT_EQ(frameOf(a), Rect(8, 33, 1904, 1039));
    for (const sim::AXCall& call : desk.axCalls) EXPECT_NE(call.name, QStringLiteral("AXRaise"));
    const AXElement b = addWindow(launch(kAppB), QStringLiteral("b"));
    advance(1);
    // The second window brings the 16-point bar: 33 + 16 = 49 and 1039 - 16 = 1023. Both tabs
    // share one frame and lie on top of each other.
    EXPECT_EQ(frameOf(a), Rect(8, 49, 1904, 1023));
    EXPECT_EQ(frameOf(b), Rect(8, 49, 1904, 1023));
    // The first claim made the first window active; the second keeps it.
    EXPECT_EQ(engine().active.value(full), 0);
    // Puts the inactive tab in front, so the layout has something to correct although both frames
    // are already right.
    desk.raiseWindow(b);
    desk.axCalls.clear();
    engine().layout(full, true);
    advance(0);
    // Exactly one call: no position or size is written again, and the other tab is not raised.
    ASSERT_EQ(desk.axCalls.size(), 1);
    EXPECT_EQ(desk.axCalls.first().name, QStringLiteral("AXRaise"));
    EXPECT_EQ(desk.axCalls.first().element, a);
}

TEST_F(Placement, OrphansTileTheLargestScreenInAThreeByTwoGrid) {
    // Smaller than the first screen, so it must receive none of the windows.
    addScreen(Rect(1920, 0, 1280, 800), QStringLiteral("Pequeño"));
    state->refreshScreens();
    const std::int32_t pid = launch(kAppA);
    QList<AXElement> wins;
    QList<WindowManager::Entry> stack;
    for (int i = 0; i < 5; ++i) {
        wins.append(addWindow(pid, QString::number(i)));
        stack.append({kAppA, win(wins.last()), QString()});
    }
    // A slot that the active workspace does not hold.
    engine().stacks.insert(QUuid::createUuid(), stack);
    engine().layoutOrphans();
    advance(0);
    // Five windows need three columns and two rows with 7 points between them: (1904 - 14) / 3 =
    // 630 and (1039 - 7) / 2 = 516. The third starts at 8 + 2 * 637 = 1282; the fifth is the
    // middle of the second row, at 8 + 637 = 645 and 33 + 523 = 556.
    EXPECT_EQ(frameOf(wins[0]), Rect(8, 33, 630, 516));
    EXPECT_EQ(frameOf(wins[2]), Rect(1282, 33, 630, 516));
    EXPECT_EQ(frameOf(wins[4]), Rect(645, 556, 630, 516));
}

TEST_F(Placement, OrphansGoToTheFirstOfScreensOfEqualArea) {
    addScreen(Rect(1920, 0, 1920, 1080), QStringLiteral("Gemelo"));
    state->refreshScreens();
    ASSERT_EQ(state->screens().size(), 2);
    // Starts on the second screen, so ending up on the first shows that its old position does not
    // decide the choice.
    const AXElement w = addWindow(launch(kAppA), QStringLiteral("x"), Rect(2000, 100, 800, 600));
    engine().stacks.insert(QUuid::createUuid(), {{kAppA, win(w), QString()}});
    engine().layoutOrphans();
    advance(0);
    // A lone orphan fills the whole visible frame less the 8-point margin, converted to the
    // coordinates that window frames use.
    const Rect first = Screens::toAX(state->screens().first().visibleFrame().insetBy(8, 8));
    EXPECT_EQ(frameOf(w), first);
}

TEST_F(Placement, LayoutVisibleLeavesLayoutsOfHiddenDesktopsAlone) {
    // Two desktops on one display: the slot belongs to the one not shown.
    const std::uint32_t display = desk.screens().first().number.value();
    sim::DesktopSetup one;
    one.uuid = QStringLiteral("D1");
    sim::DesktopSetup two;
    two.uuid = QStringLiteral("D2");
    desk.addDesktop(display, one);
    const std::int64_t second = desk.addDesktop(display, two);
    state->refreshScreens();
    Workspace ws = state->library().active();
    ScreenLayout hidden;
    // The suffix after the screen's key ties the layout to desktop D2.
    hidden.screenKey = state->screens().first().key + QStringLiteral("@D2");
    const Slot s = slot(Rect(0, 0, 1, 1), {kAppA});
    hidden.slots = {s};
    ws.setLayout(hidden);
    state->save(ws);
    // Creates the slot's stack with its reserved place; the [0] below is valid only after this.
    // The engine was never started, so the window is put into that place by hand.
    engine().reconcile();
    const AXElement w = addWindow(launch(kAppA), QStringLiteral("x"));
    engine().stacks[s.id][0].win = win(w);
    engine().layoutVisible();
    advance(0);
    // Still the frame it was created with. layoutAll() then places it, which shows that the slot
    // was able to hold it all along.
    EXPECT_EQ(frameOf(w), Rect(100, 100, 800, 600));
    engine().layoutAll();
    advance(0);
    EXPECT_EQ(frameOf(w), Rect(8, 33, 1904, 1039));
    (void)second;
}

TEST(Describe, WritesEachNumberShortestWithAFractionalDigit) {
    struct Case {
        Rect rect;
        const char* text;
    } cases[] = {
        {Rect(8, 33, 1904, 1039), "(8.0, 33.0, 1904.0, 1039.0)"},
        {Rect(-1920, 0.5, 100000, 2560), "(-1920.0, 0.5, 100000.0, 2560.0)"},
        {Rect(0.0001, 1234567, 0.1 + 0.2, 1e16), "(0.0001, 1234567.0, 0.30000000000000004, 1e+16)"},
        {Rect(-0.0, 0.00001, 0, 0), "(-0.0, 1e-05, 0.0, 0.0)"},
        {Rect(999999999999999, 1e15, -7, 4096),
         "(999999999999999.0, 1000000000000000.0, -7.0, 4096.0)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowManager::describe(c.rect), QString::fromUtf8(c.text));
    }
}

TEST_F(Placement, AMovedWindowIsPutBackUnlessSomethingHoldsIt) {
    engine().start();
    const AXElement w = addWindow(launch(kAppA), QStringLiteral("uno"));
    advance(1);
    const Rect home(8, 33, 1904, 1039);
    ASSERT_EQ(frameOf(w), home);
    // `hold` sets up a reason to leave the window alone and `release` removes it, so that it does
    // not leak into the next case. The two timed cases backdate the engine's record of its last
    // write instead of waiting; the limit lies between 0.7 and 0.9 s.
    struct Case {
        const char* name;
        std::function<void()> hold;
        std::function<void()> release;
        bool putBack;
    } cases[] = {
        {"nothing holds it", [] {}, [] {}, true},
        {"a mouse button is down",
         [&] {
             desk.injectMouse(EventType::RightMouseDown, Point{5, 5});
         },
         [&] {
             desk.injectMouse(EventType::RightMouseUp, Point{5, 5});
         },
         false},
        {"the left button went down on a window", [&] { engine().mouseDownWin = win(w); },
         [&] { engine().mouseDownWin.reset(); }, false},
        {"the grid editor is open", [&] { state->setMode(AppState::Mode::grid); },
         [&] { state->setMode(AppState::Mode::off); }, false},
        {"the engine set it 0.7 s ago",
         [&] { engine().lastForced.insert(w.hash(), platform.clock().now() - 0.7); }, [] {}, false},
        {"the engine set it 0.9 s ago",
         [&] { engine().lastForced.insert(w.hash(), platform.clock().now() - 0.9); }, [] {}, true},
    };
    for (const Case& c : cases) {
        c.hold();
        advance(0);
        desk.moveWindow(w, Rect(300, 300, 800, 600));
        // Kept short so that the backdated times hardly age before the check.
        advance(0.1);
        EXPECT_EQ(frameOf(w), c.putBack ? home : Rect(300, 300, 800, 600)) << c.name;
        c.release();
        advance(1);
        // A held window may still be away from its slot, so it is taken home by hand. The second
        // that follows also lets any write by the engine grow old enough not to hold the next
        // case.
        desk.moveWindow(w, home);
        advance(1);
    }
}

TEST_F(Placement, AFocusedWindowBecomesItsSlotsActiveTab) {
    setSlots(0, {[&] {
                 Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppB});
                 s.id = full;
                 return s;
             }()});
    engine().start();
    addWindow(launch(kAppA), QStringLiteral("a"));
    advance(1);
    const AXElement b = addWindow(launch(kAppB), QStringLiteral("b"));
    advance(1);
    ASSERT_EQ(engine().active.value(full), 0);
    int changes = 0;
    engine().onChange = [&] { ++changes; };
    engine().focusChanged(win(b));
    EXPECT_EQ(engine().active.value(full), 1);
    EXPECT_EQ(changes, 1);
    // Focusing the tab that is already active must not call onChange again.
    engine().focusChanged(win(b));
    EXPECT_EQ(changes, 1) << "already the active tab";
}

TEST_F(Placement, ADroppedEngineLeavesNoDelayedWorkBehind) {
    engine().start();
    // Every kind of delayed work: the start and launch sweeps, an
    // application that answers late, a window that is not standard yet, a
    // closed window, a quit application, a drop.
    sim::AppSetup late;
    late.bundleIdentifier = kAppB;
    // Makes the engine try again later, so a retry is among the work still waiting when it is
    // dropped.
    late.answersFromAttempt = 3;
    const std::int32_t other = desk.launch(late);
    const std::int32_t a = launch(kAppA);
    const AXElement uno = addWindow(a, QStringLiteral("uno"));
    sim::WindowSetup dialog;
    dialog.title = QStringLiteral("diálogo");
    dialog.subrole = QStringLiteral("AXDialog");
    desk.addWindow(a, dialog);
    advance(0.5);
    desk.injectMouse(EventType::LeftMouseDown, Point{400, 1040});
    desk.injectMouse(EventType::LeftMouseUp, Point{400, 1040});
    desk.closeWindow(uno);
    desk.terminate(other);
    // Delivers the close and the quit, so that whatever they schedule is waiting by the time the
    // state goes.
    advance(0);
    state.reset();
    // Runs the clock far past the delays. A callback that outlived the engine would run now and
    // touch destroyed objects, so getting through this line is the whole test.
    advance(120);
    SUCCEED();
}

TEST_F(Placement, AWindowThatCannotBeWatchedIsLoggedOnce) {
    // A second place that keeps waiting: every sweep offers the window again.
    setSlots(0, {slot(Rect(0, 0, 1, 1), {kAppA, kAppA},
                      QStringList{QStringLiteral("uno"), QStringLiteral("dos")})});
    engine().start();
    sim::WindowSetup setup;
    setup.title = QStringLiteral("uno");
    setup.observable = false;
    desk.addWindow(launch(kAppA), setup);
    // Long enough for repeated sweeps, each of which meets the same failure to watch.
    advance(61);
    EXPECT_EQ(logCount(QStringLiteral("watchWindow uno: falló")), 1);
}

TEST_F(Placement, AClosedWindowLeavesNoRecordBehind) {
    engine().start();
    const AXElement uno = addWindow(launch(kAppA), QStringLiteral("uno"));
    advance(1);
    // Guards the test itself: without a record made by the placement, the checks after closing
    // would pass for nothing.
    ASSERT_TRUE(engine().lastForced.contains(uno.hash()));
    desk.closeWindow(uno);
    advance(1);
    // Records are keyed by the element's hash, so one left behind could be taken for that of a
    // later window with the same hash.
    EXPECT_FALSE(engine().lastForced.contains(uno.hash()));
    EXPECT_FALSE(engine().originalFrames.contains(uno.hash()));
}
