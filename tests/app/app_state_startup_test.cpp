/*
 * Launches AppState over simulated desktops and checks what start-up does and what it goes on
 * watching: monitors, desktops, the permission, settings and pointer clicks. Tests prepare
 * applications, defaults and the workspace file before the launch that reads them, then move the
 * virtual clock to run timers without waiting. Results are read from window frames, the library
 * and the log, whose lines are matched by a part of their text. Where a test loops over cases,
 * each case gets its own platform and AppState, so clock, defaults and log start anew.
 */
#include <QFileInfo>

#include "agents/ask_bubble.h"
#include "agents/pointer_controller.h"
#include "app/defaults_keys.h"
#include "app/panels/floating_panel.h"
#include "app_state_fixture.h"

namespace ordivo::test {
namespace {

// There is no SetUp: a test calls launchState itself once its desktop, defaults and file are
// ready.
class StartupTest : public AppStateTest {};

TEST_F(StartupTest, FirstLaunchLogsTheMonitorsWritesTheFileAndPlacesWindows) {
    const std::int32_t editor = launch(QStringLiteral("com.example.editor"), QStringLiteral("a"));
    seed({{QStringLiteral("com.example.editor")}});
    launchState();
    EXPECT_EQ(logCount(QStringLiteral("Ordivo " ORDIVO_VERSION
                                      " arranca · permiso=true · monitores=[\"Monitor\"]")),
              1);
    EXPECT_TRUE(QFileInfo::exists(WorkspaceStore::filePath()));
    // The gap is 8 and the top 25 points stay free: x is 8, y is 25 + 8 = 33, the width 1920 - 16
    // = 1904 and the height 1080 - 25 - 16 = 1039.
    EXPECT_EQ(frameOf(editor), Rect(8, 33, 1904, 1039));
}

TEST_F(StartupTest, TheUpdatersFirstCheckStaysOffTheNetwork) {
    launchState();
    // Advancing by exactly the delay is enough to make the check run.
    advance(Updater::firstCheckDelay);
    EXPECT_EQ(logCount(QStringLiteral("actualización: no se pudo revisar (dirección no válida: )")),
              1);
}

TEST_F(StartupTest, WritesAMissingWorkspaceFile) {
    ASSERT_FALSE(QFileInfo::exists(WorkspaceStore::filePath()));
    launchState();
    EXPECT_TRUE(QFileInfo::exists(WorkspaceStore::filePath()));
    EXPECT_TRUE(state->library().active().layout(layoutKey()).has_value());
}

TEST_F(StartupTest, EveryLaunchStartsInTheDefaultWorkspace) {
    WorkspaceLibrary library = seed({{}, {}});
    // The file names the second workspace as active, and the default, the first one, must win over
    // it.
    library.activeID = library.items[1].id;
    WorkspaceStore::save(library);
    launchState();
    EXPECT_EQ(state->library().activeID, library.items[0].id);
}

// ORDIVO_SNAPSHOT (even empty) lists the screens and starts nothing else.
TEST_F(StartupTest, SnapshotListsScreensAndInstallsNothing) {
    // Installed so that opening it would be noticed: there would be two running applications
    // below, not one.
    sim::InstalledApp installed;
    installed.app.bundleIdentifier = QStringLiteral("com.example.editor");
    installed.app.bundleLocation = QStringLiteral("/apps/editor");
    desk.install(installed);
    seed({{QStringLiteral("com.example.editor")}});
    launchState(StartupOptions{true});

    EXPECT_EQ(state->screens().size(), 1);
    EXPECT_TRUE(state->library().active().layout(layoutKey()).has_value());
    EXPECT_EQ(platform.clock().pendingCount(), 0);  // no permission timer
    desk.setScreenFrames(display, Rect(0, 0, 1280, 800), std::nullopt);
    // Longer than the 5 s of the longest settle, so anything watching the monitors would have
    // logged by now.
    advance(10);
    EXPECT_TRUE(desk.runningApplications().size() == 1);  // only this process
    EXPECT_EQ(logCount(QStringLiteral("arranca")), 0);
    EXPECT_EQ(logCount(QStringLiteral("monitores asentados")), 0);
    EXPECT_EQ(logCount(QStringLiteral("start:")), 0);
}

TEST_F(StartupTest, OpensTheActiveWorkspaceUnlessSwitchedOffOrRelaunched) {
    struct Case {
        const char* name;
        std::optional<QJsonValue> openAtLaunch;
        std::optional<QJsonValue> relaunching;
        bool opens;
    };
    // Opening is on unless the stored value is the Boolean false. A value of another type counts
    // as absent, so the text "no" still opens. A true relaunch flag stops the opening for one
    // start, because start removes the flag, be it true or false.
    const QList<Case> cases = {
        {"absent", std::nullopt, std::nullopt, true},
        {"true", QJsonValue(true), std::nullopt, true},
        {"not a Bool", QJsonValue(QStringLiteral("no")), std::nullopt, true},
        {"false", QJsonValue(false), std::nullopt, false},
        {"relaunched", std::nullopt, QJsonValue(true), false},
        {"relaunch flag false", std::nullopt, QJsonValue(false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // AppState takes no platform argument, so the platform of the case has to exist before it.
        // Declared first, it is also destroyed last.
        sim::SimPlatform fresh;
        Defaults& defaults = fresh.defaults();
        if (c.openAtLaunch) defaults.set(Keys::openAppsAtLaunch.key(), *c.openAtLaunch);
        if (c.relaunching) defaults.set(Keys::relaunchingForUpdate.key(), *c.relaunching);
        AppState s;
        s.start({});
        // No workspace file was seeded, hence the name Principal. The clock of the case is never
        // run, so the line has to come from start itself.
        EXPECT_EQ(logCount(QStringLiteral("arranque: abro las apps de Principal")),
                  c.opens ? 1 : 0);
        EXPECT_FALSE(defaults.value(Keys::relaunchingForUpdate.key()).has_value());
    }
}

// Starting enters the default workspace: the running applications it
// expects that are hidden are shown, even when none is opened; others stay
// hidden for their own workspace.
TEST_F(StartupTest, StartShowsTheHiddenApplicationsOfItsWorkspaceWithoutOpening) {
    const std::int32_t editor = launch(QStringLiteral("com.example.editor"), QStringLiteral("a"));
    const std::int32_t mail = launch(QStringLiteral("com.example.mail"), QStringLiteral("m"));
    desk.setHidden(editor, true);
    desk.setHidden(mail, true);
    seed({{QStringLiteral("com.example.editor")}, {QStringLiteral("com.example.mail")}});
    // With opening switched off, the editor can only become visible because its workspace is
    // entered.
    platform.defaults().set(Keys::openAppsAtLaunch.key(), QJsonValue(false));
    launchState();
    EXPECT_EQ(logCount(QStringLiteral("arranque: abro las apps")), 0);
    EXPECT_FALSE(desk.application(editor)->hidden);
    EXPECT_TRUE(desk.application(mail)->hidden);
}

TEST_F(StartupTest, ScreenChangesSettleOnceAfterTheLastOne) {
    launchState();
    desk.setScreenFrames(display, Rect(0, 0, 1280, 800), std::nullopt);
    advance(1);
    desk.setScreenFrames(display, Rect(0, 0, 1440, 900), std::nullopt);
    // The changes come at 0 s and 1 s. At 2.95 s a wait counted from the first would have ended at
    // 2 s, but the second change restarted it, so it ends at 3 s, just before the next check at
    // 3.05 s.
    advance(1.95);
    EXPECT_EQ(logCount(QStringLiteral("monitores asentados")), 0);
    advance(0.1);
    EXPECT_EQ(logCount(QStringLiteral("monitores asentados: [\"Monitor\"]")), 1);
    advance(10);
    EXPECT_EQ(logCount(QStringLiteral("monitores asentados")), 1);
}

// The settle waits 5 s while a wake is less than 20 s old, else 2 s.
TEST_F(StartupTest, SettleWaitsLongerRightAfterAWake) {
    // The limit itself counts as old: at exactly 20.0 s the wait is already 2 s. With 19.9 s the
    // wake is 24.9 s old when the settle ends, so the wait is chosen when the change arrives, not
    // while it runs.
    const QList<std::pair<double, double>> cases = {{19.9, 5.0}, {20.0, 2.0}, {60.0, 2.0}};
    for (const auto& [sinceWake, wait] : cases) {
        SCOPED_TRACE(sinceWake);
        sim::SimPlatform fresh;
        withoutUpdateFeed(fresh);
        fresh.desktop().addScreen(sim::ScreenSetup{});
        AppState s;
        s.start({});
        fresh.clock().runPending();
        fresh.desktop().wake();
        // Pending work runs before the clock moves, so that the wake is handled at its own time
        // and the age in the case counts from there.
        fresh.clock().runPending();
        fresh.clock().advance(sinceWake);
        fresh.desktop().setScreenFrames(1, Rect(0, 0, 1280, 800), std::nullopt);
        fresh.clock().runPending();
        // The two steps bracket the expected moment: for a wait of 5 s nothing is logged at 4.95 s
        // and one line is there at 5.05 s.
        fresh.clock().advance(wait - 0.05);
        EXPECT_EQ(logCount(QStringLiteral("monitores asentados")), 0);
        fresh.clock().advance(0.1);
        EXPECT_EQ(logCount(QStringLiteral("monitores asentados")), 1);
    }
}

TEST_F(StartupTest, DesktopChangeActsOnlyWhenALayoutKeyChanged) {
    const std::int64_t second =
        desk.addDesktop(display, sim::DesktopSetup{2, QStringLiteral("DESK-TWO-2"), 0, false});
    launchState();
    // The id belongs to no slot. It is a probe: the selection survives a notification that changes
    // no layout key and is cleared by a real switch.
    state->setSelectedSlots({QUuid::createUuid()});
    desk.centre(NotificationCenterKind::Workspace)
        .post(WorkspaceNotification::activeSpaceDidChange);
    advance(0.1);
    EXPECT_EQ(logCount(QStringLiteral("escritorio:")), 0);
    EXPECT_FALSE(state->selectedSlots().isEmpty());

    desk.switchToDesktop(second);
    advance(0.1);
    // The log shows a shortened desktop id, while the layout key checked below carries the full
    // one.
    EXPECT_EQ(logCount(QStringLiteral("escritorio: [\"Monitor=DESK-TWO\"]")), 1);
    EXPECT_TRUE(state->selectedSlots().isEmpty());
    EXPECT_TRUE(state->library().active().layout(QStringLiteral("SCREEN-A@DESK-TWO-2")));
}

// A desktop that cannot be read keeps its last known id; a screen attached
// meanwhile gets a layout under its bare key.
TEST_F(StartupTest, AnUnreadableDesktopKeepsItsLastId) {
    launchState();
    // An empty list makes the desktops of all monitors unreadable from here on, after the launch
    // has already learnt the first monitor's desktop.
    desk.setRawDisplaySpaces(QVariantList{});
    sim::ScreenSetup other;
    other.name = QStringLiteral("Otro");
    other.uuid = QStringLiteral("SCREEN-B");
    other.frame = Rect(1920, 0, 1280, 800);
    desk.addScreen(other);
    advance(5);

    ASSERT_EQ(state->screens().size(), 2);
    EXPECT_EQ(state->screens()[0].layoutKey(), layoutKey());
    EXPECT_EQ(state->screens()[1].layoutKey(), QStringLiteral("SCREEN-B"));
    EXPECT_TRUE(state->library().active().layout(QStringLiteral("SCREEN-B")).has_value());
    // Exactly two layouts: the first monitor must not have gained another one under its bare key
    // while its desktop was unreadable.
    EXPECT_EQ(state->library().active().screens.size(), 2);
}

// A window moved while the overlay is up stays where it is until something
// lays every window out again.
class RelayoutTest : public AppStateTest {
  protected:
    std::int32_t editor = 0;
    Rect placed;

    void SetUp() override {
        editor = launch(QStringLiteral("com.example.editor"), QStringLiteral("a"));
        seed({{QStringLiteral("com.example.editor")}});
        launchState();
        placed = frameOf(editor);
        // The mode has to change before the window moves, or the engine could put the window back
        // at once. The second that follows gives it time to do so if it would.
        state->setMode(AppState::Mode::windows);
        desk.moveWindow(desk.windowsOf(editor).constFirst(), Rect(300, 300, 500, 400));
        advance(1);
    }
};

TEST_F(RelayoutTest, GapRewrittenWithItsValueChangesNothing) {
    // 8 is the gap already in use, so writing it again must not trigger a layout. With 20 the
    // frame becomes x 20, y 25 + 20 = 45, width 1920 - 40 and height 1080 - 25 - 40 = 1015.
    platform.defaults().set(Keys::gap, 8.0);
    advance(1);
    EXPECT_EQ(frameOf(editor), Rect(300, 300, 500, 400));
    platform.defaults().set(Keys::gap, 20.0);
    advance(1);
    EXPECT_EQ(frameOf(editor), Rect(20, 45, 1880, 1015));
}

TEST_F(RelayoutTest, LeavingTheEditorLaysEverythingOut) {
    state->setMode(AppState::Mode::grid);
    EXPECT_EQ(frameOf(editor), Rect(300, 300, 500, 400));
    state->setMode(AppState::Mode::off);
    // Runs what is due without moving time: the layout on leaving needs no delay, and going from
    // one mode to the other caused none.
    advance(0);
    EXPECT_EQ(frameOf(editor), placed);
    EXPECT_EQ(logCount(QStringLiteral("modo: windows → grid")), 1);
    EXPECT_EQ(logCount(QStringLiteral("modo: grid → off")), 1);
}

TEST_F(StartupTest, PermissionTimerStartsTheEngineOnceGranted) {
    desk.setTrusted(false);
    launchState();
    EXPECT_FALSE(state->axTrusted());
    advance(3);
    EXPECT_EQ(logCount(QStringLiteral("permiso concedido")), 0);
    desk.setTrusted(true);
    // The permission is noticed within a second of being granted. The 5 s further on show that
    // neither the log line nor the start of the engine depends on a timer that keeps repeating
    // them.
    advance(1);
    EXPECT_TRUE(state->axTrusted());
    EXPECT_EQ(logCount(QStringLiteral("permiso concedido")), 1);
    EXPECT_EQ(logCount(QStringLiteral("start: vigilando")), 1);
    advance(5);
    EXPECT_EQ(logCount(QStringLiteral("permiso concedido")), 1);
}

TEST_F(StartupTest, LoginItemFailureKeepsTheRealStatus) {
    launchState();
    // Counts signals from after the launch. The first request succeeds and gives one; the failed
    // one leaves the status as it was and must stay silent.
    int changes = 0;
    QObject::connect(state.get(), &AppState::launchAtLoginChanged, [&] { ++changes; });
    state->setLaunchAtLogin(true);
    EXPECT_TRUE(state->launchAtLogin());
    desk.loginItemFails = true;
    state->setLaunchAtLogin(false);
    EXPECT_TRUE(state->launchAtLogin());
    EXPECT_EQ(changes, 1);
}

// The pointer's Shift click goes to the question bubble that AppState owns,
// and the pointer's sweeps keep the picture the bubble shows.
TEST_F(StartupTest, AShiftPointerClickOpensTheQuestionBubble) {
    const std::int32_t notes = launch(QStringLiteral("org.example.notas"), QStringLiteral("Lista"));
    launchState();
    const Rect frame = frameOf(notes);
    const Point inside{frame.midX(), frame.midY()};
    const std::uint64_t chord = ModifierFlag::command | ModifierFlag::option | ModifierFlag::shift;
    // A click is a press and a release at one point, both with the chord held. The frame is in
    // global coordinates, so fromGlobal converts the point before it is injected.
    desk.injectMouse(EventType::LeftMouseDown, desk.fromGlobal(inside), chord);
    desk.injectMouse(EventType::LeftMouseUp, desk.fromGlobal(inside), chord);
    platform.clock().runPending();

    const std::optional<Pointed>& context = state->askBubble().model().context();
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(context->app, QStringLiteral("org.example.notas"));
    // A question leaves no record in the pointer's list, yet its picture lies in the pointer's
    // folder. The sweep must therefore spare a file that no record names.
    EXPECT_TRUE(state->pointer().items().isEmpty());
    ASSERT_TRUE(state->askBubble().imageName().has_value());
    const QString shown = PointerController::dir() + u'/' + *state->askBubble().imageName();
    EXPECT_TRUE(QFileInfo::exists(shown));

    // A kept record sweeps the folder; the bubble's picture stays. (The
    // bubble stands beside the element, here the whole window: the second
    // click goes to a corner of the window the bubble leaves free.)
    const std::uint64_t keep = ModifierFlag::command | ModifierFlag::option;
    const QRect bubble = state->askBubble().panel()->frameGeometry();
    Point corner{frame.minX() + 12, frame.minY() + 12};
    // The first choice lies 12 points inside the top left corner. If the bubble covers it, the
    // click would land on the bubble, so the opposite corner is used.
    if (bubble.contains(int(corner.x), int(corner.y)))
        corner = {frame.maxX() - 12, frame.maxY() - 12};
    desk.injectMouse(EventType::LeftMouseDown, desk.fromGlobal(corner), keep);
    desk.injectMouse(EventType::LeftMouseUp, desk.fromGlobal(corner), keep);
    platform.clock().runPending();
    EXPECT_EQ(state->pointer().items().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(shown));
}

}  // namespace
}  // namespace ordivo::test
