/*
 * Plays both sides of a simulated desktop: calls on sim::Desktop stand for what users, windows and
 * other programs do, and the platform's interfaces are then read as a client would read them. The
 * fixture gives each test a fresh platform with one 1440 by 900 screen. Callbacks wait on the
 * platform's clock, so a test that records them acts first, turns the clock, and then compares the
 * recorded list.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// The two references point into platform, and members are initialised in the order they are
// declared, so platform has to stay first.
class DesktopTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    sim::Desktop& desktop = platform.desktop();
    Accessibility& ax = platform.ax();

    void SetUp() override {
        sim::ScreenSetup screen;
        screen.uuid = QStringLiteral("11111111-1111-1111-1111-111111111111");
        screen.frame = Rect(0, 0, 1440, 900);
        desktop.addScreen(screen);
    }
    void settle() { platform.clock().runPending(); }

    // Every notification an observer of `pid` reports, as "name" strings.
    std::shared_ptr<AXObserver> observe(std::int32_t pid, QStringList& seen) {
        // The callback keeps a reference to the caller's list, so that list must outlive the
        // observer.
        auto made = ax.createObserver(
            pid, [&seen](const AXElement&, const QString& name) { seen << name; });
        // EXPECT and not ASSERT, because a fatal assertion returns void and this helper returns a
        // value.
        EXPECT_TRUE(made.succeeded()) << made.code;
        return made.value.value_or(nullptr);
    }
};

}  // namespace

TEST_F(DesktopTest, ElementsKeepTheirIdentityForTheirLife) {
    const auto pid = desktop.launch({});
    const AXElement w = desktop.addWindow(pid, {});
    const AXElement other = desktop.addWindow(pid, {});
    const AXElementList listed = std::get<AXElementList>(
        *ax.copyAttribute(ax.application(pid), QStringLiteral("AXWindows")).value);
    ASSERT_EQ(listed.size(), 2);
    // The list is newest first: w was added before other, yet stands at index 1.
    EXPECT_EQ(listed[1], w);
    EXPECT_NE(w, other);
    EXPECT_EQ(ax.application(pid), ax.application(pid));
    // Three entries go in and two remain, so the element from addWindow() and the one read back
    // from AXWindows agree in equality and in hash. QSet uses qHash and the standard set uses
    // std::hash, hence both.
    const QSet<AXElement> set{w, listed[1], other};
    const std::unordered_set<AXElement> std_set{w, listed[1], other};
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(std_set.size(), 2u);
    const std::size_t hash = w.hash();
    desktop.closeWindow(w);
    EXPECT_EQ(listed[1], w) << "a destroyed element still equals itself";
    EXPECT_EQ(w.hash(), hash);
    EXPECT_NE(desktop.addWindow(pid, {}), w) << "identities are not reused";
    // The process id still answers for the destroyed window, while its window number does not.
    EXPECT_EQ(ax.pid(w), pid);
    EXPECT_EQ(ax.windowNumber(w), std::nullopt) << "gone";
}

TEST_F(DesktopTest, WindowNumbersCanBeUnreadable) {
    const auto pid = desktop.launch({});
    sim::WindowSetup setup;
    setup.number = 300;
    const AXElement w = desktop.addWindow(pid, setup);
    EXPECT_EQ(ax.windowNumber(w), 300u);
    // This changes the live record, so it counts from the next query on; the number 300 is not
    // touched.
    desktop.windowSetup(w)->numberReadable = false;
    EXPECT_EQ(ax.windowNumber(w), std::nullopt);
    EXPECT_EQ(ax.windowNumber(ax.application(pid)), std::nullopt);
}

TEST_F(DesktopTest, ObserversAnswerWithTheCodesOfTheirApplication) {
    sim::AppSetup late;
    late.answersFromAttempt = 3;
    const auto pid = desktop.launch(late);
    const AXElement app = ax.application(pid);
    const QString created = QStringLiteral("AXWindowCreated");
    QStringList seen;
    std::vector<int> codes;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Attempts are counted for the application and not per observer: each turn makes a new
        // observer, yet the first two registrations fail and the third succeeds.
        codes.push_back(observe(pid, seen)->addNotification(app, created));
    }
    EXPECT_EQ(codes, (std::vector<int>{AXError::cannotComplete, AXError::cannotComplete, 0}));
    auto observer = observe(pid, seen);
    // The observers of the loop were temporaries and are gone, so the first registration on this
    // one succeeds. The repeat on the same observer is refused.
    EXPECT_EQ(observer->addNotification(app, created), AXError::success);
    EXPECT_EQ(observer->addNotification(app, created), AXError::notificationAlreadyRegistered);
    sim::WindowSetup deaf;
    deaf.observable = false;
    const AXElement w = desktop.addWindow(pid, deaf);
    EXPECT_EQ(observer->addNotification(w, QStringLiteral("AXMoved")), AXError::cannotComplete);
    desktop.windowSetup(w)->observable = true;
    // A refused registration leaves no trace: the same call now gives success and not
    // notificationAlreadyRegistered.
    EXPECT_EQ(observer->addNotification(w, QStringLiteral("AXMoved")), AXError::success);

    sim::AppSetup broken;
    broken.observerCreateError = AXError::cannotComplete;
    const auto brokenPid = desktop.launch(broken);
    EXPECT_EQ(ax.createObserver(brokenPid, {}).code, AXError::cannotComplete);
    // Trust belongs to the whole desktop: pid accepted observers above and is refused from here
    // on.
    desktop.setTrusted(false);
    EXPECT_EQ(ax.createObserver(pid, {}).code, AXError::apiDisabled);
}

TEST_F(DesktopTest, NotificationsArriveOnTheMainLoopOnceAttached) {
    const auto pid = desktop.launch({});
    QStringList seen;
    auto observer = observe(pid, seen);
    observer->addNotification(ax.application(pid), QStringLiteral("AXWindowCreated"));
    observer->addNotification(ax.application(pid), QStringLiteral("AXFocusedWindowChanged"));
    const AXElement w = desktop.addWindow(pid, {});
    // The creation of w meets an observer that is registered but not attached, so it is lost and
    // not kept for later: the list compared below holds a single AXWindowCreated, from the second
    // window.
    settle();
    EXPECT_TRUE(seen.isEmpty()) << "not attached to the loop yet";

    observer->attachToMainLoop();
    // These are registered on the window itself. The two above are on the application, and so
    // cover windows that do not exist yet.
    for (const char* name : {"AXMoved", "AXResized", "AXUIElementDestroyed", "AXTitleChanged",
                             "AXWindowMiniaturized", "AXWindowDeminiaturized"}) {
        observer->addNotification(w, QString::fromLatin1(name));
    }
    ax.setAttribute(w, QStringLiteral("AXPosition"), Point{5, 5});
    ax.setAttribute(w, QStringLiteral("AXSize"), Size{640, 480});
    desktop.setTitle(w, QStringLiteral("renamed"));
    desktop.setMinimized(w, true);
    desktop.setMinimized(w, false);
    desktop.addWindow(pid, {});
    EXPECT_TRUE(seen.isEmpty()) << "nothing is delivered before the loop turns";
    settle();
    // The order is that of the calls above. AXUIElementDestroyed is registered too but absent, as
    // no window has been closed yet.
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("AXMoved"), QStringLiteral("AXResized"),
                        QStringLiteral("AXTitleChanged"), QStringLiteral("AXWindowMiniaturized"),
                        QStringLiteral("AXWindowDeminiaturized"), QStringLiteral("AXWindowCreated"),
                        QStringLiteral("AXFocusedWindowChanged")}));
    seen.clear();
    // Pressing the close button destroys the window.
    const AXElement close =
        std::get<AXElement>(*ax.copyAttribute(w, QStringLiteral("AXCloseButton")).value);
    EXPECT_EQ(ax.performAction(close, QStringLiteral("AXPress")), AXError::success);
    // Dropped between the press and the turn of the loop, when a notification about the closed
    // window could still be waiting.
    observer.reset();
    settle();
    EXPECT_TRUE(seen.isEmpty()) << "a dropped observer reports nothing";
    EXPECT_EQ(ax.copyAttribute(w, QStringLiteral("AXTitle")).code, AXError::invalidElement);
}

TEST_F(DesktopTest, WorkspaceAndScreenChangesAreAnnounced) {
    QStringList seen;
    auto record = [&seen](const Notification& n) {
        seen << n.name + (n.application ? QStringLiteral(":") + n.application->bundleIdentifier
                                        : QString());
    };
    // One recorder serves two centers, so the final comparison also checks the order between them.
    platform.notifications(NotificationCenterKind::Workspace).addObserver(QString(), record);
    platform.notifications(NotificationCenterKind::Application)
        .addObserver(ApplicationNotification::didChangeScreenParameters, record);
    sim::AppSetup setup;
    setup.bundleIdentifier = QStringLiteral("b");
    const auto pid = desktop.launch(setup);
    EXPECT_TRUE(platform.apps().hide(pid));
    // The application is still hidden here, so this one call announces the unhiding first and then
    // the activation.
    platform.apps().activate(pid);
    sim::ScreenSetup second;
    second.frame = Rect(1440, 0, 800, 600);
    // Adding and removing a screen post one didChangeScreenParameters each, hence the pair in the
    // list.
    const auto number = desktop.addScreen(second);
    desktop.removeScreen(number);
    desktop.wake();
    // The notification still carries the bundle identifier when it is delivered, although byPid()
    // no longer finds the application afterwards.
    platform.apps().terminate(pid);
    settle();
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("didLaunchApplication:b"),
                        QStringLiteral("didHideApplication:b"),
                        QStringLiteral("didUnhideApplication:b"),
                        QStringLiteral("didActivateApplication:b"),
                        QStringLiteral("didChangeScreenParameters"),
                        QStringLiteral("didChangeScreenParameters"),
                        QStringLiteral("screensDidWake"),
                        QStringLiteral("didWake"),
                        QStringLiteral("didTerminateApplication:b"),
                    }));
    EXPECT_FALSE(platform.apps().byPid(pid));
}

TEST_F(DesktopTest, WindowListRunsFrontToBackAndKnowsWhatIsShown) {
    const auto screen = desktop.screens().first().number.value();
    const auto here = desktop.addDesktop(screen, {});
    // This desktop is not on show until the switch below, so b, placed on it, is listed but not on
    // screen. a names no desktop and is shown.
    const auto there = desktop.addDesktop(screen, {});
    const auto pid = desktop.launch({});
    sim::WindowSetup a;
    a.number = 1;
    a.title = QStringLiteral("a");
    sim::WindowSetup b = a;
    b.number = 2;
    b.desktop = there;
    desktop.addWindow(pid, a);
    desktop.addWindow(pid, b);
    // false includes windows that are not on screen, true leaves them out. b was added last and so
    // comes first, even while hidden.
    const QList<WindowInfo> all = platform.windowServer().windowList(false);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].number, 2u);
    EXPECT_FALSE(all[0].onScreen);
    EXPECT_TRUE(all[1].onScreen);
    ASSERT_EQ(platform.windowServer().windowList(true).size(), 1);
    desktop.switchToDesktop(there);
    EXPECT_EQ(platform.windowServer().windowList(true).first().number, 2u);
    EXPECT_NE(here, there);
}

TEST_F(DesktopTest, HitTestFindsTheTopmostWindowOrItsContent) {
    const auto pid = desktop.launch({});
    sim::WindowSetup back;
    back.frame = Rect(0, 0, 400, 400);
    sim::WindowSetup front;
    front.frame = Rect(200, 200, 400, 400);
    const AXElement b = desktop.addWindow(pid, back);
    const AXElement f = desktop.addWindow(pid, front);
    // The windows overlap from 200 to 400 in both directions, and the later one is in front. 210
    // lies 10 below its top edge, in the title bar, where the hit is the window itself.
    EXPECT_EQ(ax.elementAtPosition(ax.systemWide(), Point{300, 210}).value, f) << "title bar";
    // 300 lies 100 below that edge, in the content, where the hit is another element that names
    // its window through AXWindow.
    const AXElement content = *ax.elementAtPosition(ax.systemWide(), Point{300, 300}).value;
    EXPECT_NE(content, f);
    EXPECT_EQ(std::get<AXElement>(*ax.copyAttribute(content, QStringLiteral("AXWindow")).value), f);
    EXPECT_EQ(ax.elementAtPosition(ax.systemWide(), Point{50, 10}).value, b);
    EXPECT_EQ(ax.elementAtPosition(ax.systemWide(), Point{900, 900}).code, AXError::noValue);
}

TEST_F(DesktopTest, TapsSeeEventsFirstAndMaySwallowOrMoveThem) {
    std::vector<Point> seen;
    platform.input().addGlobalMonitor(eventMask({EventType::MouseMoved, EventType::LeftMouseDown}),
                                      [&seen](const InputEvent& e) { seen.push_back(e.location); });
    EventTapOptions moves;
    moves.mask = eventMask({EventType::MouseMoved});
    auto tap = platform.input().createEventTap(moves, [](const InputEvent& e) -> TapResult {
        // An empty result swallows the event, so the move to x 1200 reaches no monitor. A returned
        // event takes the place of the original.
        if (e.location.x > 1000) return std::nullopt;
        InputEvent moved = e;
        moved.globalLocation.y = 100;
        return moved;
    });
    ASSERT_TRUE(tap);
    desktop.injectMouse(EventType::MouseMoved, Point{10, 10});
    desktop.injectMouse(EventType::MouseMoved, Point{1200, 10});
    desktop.injectMouse(EventType::LeftMouseDown, Point{20, 20});
    EXPECT_EQ(platform.input().pressedMouseButtons(), 1u);
    EXPECT_TRUE(seen.empty()) << "monitors hear on the next turn";
    settle();
    // location counts from the bottom of the screen and globalLocation from the top. The tap set
    // globalLocation.y to 100, so the monitor gets 900 - 100 = 800. The click is outside the tap's
    // mask and arrives unchanged.
    EXPECT_EQ(seen, (std::vector<Point>{Point{10, 800}, Point{20, 20}}));

    desktop.disableTap(tap.get(), true);
    EXPECT_FALSE(tap->isEnabled());
    tap.reset();
    // With the tap gone, the position it swallowed earlier becomes the pointer's location.
    desktop.injectMouse(EventType::MouseMoved, Point{1200, 10});
    EXPECT_EQ(platform.input().mouseLocation(), (Point{1200, 10}));

    desktop.setEventTapsAvailable(false);
    EXPECT_FALSE(platform.input().createEventTap({}, {}));
}

TEST_F(DesktopTest, WheelAndKeyTapsSeeOnlyTheirCombinations) {
    const std::uint64_t ctrlOpt = ModifierFlag::control | ModifierFlag::option;
    EventTapOptions wheel;
    wheel.mask = eventMaskBit(EventType::ScrollWheel);
    wheel.wheelModifiers = ctrlOpt;
    EventTapOptions keys;
    keys.mask = eventMask({EventType::KeyDown, EventType::KeyUp});
    keys.keys = {{48, ModifierFlag::command}};
    QList<EventType> tapped;
    // Both taps swallow whatever they are offered, so an event shows up in tapped or in passed,
    // but not in both.
    auto swallow = [&tapped](const InputEvent& e) -> TapResult {
        tapped.append(e.type);
        return std::nullopt;
    };
    auto wheelTap = platform.input().createEventTap(wheel, swallow);
    auto keyTap = platform.input().createEventTap(keys, swallow);
    ASSERT_TRUE(wheelTap && keyTap);
    QList<EventType> passed;
    platform.input().addGlobalMonitor(
        eventMask({EventType::ScrollWheel, EventType::KeyDown, EventType::KeyUp}),
        [&passed](const InputEvent& e) { passed.append(e.type); });
    // Of the three scrolls, the exact pair of modifiers matches, the pair with caps lock still
    // matches, and control alone does not and goes on to the monitor.
    desktop.injectScroll(Point{10, 10}, 0, 1, EventPhase::none, EventPhase::none, ctrlOpt);
    desktop.injectScroll(Point{10, 10}, 0, 1, EventPhase::none, EventPhase::none,
                         ctrlOpt | ModifierFlag::capsLock);
    desktop.injectScroll(Point{10, 10}, 0, 1, EventPhase::none, EventPhase::none,
                         ModifierFlag::control);
    desktop.injectKey(48, true, ModifierFlag::command);
    // The key's release counts whatever modifiers are still held.
    desktop.injectKey(48, false, 0);
    desktop.injectKey(48, true, ModifierFlag::shift);
    settle();
    EXPECT_EQ(tapped, (QList<EventType>{EventType::ScrollWheel, EventType::ScrollWheel,
                                        EventType::KeyDown, EventType::KeyUp}));
    EXPECT_EQ(passed, (QList<EventType>{EventType::ScrollWheel, EventType::KeyDown}));

    const PointerBarrier barrier{897, 0, 1440};
    EXPECT_TRUE(platform.input().setPointerBarriers({barrier}));
    EXPECT_EQ(desktop.pointerBarriers, QList<PointerBarrier>{barrier});
}

TEST_F(DesktopTest, HotKeysRegisterPressAndRelease) {
    HotKeys& keys = platform.hotKeys();
    std::vector<std::pair<std::uint32_t, bool>> seen;
    keys.setHandler([&seen](std::uint32_t id, bool released) { seen.emplace_back(id, released); });
    // Registration uses HotKeyModifier while key events below carry ModifierFlag, so a press
    // matches only if the platform translates between the two.
    const std::uint32_t ctrlOpt = HotKeyModifier::control | HotKeyModifier::option;
    desktop.takeHotKey(48, HotKeyModifier::option);
    const HotKeyRegistration g = keys.registerHotKey(1, 5, ctrlOpt);
    EXPECT_EQ(g.status, HotKeyStatus::ok);
    // There are two ways to be refused: 48 with option was taken on the desktop beforehand, and 5
    // with both modifiers is held by the registration above, where a different id does not help.
    EXPECT_EQ(keys.registerHotKey(40, 48, HotKeyModifier::option).status, HotKeyStatus::taken);
    EXPECT_EQ(keys.registerHotKey(9, 5, ctrlOpt).status, HotKeyStatus::taken);

    const std::uint64_t flags = ModifierFlag::control | ModifierFlag::option;
    desktop.injectKey(5, true, flags);
    // A second key-down while the key is held adds nothing, nor does the press with control alone:
    // the handler hears one press and one release.
    desktop.injectKey(5, true, flags, true);
    desktop.injectKey(5, false, flags);
    desktop.injectKey(5, true, ModifierFlag::control);
    settle();
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, bool>>{{1, false}, {1, true}}));

    EXPECT_EQ(keys.unregisterHotKey(*g.ref), HotKeyStatus::ok);
    EXPECT_TRUE(desktop.registeredHotKeys().isEmpty());
    desktop.setHotKeysAvailable(false);
    EXPECT_EQ(keys.registerHotKey(1, 5, ctrlOpt).status, HotKeyStatus::unavailable);
}

TEST_F(DesktopTest, OpeningAnApplicationLaunchesItAndItsWindowsLater) {
    sim::InstalledApp app;
    app.app.bundleIdentifier = QStringLiteral("com.example.editor");
    app.app.bundleLocation = QStringLiteral("/apps/editor");
    app.windows.append(sim::WindowSetup{});
    desktop.install(app);
    Applications& apps = platform.apps();
    EXPECT_EQ(apps.applicationLocation(QStringLiteral("com.example.editor")),
              app.app.bundleLocation);
    EXPECT_EQ(apps.applicationLocation(QStringLiteral("nothing")), std::nullopt);

    std::optional<RunningApplication> opened;
    QString error;
    // The callback runs from the clock and writes to these locals by reference, so they must live
    // until it has run.
    apps.openApplication(QStringLiteral("/apps/editor"), false,
                         [&](std::optional<RunningApplication> a, const QString& e) {
                             opened = a;
                             error = e;
                         });
    // Half a second is enough for the application and its answer but not for its window, which is
    // there after a full second.
    platform.clock().advance(0.5);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(desktop.windowsOf(opened->pid).isEmpty());
    EXPECT_NE(apps.frontmost().value_or(RunningApplication()).pid, opened->pid);
    platform.clock().advance(0.5);
    EXPECT_EQ(desktop.windowsOf(opened->pid).size(), 1);

    // opened still holds the editor, so finding it empty afterwards shows that the callback ran.
    apps.openApplication(QStringLiteral("/apps/none"), true,
                         [&](std::optional<RunningApplication> a, const QString& e) {
                             opened = a;
                             error = e;
                         });
    settle();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DesktopTest, PasteboardCaptureAndLoginItemSwitches) {
    Pasteboard& board = platform.pasteboard();
    const auto start = board.changeCount();
    board.clearContents();
    board.setString(QStringLiteral("hola"));
    EXPECT_EQ(board.string(), QStringLiteral("hola"));
    // Clearing and setting count as one change each, hence start + 2.
    EXPECT_EQ(board.changeCount(), start + 2);
    // Content from another program replaces the whole pasteboard, so the string goes. The bytes
    // need not be a real image, as the types alone are compared.
    desktop.copyFromOtherApp({{PasteboardType::png, QByteArray("png")}});
    EXPECT_EQ(board.types(), QStringList{PasteboardType::png});
    EXPECT_EQ(board.string(), std::nullopt);

    const auto pid = desktop.launch({});
    sim::WindowSetup setup;
    setup.number = 77;
    desktop.addWindow(pid, setup);
    QImage picture;
    platform.screenCapture().captureWindow(77, QSize(40, 30),
                                           [&](const QImage& i) { picture = i; });
    settle();
    EXPECT_EQ(picture.size(), QSize(40, 30));
    // Without permission the callback still runs, with a null image: picture held the 40 by 30
    // capture until then.
    desktop.capturePermission = false;
    platform.screenCapture().captureWindow(77, QSize(40, 30),
                                           [&](const QImage& i) { picture = i; });
    settle();
    EXPECT_TRUE(picture.isNull());

    QString error;
    desktop.loginItemFails = true;
    // A failure shows in the return value and the error text, and the status stays as it was.
    EXPECT_FALSE(platform.loginItem().registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(platform.loginItem().status(), LoginItemStatus::NotRegistered);
}
