#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/accessibility.h"
#include "platform/applications.h"
#include "platform/desktops.h"
#include "platform/displays.h"
#include "platform/hotkeys.h"
#include "platform/input.h"
#include "platform/login_item.h"
#include "platform/main_loop.h"
#include "platform/notifications.h"
#include "platform/pasteboard.h"
#include "platform/window_server.h"

namespace ordivo::sim {

// What a test or a scenario says about one monitor.
struct ScreenSetup {
    QString name = QStringLiteral("Monitor");
    // None: the next free number. A display without a number is made with
    // `numberless`.
    std::optional<std::uint32_t> number;
    bool numberless = false;
    std::optional<QString> uuid;
    // Screen coordinates (y up, origin bottom-left of the first screen).
    Rect frame;
    // None: the frame without a 25-point menu bar at the top.
    std::optional<Rect> visibleFrame;
    double scale = 2;
};

// One desktop. Type 0 is an ordinary desktop; `fullScreenType` a full-screen
// application's.
struct DesktopSetup {
    std::int64_t id = 0;  // 0: the next free id
    QString uuid;         // empty: reported as an empty string
    int type = 0;
    // Reported under "id64" instead of "ManagedSpaceID".
    bool idAsId64 = false;
};
inline constexpr int fullScreenType = 4;

struct WindowSetup {
    QString title;
    // Accessibility coordinates (y down, origin top-left of the first screen).
    Rect frame{100, 100, 800, 600};
    QString role = QStringLiteral("AXWindow");
    QString subrole = QStringLiteral("AXStandardWindow");
    bool minimized = false;
    bool fullScreen = false;
    // Fault switches: attributes that cannot be read or set.
    bool minimizedReadable = true;
    bool positionReadable = true;
    bool sizeReadable = true;
    bool positionSettable = true;
    bool sizeSettable = true;
    bool numberReadable = true;
    bool hasCloseButton = true;
    // False: subscribing to the window's notifications fails.
    bool observable = true;
    // The application keeps the window at least this large.
    Size minimumSize;
    // A size the application refuses: setting it leaves the size unchanged.
    std::optional<Size> refusedSize;
    // None: the next free number.
    std::optional<std::uint32_t> number;
    // None: the desktop shown where the window's centre is; 0: no desktop.
    std::optional<std::int64_t> desktop;
    int layer = 0;
    // The window server's alpha of the window.
    double alpha = 1;
};

struct AppSetup {
    std::int32_t pid = 0;  // 0: the next free pid
    QString bundleIdentifier;
    QString name;
    ActivationPolicy policy = ActivationPolicy::Regular;
    bool hidden = false;
    QString bundleLocation;
    // None: the application has no such attribute.
    std::optional<bool> enhancedUserInterface;
    // Fault switches: observer creation fails with this code (0: it works);
    // subscriptions on the application element fail until this creation.
    int observerCreateError = 0;
    int answersFromAttempt = 1;
    bool windowsReadable = true;
    // The process behind the application, as a process list shows it.
    QString commandLine;
    std::int32_t parentPid = 1;
    // Fault switch: asking the application for the element at a point fails
    // with this code (0: it answers).
    int elementAtPositionError = 0;
};

// One element inside a window, as a test scripts it for hit tests and
// descriptions: the attributes it answers ("AXRole", "AXTitle", "AXValue",
// ...; "AXParent" and "AXWindow" come from where it was added) and its frame
// in accessibility coordinates, from which "AXPosition" and "AXSize" come.
// Without a frame it has no position or size and no hit test finds it.
struct ElementSetup {
    QHash<QString, AXValue> attributes;
    std::optional<Rect> frame;
};

// An application that can be opened by its location.
struct InstalledApp {
    AppSetup app;
    QList<WindowSetup> windows;  // opened `windowDelay` seconds after launch
    double launchDelay = 0.5;
    double windowDelay = 0.5;
    bool failsToOpen = false;
    QIcon icon;
};

// One write or action the system code made through the accessibility
// service, in order, for tests to check.
struct AXCall {
    AXElement element;
    QString name;                  // attribute or action
    std::optional<AXValue> value;  // none for an action
    int result = 0;
};

class SimAccessibility;
class SimObserver;

// The simulated desktop: monitors, desktops, applications with windows,
// focus and z-order, pointer and keyboard, hot keys, pasteboard, pictures,
// other applications' preferences and the login item, all in memory. Tests
// and scenarios script it; the platform's services read and change it.
// Every change is announced as the real system would, on the main loop.
//
// Threads: the main thread scripts and changes the desktop; any thread may
// read the monitors, desktops, applications and windows meanwhile (the
// services' reads of them take the desktop's lock). Announcements only ever
// go through the main loop, so no observer runs while the lock is held and an
// observer may call back in. Input, hot keys, the pasteboard, pictures,
// preferences, the login item, the public records and the setups that
// `appSetup`/`windowSetup` hand out stay main-thread only.
class Desktop {
  public:
    struct Centres {
        NotificationCenter& workspace;
        NotificationCenter& application;
        NotificationCenter& distributed;
    };
    Desktop(MainLoop& loop, Centres centres);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    MainLoop& loop() const { return loop_; }
    NotificationCenter& centre(NotificationCenterKind kind) const;

    // --- Monitors. Each change posts "did change screen parameters".
    std::uint32_t addScreen(const ScreenSetup& setup);
    void removeScreen(std::uint32_t number);
    void setScreenFrames(std::uint32_t number, const Rect& frame, std::optional<Rect> visible);
    void setMainDisplay(std::uint32_t number);
    void clearScreens();
    // The screens woke (and the machine with them).
    void wake();
    QList<DisplayInfo> screens() const;
    std::optional<std::uint32_t> mainDisplay() const;
    std::optional<QString> uuidOfDisplay(std::uint32_t number) const;
    Rect displayBounds(std::uint32_t number) const;
    double firstScreenHeight() const;

    // --- Desktops: one set per display, or one shared set ("Main").
    void setSharedDesktops(bool shared);
    bool sharedDesktops() const;
    // `display` is ignored in shared mode. The first desktop of a set becomes
    // its current one.
    std::int64_t addDesktop(std::uint32_t display, const DesktopSetup& setup);
    // Shows a desktop on its display; posts "active space did change".
    void switchToDesktop(std::int64_t id);
    void setPrivateFunctions(bool mainConnection, bool managedDisplaySpaces, bool spacesForWindows);
    void setPrivateFunctionsAvailable(bool available) {
        setPrivateFunctions(available, available, available);
    }
    // Replaces the answer of the managed-display-spaces function (any shape);
    // an invalid QVariant goes back to the answer made from the model.
    void setRawDisplaySpaces(const QVariant& answer);
    bool hasFunction(Desktops::Function f) const;
    QVariant managedDisplaySpaces() const;
    QVariant spacesForWindows(const QList<std::uint32_t>& numbers) const;
    std::optional<std::int64_t> currentDesktop(std::uint32_t display) const;
    std::optional<QString> mainDisplayUuid() const;

    // --- Applications. Launch and terminate post the workspace notifications.
    std::int32_t launch(const AppSetup& setup);
    void terminate(std::int32_t pid);
    void setHidden(std::int32_t pid, bool hidden);
    void activate(std::int32_t pid);
    void install(const InstalledApp& app);
    std::int32_t ownPid() const { return ownPid_; }
    std::optional<RunningApplication> application(std::int32_t pid) const;
    QList<RunningApplication> runningApplications() const;
    std::optional<std::int32_t> frontmostPid() const;
    AppSetup* appSetup(std::int32_t pid);
    std::optional<QString> locationOf(const QString& bundleIdentifier) const;
    void open(const QString& location, bool activates, Applications::OpenCompletion completion);
    QIcon iconFor(const QString& path) const;
    // The process behind a running application, from its setup; the
    // host's own processes are never consulted.
    std::optional<ProcessInfo> process(std::int32_t pid) const;
    QList<QUrl> openedUrls;
    QStringList revealedFiles;

    // --- Windows. Returns the window's element identity.
    AXElement addWindow(std::int32_t pid, const WindowSetup& setup);
    void closeWindow(const AXElement& window);
    void setTitle(const AXElement& window, const QString& title);
    void setMinimized(const AXElement& window, bool minimized);
    // A move or resize by the user or the application itself.
    void moveWindow(const AXElement& window, const Rect& frame);
    void setWindowDesktop(const AXElement& window, std::int64_t desktop);
    void focusWindow(const AXElement& window);
    void raiseWindow(const AXElement& window);
    WindowSetup* windowSetup(const AXElement& window);
    QList<AXElement> windowsOf(std::int32_t pid) const;  // front to back
    QList<AXElement> zOrder() const;                     // front to back
    std::optional<AXElement> focusedWindow(std::int32_t pid) const;
    std::optional<std::uint32_t> windowNumber(const AXElement& window) const;
    bool isOnScreen(const AXElement& window) const;
    // The window server's list, front to back.
    QList<WindowInfo> windowList(bool onScreenOnly) const;

    // --- Elements inside windows. `parent` is a window or an element added
    // before; a hit test of the application finds the deepest element whose
    // frame holds the point, the later of two siblings first.
    AXElement addElement(const AXElement& parent, const ElementSetup& setup);
    // The applications asked for the element at a point, in order (under
    // the lock, like `axReads`).
    QList<std::int32_t> hitTests;
    // What the service says when it cannot read inside an application's
    // windows; empty: it can.
    QString innerElementsNote;

    // --- Accessibility switches and records.
    void setTrusted(bool trusted);
    bool trusted() const;
    // Requesting trust grants it when this is set.
    void setTrustGrantedOnRequest(bool grant) { grantOnRequest_ = grant; }
    int trustRequests = 0;
    // Writes and actions land in `axCalls` only while recording: a long run
    // would otherwise keep every one of them.
    void recordWrites(bool on) { recordWrites_ = on; }
    QList<AXCall> axCalls;
    // Attribute reads through the accessibility service, for benchmarks.
    std::uint64_t axReads = 0;
    // Reads of the window server's list through its service; under the lock
    // like `axReads`.
    std::uint64_t windowListReads = 0;
    int observerAttempts(std::int32_t pid) const { return attempts_.value(pid); }
    // Set under the lock (the window list sets time-outs off the main
    // thread); read it once background work is done.
    QHash<AXElement, double> messagingTimeouts;

    // --- Input. Taps see the event first, then hot keys, then monitors.
    void inject(InputEvent event);
    void injectMouse(EventType type, Point location, std::uint64_t flags = 0);
    void injectKey(int keyCode, bool down, std::uint64_t flags = 0, bool repeat = false);
    void injectScroll(Point location, double dx, double dy, int phase = EventPhase::none,
                      int momentumPhase = EventPhase::none, std::uint64_t flags = 0);
    // An event meant for this application's own windows: local monitors only.
    std::optional<InputEvent> injectToOwnWindows(InputEvent event);
    // The system switches a tap off and tells it so.
    void disableTap(const EventTap* tap, bool byTimeout);
    void setEventTapsAvailable(bool available) { tapsAvailable_ = available; }
    bool eventTapsAvailable() const { return tapsAvailable_; }
    Point mouseLocation() const { return mouse_; }
    std::uint32_t pressedButtons() const { return buttons_; }
    std::uint64_t modifierFlags() const { return flags_; }
    void warp(Point global);
    QList<Point> warps;  // global coordinates
    QList<InputEvent> postedEvents;
    // The pointer barriers the application set last; the session refuses
    // barriers while `pointerBarriersAvailable` is false. The sim's pointer
    // moves only by injected absolute locations, which barriers let through.
    QList<PointerBarrier> pointerBarriers;
    bool pointerBarriersAvailable = true;
    // Whether the desktop has a dock at the bottom of a monitor.
    bool bottomDock = true;
    Point toGlobal(Point screen) const;
    Point fromGlobal(Point global) const;

    // --- Hot keys.
    void setHotKeysAvailable(bool available) { hotKeysAvailable_ = available; }
    // Marks a combination as held by another application.
    void takeHotKey(std::uint32_t keyCode, std::uint32_t modifiers);
    HotKeyRegistration registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                      std::uint32_t modifiers);
    int unregisterHotKey(HotKeyRef ref);
    void setHotKeyHandler(HotKeys::Handler handler) { hotKeyHandler_ = std::move(handler); }
    // Ids of the registered keys, in registration order.
    QList<std::uint32_t> registeredHotKeys() const;

    // --- Pasteboard.
    struct PasteboardState {
        std::int64_t changeCount = 0;
        QMap<QString, QByteArray> representations;
        QList<QUrl> fileUrls;
        PasteboardAccess access = PasteboardAccess::AlwaysAllow;
        // The process that made the copy, where the system would tell it.
        std::optional<std::int32_t> owner;
        std::function<void()> changeHandler;
    } pasteboard;
    // Another application copies: one change, by `owner` when given.
    void copyFromOtherApp(const QMap<QString, QByteArray>& representations,
                          std::optional<std::int32_t> owner = std::nullopt);
    // Counts one change and tells the handler on a later turn.
    void pasteboardChanged();

    // --- Pictures.
    bool capturePermission = true;
    bool captureGrantedOnRequest = false;
    int captureRequests = 0;
    std::set<std::uint32_t> failingCaptures;  // window numbers
    // Every window picture asked for, in order (also refused ones).
    QList<std::uint32_t> windowCaptures;

    // --- Other applications' preferences and the login item.
    QHash<QString, QVariantMap> preferences;  // domain -> key -> value
    int preferenceSyncs = 0;
    LoginItemStatus loginItemStatus = LoginItemStatus::NotRegistered;
    bool loginItemFails = false;

  private:
    friend class SimAccessibility;
    friend class SimInput;
    friend class SimObserver;
    friend class SimEventTap;
    friend class SimScreenCapture;
    friend class SimWindowServer;
    friend class SimDesktops;
    struct Window;
    struct App;
    struct SpaceSet;
    struct Tap;
    struct Monitor;
    struct HotKey;
    struct Element;

    using Lock = std::lock_guard<std::recursive_mutex>;
    Window* findWindow(const AXElement& element) const;
    App* findApp(std::int32_t pid) const;
    std::int32_t freePid() const;
    void stack(Window* w);
    void unstack(Window* w);
    bool onScreen(const Window& w) const;
    bool windowNumberInUse(std::uint32_t number) const;
    SpaceSet* setFor(std::uint32_t display);
    const SpaceSet* setShowing(std::int64_t desktop) const;
    std::int64_t desktopAt(const Rect& axFrame) const;
    void screensChanged();
    void notifyAX(const AXElement& on, const AXElement& element, const QString& name);
    void postWorkspace(const QString& name, std::optional<std::int32_t> pid);
    void bringToFront(Window* w);
    void setFocus(App* app, Window* w);
    void removeWindow(Window* w, bool notify);
    void dispatchHotKey(const InputEvent& event);
    void dispatchMonitors(const InputEvent& event);
    bool runTaps(InputEvent& event);
    void updateInputState(const InputEvent& event);
    QVariantMap spaceEntry(const DesktopSetup& s) const;

    MainLoop& loop_;
    Centres centres_;
    // Guards the monitors, desktops, applications, windows and trust for
    // readers on other threads. Recursive: public calls nest.
    mutable std::recursive_mutex mutex_;
    QList<DisplayInfo> screens_;
    std::optional<std::uint32_t> mainDisplay_;
    std::uint32_t nextDisplay_ = 1;

    bool shared_ = false;
    std::vector<std::unique_ptr<SpaceSet>> spaceSets_;
    bool fnMain_ = true, fnManaged_ = true, fnSpaces_ = true;
    QVariant rawSpaces_;
    std::int64_t nextSpace_ = 1;

    std::map<std::int32_t, std::unique_ptr<App>> apps_;
    // Wider than a pid: one past the highest pid still fits.
    std::int64_t nextPid_ = 1000;
    std::int32_t ownPid_ = 99;
    std::optional<std::int32_t> frontmost_;
    QList<InstalledApp> installed_;

    // Windows by identity, by stacking stamp (back to front) and by number
    // (several windows may share one; in creation order).
    std::unordered_map<std::uint64_t, std::unique_ptr<Window>> windows_;
    std::map<std::uint64_t, Window*> stack_;
    std::map<std::uint32_t, std::vector<Window*>> byNumber_;
    // Scripted elements by the identity they were given.
    std::unordered_map<std::uint64_t, std::unique_ptr<Element>> elements_;
    std::uint64_t nextWindow_ = 1;
    std::uint64_t nextStamp_ = 1;
    std::uint32_t nextNumber_ = 100;

    bool trusted_ = true;
    bool grantOnRequest_ = false;
    bool recordWrites_ = false;
    QHash<std::int32_t, int> attempts_;
    // By the process they watch: a notification visits only its own.
    std::unordered_map<std::int32_t, std::vector<std::weak_ptr<SimObserver>>> observers_;

    // Lets handles that outlive the desktop (observers, taps) notice it is gone.
    std::shared_ptr<Desktop*> self_;

    bool tapsAvailable_ = true;
    std::vector<std::shared_ptr<Tap>> taps_;  // in the order events reach them
    std::vector<std::unique_ptr<Monitor>> monitors_;
    std::uint64_t nextToken_ = 1;
    Point mouse_;
    std::uint32_t buttons_ = 0;
    std::uint64_t flags_ = 0;

    bool hotKeysAvailable_ = true;
    std::set<std::pair<std::uint32_t, std::uint32_t>> takenKeys_;
    std::vector<std::unique_ptr<HotKey>> hotKeys_;
    HotKeys::Handler hotKeyHandler_;
    std::uint64_t nextHotKey_ = 1;
};

}  // namespace ordivo::sim
