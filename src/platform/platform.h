#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "platform/accessibility.h"
#include "platform/applications.h"
#include "platform/audio_output.h"
#include "platform/compositor.h"
#include "platform/defaults.h"
#include "platform/desktop_switching.h"
#include "platform/desktops.h"
#include "platform/displays.h"
#include "platform/executor.h"
#include "platform/hotkeys.h"
#include "platform/input.h"
#include "platform/login_item.h"
#include "platform/main_loop.h"
#include "platform/notifications.h"
#include "platform/pasteboard.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/screen_capture.h"
#include "platform/tools.h"
#include "platform/window_server.h"

namespace ordivo {

// The process-wide platform context: every service the system code reaches
// for the desktop it runs on. `main` installs the real one; each test installs
// a fresh simulated one. There is one current context at a time.
class Platform {
  public:
    virtual ~Platform() = default;

    // The installed context. Calling it with none installed is a programming
    // error and aborts.
    static Platform& current();
    static bool installed();
    // A number of its own for each context made in this process, so that
    // state kept for one context is not taken for another's.
    std::uint64_t generation() const { return generation_; }

    MainLoop& loop() const { return *loop_; }
    Executor& executor() const { return *executor_; }
    const Paths& paths() const { return *paths_; }
    Tools& tools() const { return *tools_; }
    Defaults& defaults() const { return *defaults_; }

    // The desktop services.
    Accessibility& ax() const { return *ax_; }
    WindowServer& windowServer() const { return *windowServer_; }
    Desktops& desktops() const { return *desktops_; }
    Displays& displays() const { return *displays_; }
    Applications& apps() const { return *apps_; }
    NotificationCenter& notifications(NotificationCenterKind kind) const;
    HotKeys& hotKeys() const { return *hotKeys_; }
    Input& input() const { return *input_; }
    Pasteboard& pasteboard() const { return *pasteboard_; }
    ScreenCapture& screenCapture() const { return *screenCapture_; }
    SystemPreferences& systemPreferences() const { return *systemPreferences_; }
    LoginItem& loginItem() const { return *loginItem_; }
    Compositor& compositor() const { return *compositor_; }
    DesktopSwitching& desktopSwitching() const { return *desktopSwitching_; }
    // The one sound output stream.
    AudioOutput& audio() const { return *audio_; }

  protected:
    Platform();
    // Implementations fill these in their constructors; Defaults needs the
    // loop and the paths, so it comes last.
    std::unique_ptr<MainLoop> loop_;
    // Declared after the loop so that it is destroyed before it: a job still
    // running then drops its completion instead of posting into a dead loop.
    std::unique_ptr<Executor> executor_;
    std::unique_ptr<Paths> paths_;
    std::unique_ptr<Tools> tools_;
    std::unique_ptr<Defaults> defaults_;

    std::unique_ptr<Accessibility> ax_;
    std::unique_ptr<WindowServer> windowServer_;
    std::unique_ptr<Desktops> desktops_;
    std::unique_ptr<Displays> displays_;
    std::unique_ptr<Applications> apps_;
    std::unique_ptr<NotificationCenter> workspaceCenter_;
    std::unique_ptr<NotificationCenter> applicationCenter_;
    std::unique_ptr<NotificationCenter> distributedCenter_;
    std::unique_ptr<HotKeys> hotKeys_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Pasteboard> pasteboard_;
    std::unique_ptr<ScreenCapture> screenCapture_;
    std::unique_ptr<SystemPreferences> systemPreferences_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<Compositor> compositor_;
    std::unique_ptr<DesktopSwitching> desktopSwitching_;
    std::unique_ptr<AudioOutput> audio_;

    void makeDefaults();
    // The three notification centres on the loop; needs `loop_`.
    void makeNotificationCenters();

    friend class PlatformScope;

  private:
    std::uint64_t generation_ = 0;
};

// Installs a context for its own lifetime and puts the previous one back.
// The context's background work, which reaches for the current context,
// ends with the scope: its executor is shut down first.
class PlatformScope {
  public:
    explicit PlatformScope(Platform& platform);
    ~PlatformScope();
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

  private:
    Platform& platform_;
    Platform* previous_;
};

// The platform of a real Linux session: Qt's event loop, a thread pool, the
// user's XDG folders and the programs installed here; displays, clipboard,
// URLs, icons and the login item through Qt and XDG; sleep, wake and
// power-off notices from the login manager on the system bus. The services
// without a desktop backend yet (accessibility, window list, desktops, hot
// keys, event taps, capture) answer that they cannot. Needs a
// QGuiApplication for the displays and the clipboard.
//
// On an X11 session (Qt on xcb) beside an EWMH window manager the window,
// desktop, application and capture services come from the X11 backend
// (src/platform/x11/); without a window manager yet they are still the X11
// ones, untrusted until one appears. On a Wayland session or without a
// display they stay unavailable and `desktopUnavailableReason` says why.
struct RealPlatformOptions {
    // False skips the window manager's frame-extents fence and waits for the
    // configure notifications instead (the path for managers that never
    // answer the fence).
    bool x11Fence = true;
};

class SessionNotices;

class RealPlatform final : public Platform {
  public:
    explicit RealPlatform(RealPlatformOptions options = {});
    ~RealPlatform() override;

    // "x11" while the X11 desktop services are in use; empty otherwise.
    QString desktopBackend() const { return backend_; }
    // Why the desktop services are unavailable (a Spanish sentence for the
    // log); empty when a backend is in use.
    QString desktopUnavailableReason() const { return unavailableReason_; }

  private:
    void relaySystemSignals();
    void chooseDesktopServices(const RealPlatformOptions& options);
    // Owns the connections that turn Qt's screen and quit signals into
    // notifications.
    std::unique_ptr<QObject> relay_;
    // Sleep, wake and power-off from the login manager.
    std::unique_ptr<SessionNotices> session_;
    // The X11 backend's shared state when it is in use (opaque here so that
    // no X11 header leaks out of the platform layer).
    std::shared_ptr<void> x11_;
    QString backend_;
    QString unavailableReason_;
};

// Sets the window-manager hints of one of our own top-level windows (a
// floating panel) by its native window id: kept above other applications'
// windows when `above`, shown on every desktop when `allDesktops`, left out
// of task lists and pagers when `skipTaskbar`, never the target of the
// pointer (nor its window manager's frame) when `clickThrough`. A no-op
// where no window system backend handles it.
struct PanelWindowHints {
    bool above = true;
    bool allDesktops = true;
    bool skipTaskbar = true;
    bool clickThrough = false;
    // Among our panels, a higher level is kept above a lower one.
    int level = 0;
};
void applyPanelWindowHints(quintptr nativeWindowId, const PanelWindowHints& hints);
// Raises one of our own shown panels above the windows of its layer, also
// where the window manager keeps an application from raising its own
// windows over the focused one (it asks as a pager would), and our panels
// of a higher level above it again.
void raisePanelWindow(quintptr nativeWindowId);
// Gives one of our own panels the keyboard (once it is shown), also where
// the window manager would refuse it to an application that does not have
// the focus, and remembers the window that had it.
void focusPanelWindow(quintptr nativeWindowId);
// Gives the keyboard back to the window that had it before the panel took
// it, unless another window has been chosen since.
void returnPanelWindowFocus(quintptr nativeWindowId);
// Lets only `area` of one of our own panels (in the window's own
// coordinates) take the pointer, and the window manager's frame around it
// too: clicks elsewhere in the window reach the windows below. A null area
// gives the whole window back. A no-op where no window system backend
// handles it.
void setPanelInputArea(quintptr nativeWindowId, const QRect& area);

// Makes one of our own panels a dock that reserves the top edge of the screen
// down to `bottom`, between `left` and `right` (root coordinates, y down):
// the window manager keeps other windows, maximised ones too, clear of that
// band and leaves it out of the work area. Call it before the first show (the
// manager reads the window type when it maps the window); the band may change
// later. A no-op where no window system backend handles it.
void reserveTopEdgeForPanel(quintptr nativeWindowId, int bottom, int left, int right);
// Asks the compositing manager to blur what lies behind one of our panels.
void requestBlurBehindPanel(quintptr nativeWindowId);
// Whether the compositing manager says it blurs behind the windows that ask
// (above); false where it does not say, even if it blurs.
bool desktopBlursBehindPanels();
// The corner radius of other applications' window frames as the window
// system draws them; none where it is not known.
std::optional<double> windowFrameCornerRadius();

}  // namespace ordivo
