/*
 * Builds the services the application runs on and publishes one Platform as the current one. The
 * RealPlatform constructor creates the loop, executor, paths and notification centres first, since
 * later services take references to them, then asks for X11 desktop services and fills gaps with
 * fallbacks. PlatformScope installs a platform in g_current and puts the previous one back on
 * destruction, so scopes nest. Qt's screen and quit signals reach the application centre through
 * relay_, and the destructor releases the backend's users before the backend.
 */
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/desktop_preferences.h"
#include "platform/hidden_windows.h"
#include "platform/qt_audio_output.h"
#include "platform/qt_main_loop.h"
#include "platform/qt_services.h"
#include "platform/session_notices.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_window_manager.h"

namespace ordivo {

namespace {
Platform* g_current = nullptr;
}

Platform::Platform() {
    static std::atomic<std::uint64_t> made{0};
    // The atomic counter gives each platform of the process its own number, starting at 1, even
    // when they are made on different threads.
    generation_ = ++made;
}

Platform& Platform::current() {
    // There is no object to return a reference to, so the process stops here; installed() lets a
    // caller ask first.
    if (!g_current) {
        std::fputs("ordivo: no platform context is installed\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Platform::installed() {
    return g_current != nullptr;
}

void Platform::makeDefaults() {
    // Dereferences paths_ and loop_, so both must be set before this is called.
    defaults_ = std::make_unique<Defaults>(
        paths_->configFolder() + QStringLiteral("/defaults.json"), *loop_);
}

void Platform::makeNotificationCenters() {
    workspaceCenter_ = std::make_unique<NotificationCenter>(*loop_);
    applicationCenter_ = std::make_unique<NotificationCenter>(*loop_);
    distributedCenter_ = std::make_unique<NotificationCenter>(*loop_);
}

NotificationCenter& Platform::notifications(NotificationCenterKind kind) const {
    switch (kind) {
        case NotificationCenterKind::Workspace:
            return *workspaceCenter_;
        case NotificationCenterKind::Application:
            return *applicationCenter_;
        case NotificationCenterKind::Distributed:
            // Leaves the switch so that the return below also covers a value outside the enum.
            break;
    }
    return *distributedCenter_;
}

PlatformScope::PlatformScope(Platform& platform) : platform_(platform), previous_(g_current) {
    g_current = &platform;
}

PlatformScope::~PlatformScope() {
    // Reinstalling the platform that was already current must not stop its executor, which the
    // outer scope still uses. The shutdown comes before g_current changes back, so
    // Platform::current() still gives this platform while it runs.
    if (&platform_ != previous_ && platform_.executor_) platform_.executor_->shutdown();
    g_current = previous_;
}

RealPlatform::RealPlatform(RealPlatformOptions options) {
    loop_ = std::make_unique<QtMainLoop>();
    executor_ = std::make_unique<ThreadPoolExecutor>();
    paths_ = std::make_unique<Paths>(Paths::fromEnvironment());
    tools_ = std::make_unique<Tools>(Tools::forThisSystem());
    makeDefaults();
    makeNotificationCenters();

    displays_ = std::make_unique<QtDisplays>();
    chooseDesktopServices(options);
    // The branch without X11 services sets none of these three, so they are still null here and
    // get their fallbacks.
    if (!hotKeys_) hotKeys_ = std::make_unique<UnavailableHotKeys>();
    if (!input_) input_ = std::make_unique<QtInput>();
    if (!desktopSwitching_) desktopSwitching_ = std::make_unique<UnavailableDesktopSwitching>();
    pasteboard_ = std::make_unique<ClipboardPasteboard>(x11::clipboardOwner(x11_));
    screenCapture_ = x11::makeScreenCapture(x11_, *loop_, *executor_, *displays_);
    if (!screenCapture_) screenCapture_ = std::make_unique<UnavailableScreenCapture>(*loop_);
    // An empty backend_ means that no X11 services were found; the reader then answers none
    // instead of asking X11.
    auto preferences = std::make_unique<DesktopPreferences>(
        *tools_, paths_->configHome(),
        backend_.isEmpty()
            ? DesktopPreferences::WindowManagerReader(
                  [] { return std::optional<WindowManagerIdentity>(); })
            : DesktopPreferences::WindowManagerReader(&x11::readWindowManagerIdentity),
        *loop_, *executor_);
    preferences->start();
    systemPreferences_ = std::move(preferences);
    // applicationFilePath() needs an application object, so without one the program path stays
    // empty.
    loginItem_ = std::make_unique<AutostartLoginItem>(
        paths_->configHome() + QStringLiteral("/autostart"),
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
    compositor_ = makeSystemCompositor();
    audio_ = std::make_unique<QtAudioOutput>();
    relaySystemSignals();
    // The lambda holds a plain pointer, so the Defaults object must stay alive for as long as
    // session_ may report a line.
    Defaults* defaults = defaults_.get();
    session_ = std::make_unique<SessionNotices>(
        *workspaceCenter_, *distributedCenter_,
        [defaults](const QString& line) { defaults->report(line); });
    session_->listenToSystemBus();
}

// aboutToQuit comes only when a running event loop ends, so a platform destroyed without one
// relies on the call here to give the windows back.
RealPlatform::~RealPlatform() {
    // Nothing shows again what this process hid once it is gone.
    x11::giveBackHiddenWindows(x11_);
    // The services hold the backend's connections: they go before it.
    ax_.reset();
    windowServer_.reset();
    desktops_.reset();
    apps_.reset();
    screenCapture_.reset();
    hotKeys_.reset();
    input_.reset();
    desktopSwitching_.reset();
    x11_.reset();
}

void RealPlatform::chooseDesktopServices(const RealPlatformOptions& options) {
    QString reason;
    std::optional<x11::Services> services = x11::makeServices(
        *loop_, *workspaceCenter_, options.x11Fence,
        paths_->appFolder() + QLatin1Char('/') + HiddenWindows::fileName(), &reason);
    if (services) {
        ax_ = std::move(services->ax);
        windowServer_ = std::move(services->windowServer);
        desktops_ = std::move(services->desktops);
        apps_ = std::move(services->apps);
        hotKeys_ = std::move(services->hotKeys);
        input_ = std::move(services->input);
        desktopSwitching_ = std::move(services->desktopSwitching);
        x11_ = std::move(services->backend);
        backend_ = QStringLiteral("x11");
        return;
    }
    unavailableReason_ = reason;
    ax_ = std::make_unique<UnavailableAccessibility>();
    windowServer_ = std::make_unique<UnavailableWindowServer>();
    desktops_ = std::make_unique<UnavailableDesktops>();
    // Unlike the three above, this one does real work: launching and signalling programs need no
    // window system.
    apps_ = std::make_unique<LinuxApplications>(*loop_);
}

void RealPlatform::relaySystemSignals() {
    // relay_ is the context object of every connection below, so destroying it disconnects them
    // all.
    relay_ = std::make_unique<QObject>();
    NotificationCenter* app = applicationCenter_.get();
    auto screensChanged = [app] { app->post(ApplicationNotification::didChangeScreenParameters); };
    // The cast gives null for a plain QCoreApplication, which has no screens to watch.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto watch = [this, screensChanged](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, relay_.get(), screensChanged);
            QObject::connect(screen, &QScreen::availableGeometryChanged, relay_.get(),
                             screensChanged);
        };
        for (QScreen* screen : QGuiApplication::screens()) watch(screen);
        // A screen added later needs its own geometry connections, and its arrival is itself a
        // change to announce.
        QObject::connect(gui, &QGuiApplication::screenAdded, relay_.get(),
                         [watch, screensChanged](QScreen* screen) {
                             watch(screen);
                             screensChanged();
                         });
        QObject::connect(gui, &QGuiApplication::screenRemoved, relay_.get(), screensChanged);
        QObject::connect(gui, &QGuiApplication::primaryScreenChanged, relay_.get(), screensChanged);
    }
    if (auto* core = QCoreApplication::instance()) {
        // Delivered at once: the loop does not turn again after this signal.
        // What the application does at its end comes first; then the windows
        // it hid are given back.
        const std::weak_ptr<void> backend = x11_;
        // The weak pointer keeps this connection from holding the backend alive after x11_ is
        // reset; lock() gives null once it is gone.
        QObject::connect(core, &QCoreApplication::aboutToQuit, relay_.get(), [app, backend] {
            app->post(Notification{ApplicationNotification::willTerminate, std::nullopt, {}}, true);
            x11::giveBackHiddenWindows(backend.lock());
        });
    }
}

}  // namespace ordivo
