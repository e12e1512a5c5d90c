// Observing applications and claiming their windows: the retry schedule,
// the title passes, the desktop rule and the terminal rule.
#include <QDir>
#include <QTemporaryDir>

#include "engine_fixture.h"
#include "support/app_ids.h"

using namespace ordivo;
using namespace ordivo::test;
using namespace Qt::StringLiterals;

namespace {

class Claiming : public EngineTest {
  protected:
    // The engine is not started here. Tests that need timers and notices start it themselves; the
    // others call reconcile and claimIfPending directly.
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
    }
};

}  // namespace

TEST_F(Claiming, AnApplicationAnsweringOnItsThirdAttemptIsRetriedEverySecond) {
    engine().start();
    sim::AppSetup setup;
    setup.bundleIdentifier = kAppA;
    setup.answersFromAttempt = 3;
    const std::int32_t pid = desk.launch(setup);
    // Runs what is due now, which is the first attempt. The next two come at 1 and 2 seconds, so
    // advancing by 2 reaches the third, the first to be answered. The failure is logged once
    // although two attempts failed.
    advance(0);
    EXPECT_FALSE(engine().observers.contains(pid));
    advance(2);
    EXPECT_TRUE(engine().observers.contains(pid));
    EXPECT_EQ(logCount(QStringLiteral("observe com.example.a: todavía no responde (-25204, "
                                      "-25204), reintento")),
              1);
    EXPECT_EQ(logCount(QStringLiteral("observe com.example.a: suscrita al intento 3")), 1);
}

TEST_F(Claiming, AnApplicationThatNeverAnswersIsWatchedAnywayAfter630Seconds) {
    engine().start();
    sim::AppSetup setup;
    setup.bundleIdentifier = kAppA;
    setup.answersFromAttempt = 100000;
    const std::int32_t pid = desk.launch(setup);
    // One attempt a second would make 630 by now. The expected 150 show that the gaps grow during
    // the wait. Attempt 151 falls within the next second, and after it the application is entered
    // as observed although it still gave no answer.
    advance(629.5);
    EXPECT_FALSE(engine().observers.contains(pid));
    EXPECT_EQ(desk.observerAttempts(pid), 150);
    advance(1);
    EXPECT_TRUE(engine().observers.contains(pid));
    EXPECT_EQ(desk.observerAttempts(pid), 151);
    EXPECT_EQ(logCount(QStringLiteral("observe com.example.a: suscripción de app falló (-25204, "
                                      "-25204)")),
              1);
}

TEST_F(Claiming, ASecondLaunchNoticeStillClaimsOneSecondLater) {
    engine().start();
    const std::int32_t pid = launch(kAppA);
    const AXElement w = addWindow(pid, QStringLiteral("uno"));
    // Long enough for the claims that follow the first launch, at 1, 3 and 8 seconds, to be over.
    // A claim seen later must then come from the second notice.
    advance(10);
    ASSERT_TRUE(engine().observers.contains(pid));
    const int attempts = desk.observerAttempts(pid);
    // A slot starts waiting for the application without claiming anything itself.
    const Slot s = slot(Rect(0, 0, 1, 1), {kAppA});
    setSlots(0, {s});
    engine().reconcile();
    ASSERT_FALSE(engine().slotOf(win(w)));
    platform.notifications(NotificationCenterKind::Workspace)
        .post(Notification{WorkspaceNotification::didLaunchApplication, desk.application(pid), {}});
    // Half a second after the notice nothing is claimed yet; the further second takes the clock to
    // 1.5, past the claim due at 1.
    advance(0.5);
    EXPECT_FALSE(engine().slotOf(win(w)));
    advance(1);
    EXPECT_EQ(engine().slotOf(win(w)), s.id);
    EXPECT_EQ(desk.observerAttempts(pid), attempts) << "the observer is not made again";
}

TEST_F(Claiming, ExactTitlesFirstThenPlacesNoOtherFreeWindowCouldTake) {
    // The exact title comes first: T2 takes place 1 although place 0 is empty. A window without a
    // match then skips a place whose title another free window has, so T3 goes to place 1. With no
    // T1 window about, T3 takes place 0.
    struct Case {
        const char* name;
        QStringList titles;
        QStringList otherFree;  // other free windows of the application
        QString title;          // the window offered
        int place;
    } cases[] = {
        {"T2 takes its own place", {u"T1"_s, u"T2"_s}, {}, u"T2"_s, 1},
        {"T3 leaves T1 to its window", {u"T1"_s, u""_s}, {u"T1"_s}, u"T3"_s, 1},
        {"T3 takes T1 when no window has it", {u"T1"_s, u""_s}, {}, u"T3"_s, 0},
    };
    for (const Case& c : cases) {
        const Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppA}, c.titles);
        setSlots(0, {s});
        // Drops the previous case's windows, and reconcile then builds the places for the new
        // slot. The application is ended after each case for the same reason.
        engine().stacks.clear();
        engine().reconcile();
        const std::int32_t pid = launch(kAppA);
        for (const QString& t : c.otherFree) addWindow(pid, t);
        const AXElement w = addWindow(pid, c.title);
        // The engine is not running, so just this window is claimed and the others stay free, as
        // the second pass needs them to be.
        engine().claimIfPending(win(w));
        const QList<WindowManager::Entry> stack = engine().stacks.value(s.id);
        // The stack has one entry for each application the slot lists, filled or not, so the place
        // can be read by index. An empty place has no window, hence the check before the element
        // is compared.
        ASSERT_EQ(stack.size(), 2) << c.name;
        EXPECT_TRUE(stack[c.place].win && stack[c.place].win->el == w) << c.name;
        desk.terminate(pid);
    }
}

TEST_F(Claiming, TheStartClaimsEveryWaitingWindowAndReportsTheChangeOnce) {
    const QStringList titles{u"uno"_s, u"dos"_s, u"tres"_s};
    const Slot left = slot(Rect(0, 0, 0.5, 1), {kAppA, kAppA, kAppA}, titles);
    const Slot right = slot(Rect(0.5, 0, 0.5, 1), {kAppB, kAppB, kAppB}, titles);
    setSlots(0, {left, right});
    // The windows exist before the engine starts, so all six are claimed within start(). The two
    // slots use the same titles, so the application has to tell them apart.
    for (const QString& bundle : {kAppA, kAppB}) {
        const std::int32_t pid = launch(bundle);
        for (const QString& t : titles) addWindow(pid, t);
    }
    int reports = 0;
    engine().onChange = [&] { ++reports; };
    engine().start();
    EXPECT_EQ(stackOf(left.id), QStringList({u"com.example.a:uno"_s, u"com.example.a:dos"_s,
                                             u"com.example.a:tres"_s}));
    EXPECT_EQ(stackOf(right.id), QStringList({u"com.example.b:uno"_s, u"com.example.b:dos"_s,
                                              u"com.example.b:tres"_s}));
    EXPECT_EQ(reports, 1);
    // Outside a bulk operation a change is reported as it happens.
    engine().activate(left.id, 2);
    EXPECT_EQ(reports, 2);
}

TEST_F(Claiming, ExcludedApplicationsAreNeverClaimedExceptTheTerminal) {
    desk.preferences.clear();
    // Both applications are excluded and both have a slot waiting, so the exclusion is the one
    // thing that can keep a window out. The terminal's window has to get in all the same.
    state->setExcludedApps({kAppA, kGhosttyBundleID});
    setSlots(0,
             {slot(Rect(0, 0, 0.5, 1), {kAppA}), slot(Rect(0.5, 0, 0.5, 1), {kGhosttyBundleID})});
    engine().start();
    const AXElement a = addWindow(launch(kAppA), QStringLiteral("a"));
    const AXElement g = addWindow(launch(kGhosttyBundleID), QStringLiteral("g"));
    advance(1);
    EXPECT_FALSE(engine().slotOf(win(a)));
    EXPECT_TRUE(engine().slotOf(win(g)));
}

TEST_F(Claiming, ActiveTabStaysInFrontWhenAnotherWindowIsClaimed) {
    // Empty titles let any window of the application in, so places are filled in order: "uno" gets
    // 0 and "dos" gets 1. The active index must stay at 0 when the second arrives.
    const Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppA}, QStringList{QString(), QString()});
    setSlots(0, {s});
    engine().start();
    const std::int32_t pid = launch(kAppA);
    addWindow(pid, QStringLiteral("uno"));
    advance(1);
    addWindow(pid, QStringLiteral("dos"));
    advance(1);
    EXPECT_EQ(stackOf(s.id), QStringList({u"com.example.a:uno"_s, u"com.example.a:dos"_s}));
    EXPECT_EQ(engine().active.value(s.id), 0);
    // Repeated creation notifications and the delayed sweeps claim nothing twice.
    advance(60);
    EXPECT_EQ(stackOf(s.id).size(), 2);
}

TEST_F(Claiming, AnObserverThatCannotBeMadeIsLoggedAndNotRetried) {
    engine().start();
    sim::AppSetup setup;
    setup.bundleIdentifier = kAppA;
    // Here making the observer fails, unlike an application that does not answer yet. That case is
    // retried; this one is logged once and dropped.
    setup.observerCreateError = AXError::cannotComplete;
    const std::int32_t pid = desk.launch(setup);
    advance(30);
    EXPECT_FALSE(engine().observers.contains(pid));
    EXPECT_EQ(logCount(QStringLiteral("observe com.example.a: AXObserverCreate falló (-25204)")), 1)
        << "the claims at 1, 3 and 8 s do not try again while no slot waits";
}

TEST_F(Claiming, AWindowThatBecomesStandardWithinSixTenthsIsClaimedByTheRecheck) {
    struct Case {
        const char* name;
        bool becomesStandard;
    } cases[] = {{"becomes standard", true}, {"stays a dialog", false}};
    engine().start();
    for (const Case& c : cases) {
        const Slot s = slot(Rect(0, 0, 1, 1), {kAppA});
        setSlots(0, {s});
        engine().stacks.clear();
        engine().reconcile();
        const std::int32_t pid = launch(kAppA);
        // Runs the launch first, so the application is already observed when its window appears.
        advance(0);
        sim::WindowSetup dialog;
        dialog.title = QStringLiteral("nueva");
        dialog.subrole = QStringLiteral("AXDialog");
        const AXElement w = desk.addWindow(pid, dialog);
        // The window changes, or does not, 0.3 seconds after it was created, and the result is
        // read at 0.7. That is past the recheck at 0.6 but before the first delayed claim at 1
        // second, which would hide a missing recheck.
        advance(0.3);
        if (c.becomesStandard) desk.windowSetup(w)->subrole = QStringLiteral("AXStandardWindow");
        advance(0.4);
        EXPECT_EQ(engine().slotOf(win(w)).has_value(), c.becomesStandard) << c.name;
        desk.terminate(pid);
        // Lets the delayed work of the ended application run out before the next case launches
        // another.
        advance(30);
    }
}

TEST_F(Claiming, StripPlaceGivesBackItsStoredWidth) {
    Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppA},
                  QStringList{QStringLiteral("x"), QStringLiteral("y")});
    s.mode = SlotMode::strip;
    // One width for each place. The window titled "y" takes the second place, so it must come back
    // at two thirds, stored under its element's hash.
    s.widths = QList<double>{1.0 / 3, 2.0 / 3};
    setSlots(0, {s});
    engine().start();
    const AXElement y = addWindow(launch(kAppA), QStringLiteral("y"));
    advance(1);
    EXPECT_DOUBLE_EQ(engine().stripWidths.value(y.hash()), 2.0 / 3);
}

namespace {

// Two desktops on one display, D1 shown; slots on either.
class DesktopRule : public EngineTest {
  protected:
    std::int64_t d1 = 0, d2 = 0;
    QUuid onShown, onHidden, bare;
    void SetUp() override {
        EngineTest::SetUp();
        const std::uint32_t display = addScreen(Rect(0, 0, 1920, 1080));
        sim::DesktopSetup one;
        one.uuid = QStringLiteral("D1");
        sim::DesktopSetup two;
        two.uuid = QStringLiteral("D2");
        d1 = desk.addDesktop(display, one);
        d2 = desk.addDesktop(display, two);
        // The screen and its desktops are added before the state is made, because the layout keys
        // below are built from the first screen the state knows.
        makeState();
        const QString key = state->screens().first().key;
        Workspace ws = state->library().active();
        // Ids in the order the claim visits them: the hidden slot first.
        Slot hidden = slot(Rect(0, 0, 1, 1), {kAppA});
        hidden.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        Slot shown = slot(Rect(0, 0, 1, 1), {kAppA});
        shown.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
        Slot any = slot(Rect(0, 0, 1, 1));
        ws.screens.clear();
        // A layout key with @D2 or @D1 holds for that desktop; the bare key holds for whichever
        // desktop a window is on. All three slots cover the whole display, so position cannot
        // decide between them.
        ws.setLayout(ScreenLayout{key + QStringLiteral("@D2"), {hidden}, {}, {}, {}});
        ws.setLayout(ScreenLayout{key + QStringLiteral("@D1"), {shown}, {}, {}, {}});
        ws.setLayout(ScreenLayout{key, {any}, {}, {}, {}});
        state->save(ws);
        onShown = shown.id;
        onHidden = hidden.id;
        bare = any.id;
        engine().reconcile();
    }
};

}  // namespace

TEST_F(DesktopRule, WindowsGoToSlotsOfTheirDesktopOrOfAShownOne) {
    const std::int32_t pid = launch(kAppA);
    // A window must be on the slot's own desktop, and the bare key takes one from either. If the
    // number cannot be read the window counts for the shown slot and not for the hidden one. A
    // window on no desktop does not fit a hidden slot.
    struct Case {
        const char* name;
        std::int64_t desktop;  // -1: number unreadable; 0: no desktop
        QUuid* slot;
        bool belongs;
    } cases[] = {
        {"shown window, shown slot", d1, &onShown, true},
        {"hidden window, shown slot", d2, &onShown, false},
        {"shown window, hidden slot", d1, &onHidden, false},
        {"hidden window, hidden slot", d2, &onHidden, true},
        {"no number, shown slot", -1, &onShown, true},
        {"no number, hidden slot", -1, &onHidden, false},
        {"no desktop, hidden slot", 0, &onHidden, false},
        {"bare key, hidden window", d2, &bare, true},
    };
    for (const Case& c : cases) {
        sim::WindowSetup setup;
        // For -1 the desktop is left unset and the window number is made unreadable as well.
        if (c.desktop >= 0) setup.desktop = c.desktop;
        setup.numberReadable = c.desktop != -1;
        const AXElement w = desk.addWindow(pid, setup);
        // Asks the rule directly and claims nothing, so no case changes the slots for the next.
        EXPECT_EQ(engine().belongs(win(w), *c.slot), c.belongs) << c.name;
        desk.closeWindow(w);
    }
}

TEST_F(DesktopRule, TheSlotOfTheWindowsDesktopWinsOverAnEarlierHiddenOne) {
    const std::int32_t pid = launch(kAppA);
    sim::WindowSetup setup;
    setup.desktop = d1;
    const AXElement w = desk.addWindow(pid, setup);
    // Both slots wait for this application and the hidden one is visited first by its id, so the
    // desktop rule has to turn the window away there before it reaches the shown slot.
    engine().claimIfPending(win(w));
    EXPECT_EQ(engine().slotOf(win(w)), onShown);
}

TEST_F(DesktopRule, TheSlotAwaitingOurTerminalTakesItFromAnyDesktop) {
    // This is a working copy: the hidden slot becomes a terminal companion in it, and the change
    // takes effect with save and reconcile below.
    Workspace ws = state->library().active();
    for (ScreenLayout& layout : ws.screens) {
        for (Slot& s : layout.slots) {
            if (s.id != onHidden) continue;
            s.apps = {kGhosttyBundleID};
            s.companion = Companion::terminal;
            s.companionOf = onShown;
        }
    }
    state->save(ws);
    engine().stacks.clear();
    engine().reconcile();
    const std::int32_t pid = launch(kGhosttyBundleID);
    // The verdict is entered by hand, so the test does not depend on reading the process's command
    // line.
    Terminal::ours().insert(pid, true);
    sim::WindowSetup setup;
    setup.desktop = d1;
    const AXElement w = desk.addWindow(pid, setup);
    engine().claimIfPending(win(w));
    EXPECT_FALSE(engine().slotOf(win(w))) << "a slot of a hidden desktop, not awaiting it";
    // Naming the awaited slot lifts the desktop rule for it: the same window, still on D1, now
    // goes to a slot on D2. The claim uses the expectation up, as the last line checks.
    engine().expectingTerminal = onHidden;
    engine().claimIfPending(win(w));
    EXPECT_EQ(engine().slotOf(win(w)), onHidden);
    EXPECT_FALSE(engine().expectingTerminal);
}

namespace {

class TerminalRule : public EngineTest {
  protected:
    QUuid parent, companion;
    // A terminal process; `ours` when it runs with the option this
    // application gives its terminals.
    std::int32_t terminal(std::int32_t pid, bool ours) {
        sim::AppSetup setup;
        setup.bundleIdentifier = kGhosttyBundleID;
        setup.pid = pid;
        // Both processes have the same bundle identifier, so the command line is what separates
        // our terminal from the user's.
        setup.commandLine = ours ? QStringLiteral(
                                       "/usr/bin/ghostty --background-blur=macos-glass-regular "
                                       "-e tmux new -A -s ordivo-0a1b2c3d")
                                 : QStringLiteral("/usr/bin/ghostty");
        return desk.launch(setup);
    }
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        // Parent and companion both list the terminal application. Without the terminal rule
        // either window would fit either slot.
        Slot p = slot(Rect(0, 0, 0.5, 1), {kGhosttyBundleID});
        Slot c = slot(Rect(0.5, 0, 0.5, 1), {kGhosttyBundleID});
        c.companion = Companion::terminal;
        c.companionOf = p.id;
        parent = p.id;
        companion = c.id;
        setSlots(0, {p, c});
        engine().reconcile();
    }
};

}  // namespace

TEST_F(TerminalRule, OurTerminalsGoOnlyToTerminalSlotsAndTheUsersNever) {
    const AXElement mine = addWindow(terminal(2000, true), QStringLiteral("t"));
    const AXElement users = addWindow(terminal(2001, false), QStringLiteral("u"));
    engine().expectingTerminal = companion;
    // The user's window is offered first, while the companion slot is awaiting a terminal. It must
    // go to the parent and leave the companion free for ours.
    engine().claimIfPending(win(users));
    engine().claimIfPending(win(mine));
    EXPECT_EQ(engine().slotOf(win(mine)), companion);
    EXPECT_EQ(engine().slotOf(win(users)), parent);
    EXPECT_FALSE(engine().expectingTerminal);
    // Claiming also stores the verdict for each pid, for the user's terminal as well as for ours.
    EXPECT_EQ(Terminal::ours().value(2000), true);
    EXPECT_EQ(Terminal::ours().value(2001), false);
}

TEST_F(TerminalRule, AProcessThatEndsTakesItsVerdictWithIt) {
    engine().start();
    const std::int32_t pid = terminal(2001, false);
    addWindow(pid, QStringLiteral("u"));
    advance(1);
    // A verdict has to be stored at this point, or its absence at the end would prove nothing. The
    // system may give a finished process's pid to a new one, which must not inherit the answer.
    ASSERT_TRUE(Terminal::cachedOurs(2001).has_value());
    desk.terminate(pid);
    advance(1);
    EXPECT_FALSE(Terminal::cachedOurs(2001).has_value());
}

TEST_F(Claiming, AClaimedWindowStandsInItsSlotBeforeTheChangeIsReported) {
    // The bars and menus redraw for a claim once the window was sent to its
    // slot: a new window's manager gets the move first.
    const QStringList titles{u"uno"_s, u"dos"_s, u"tres"_s};
    QList<Slot> slots;
    // Three slots side by side, each a third of the display and with one title, so window i can be
    // expected in slot i.
    for (int i = 0; i < titles.size(); ++i) {
        slots.append(slot(Rect(i / 3.0, 0, 1 / 3.0, 1), {kAppA}, QStringList{titles[i]}));
    }
    setSlots(0, slots);
    engine().start();
    QList<AXElement> windows;
    QList<QList<Rect>> reported;  // the windows' frames at each report
    // Set after start(), so the reports counted are those of the claims below. The frames are
    // copied at the moment of the report, to be compared later with where the windows ended up.
    engine().onChange = [&] {
        QList<Rect> frames;
        for (const AXElement& w : std::as_const(windows)) frames.append(frameOf(w));
        reported.append(frames);
    };
    // This frame matches none of the three slots, so a window still standing here at the report
    // was not moved in time.
    const Rect opened(100, 100, 800, 600);
    // A launched application's windows are claimed together: one report,
    // with both in their slots.
    const std::int32_t pid = launch(kAppA);
    // The list is filled before the clock moves, since the callback reads it when the claim is
    // reported.
    windows = {addWindow(pid, titles[0], opened), addWindow(pid, titles[1], opened)};
    advance(0);
    ASSERT_EQ(reported.size(), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(engine().slotOf(win(windows[i])), slots[i].id);
        // Two checks are needed: the window had left its opening frame at the report, and it
        // already had its final one, so no move came afterwards.
        EXPECT_NE(reported[0][i], opened) << titles[i].toStdString();
        EXPECT_EQ(reported[0][i], frameOf(windows[i])) << titles[i].toStdString();
    }
    // A later window of the same application, claimed as it is created.
    windows.append(addWindow(pid, titles[2], opened));
    // No time has to pass: a window created while its application is observed is claimed at once,
    // not by the delayed claims. It makes a second report of its own.
    advance(0);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(engine().slotOf(win(windows[2])), slots[2].id);
    EXPECT_NE(reported[1][2], opened);
    EXPECT_EQ(reported[1][2], frameOf(windows[2]));
}
