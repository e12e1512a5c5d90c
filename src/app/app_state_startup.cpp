// Start-up of the application state and the observers it installs: screens
// waking and changing, the active desktop, user defaults, the permission.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include "agents/ordivo_mcp.h"
#include "agents/pointer_controller.h"
#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/hotkey.h"
#include "app/log.h"
#include "app/model/workspace_store.h"
#include "captures/captures.h"
#include "clipboard/clip_deck_controller.h"
#include "clipboard/clip_history.h"
#include "companions/companion_controller.h"
#include "engine/dock_lock.h"
#include "engine/window_manager.h"
#include "finding/drawer_controller.h"
#include "menu/dev_snapshot.h"
#include "menu/key_sounds.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Names as the log prints lists: ["A", "B"].
QString printedList(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items) quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Entering a workspace shows its windows: the running applications it
// expects that are hidden (by an earlier run, whose own record of what it
// hid went with it) are shown even when start-up opens nothing.
void showHiddenAppsAtStart(const AppState& state, const Workspace& workspace) {
    // Only layouts that can be shown now count, so applications used solely on an absent display
    // stay hidden.
    const QSet<QString> apps = workspace.apps(state.liveLayoutKeys(workspace));
    Accessibility& ax = Platform::current().ax();
    for (const RunningApplication& app : Platform::current().apps().running()) {
        if (!app.hidden || !apps.contains(app.bundleIdentifier)) continue;
        // Excluded applications stay hidden, with the exception of Ghostty, which terminal
        // companions use. openApps makes the same exception.
        if (state.excludedApps().contains(app.bundleIdentifier) &&
            app.bundleIdentifier != kGhosttyBundleID) {
            continue;
        }
        ax.setAttribute(ax.application(app.pid), QStringLiteral("AXHidden"), false);
    }
}

QString screenNames(const QList<Screen>& screens) {
    QStringList names;
    for (const Screen& s : screens) names.append(s.name);
    return printedList(names);
}

QStringList layoutKeys(const QList<Screen>& screens) {
    QStringList keys;
    for (const Screen& s : screens) keys.append(s.layoutKey());
    return keys;
}

// A wake this recent makes the displays settle longer.
constexpr double kRecentWake = 20.0;
// Waits in seconds, chosen by screensChangedSettle.
constexpr double kSettleAfterWake = 5.0;
constexpr double kSettle = 2.0;

}  // namespace

StartupOptions StartupOptions::fromProcess() {
    StartupOptions options;
    // Only the presence of the variable counts: set to an empty value, it still turns snapshot
    // mode on.
    options.snapshot = qEnvironmentVariableIsSet("ORDIVO_SNAPSHOT");
    return options;
}

// Brings the application up in order: screens and library, engine hooks, observers, controllers,
// and then whatever needs the accessibility permission. In snapshot mode it stops once the screens
// are known, so no monitors, observers or timers are installed here.
void AppState::start(const StartupOptions& options) {
    Platform& platform = Platform::current();
    DevSnapshot::scheduleIfRequested();
    if (options.snapshot) {
        refreshScreens();
        return;
    }

    Captures::shared();
    Hotkey::registerKeys();
    // The ring watches every drag of the left button for files; never removed.
    QPointer<AppState> self(this);
    convertMonitor_ = platform.input().addGlobalMonitor(
        eventMask({EventType::LeftMouseDown, EventType::LeftMouseDragged}),
        [self](const InputEvent& event) {
            if (self) self->convertRing().mouse(event);
        });
    updater_.start();
    refreshScreens();
    // Creates the library file only when there is none; an existing file is not overwritten at
    // this point.
    if (!QFileInfo::exists(WorkspaceStore::filePath())) WorkspaceStore::save(library_);

    // The hooks are set before windows().start() below, so changes made while the engine starts
    // already reach the tab bars and strips. fillSlot also calls onChange itself after taking a
    // window out.
    windows().onChange = [self] {
        if (!self) return;
        self->tabBars().engineChanged();
        self->strips().refresh();
    };
    windows().onWindowChange = [self](const QUuid& slot) {
        if (self) self->tabBars().refreshLater(slot);
    };
    // Observers are installed after refreshScreens has filled screens_, so the first desktop
    // change has earlier layout keys to compare with.
    observe();

    platform.defaults().setReporter([](const QString& line) { Log::info(line); });
    Log::info(QStringLiteral("Ordivo %1 arranca · permiso=%2 · monitores=%3")
                  .arg(QStringLiteral(ORDIVO_VERSION),
                       axTrusted_ ? QStringLiteral("true") : QStringLiteral("false"),
                       screenNames(screens_)));

    companions().refresh();
    focusBorder().refresh();
    keySounds().refresh();
    InstantSpaces::refresh();
    OrdivoMCP::shared().refresh();
    catalog().refresh();
    drawer().start();
    clipDeck().start();
    clipHistory().refresh();

    // Without the permission these three wait for permissionTick, which starts them once it is
    // granted.
    if (axTrusted_) {
        windows().start();
        dockLock().refresh(screens_);
        pointer().start();
    }
    // Posted so that it runs from the loop, after start has returned.
    platform.loop().post([] { Onboarding::showIfNeeded(); });

    Defaults& defaults = platform.defaults();
    // The flag works for one launch only: it is read, then removed. A relaunch after an update
    // does not open the applications, and the next ordinary launch follows openAppsAtLaunch again.
    const bool relaunched = defaults.get(Keys::relaunchingForUpdate);
    defaults.remove(Keys::relaunchingForUpdate.key());
    if (!relaunched && defaults.get(Keys::openAppsAtLaunch)) {
        const Workspace active = library_.active();
        Log::info(QStringLiteral("arranque: abro las apps de ") + active.name);
        openApps(active);
        // Terminals are placed by the engine, which runs only with the permission. The delay
        // leaves time for existing windows to reach their slots, since openMissingTerminals skips
        // a slot that already holds one.
        if (axTrusted_) {
            platform.loop().after(4.0, [self] {
                if (self) self->openMissingTerminals();
            });
        }
    } else {
        showHiddenAppsAtStart(*this, library_.active());
    }

    // Checks once a second until the permission is there. If it was already granted at start-up,
    // the first tick merely cancels the timer.
    permissionTimer_ = platform.loop().every(1.0, [self] {
        if (self) self->permissionTick();
    });
}

// Registers the system observers and records the current gap and dock screen, so that
// settingsChanged can later tell real changes from unrelated ones.
void AppState::observe() {
    Platform& platform = Platform::current();
    QPointer<AppState> self(this);
    auto add = [&](NotificationCenterKind kind, const QString& name,
                   std::function<void(AppState&)> body) {
        // self and body are captured by value because the observer outlives this call. The
        // QPointer turns the callback into a no-op once the state has been destroyed.
        const NotificationCenter::Token token =
            platform.notifications(kind).addObserver(name, [self, body](const Notification&) {
                if (self) body(*self);
            });
        observers_.append({kind, token});
    };
    // Only the time is noted here. screensChangedSettle uses it to choose how long to wait.
    add(NotificationCenterKind::Workspace, WorkspaceNotification::screensDidWake,
        [](AppState& s) { s.wokeAt_ = Platform::current().loop().now(); });
    add(NotificationCenterKind::Application, ApplicationNotification::didChangeScreenParameters,
        [](AppState& s) { s.screensChangedSettle(); });
    add(NotificationCenterKind::Workspace, WorkspaceNotification::activeSpaceDidChange,
        [](AppState& s) { s.desktopChanged(); });

    // Both values are read before the signal is connected, so the first change is compared with
    // real settings.
    lastGap_ = gap();
    lastDockScreen_ = platform.defaults().get(Keys::dockScreen);
    connect(&platform.defaults(), &Defaults::changed, this, &AppState::settingsChanged);
}

void AppState::permissionTick() {
    // Not granted yet: the timer stays active and asks again in a second.
    if (!Platform::current().ax().isTrusted()) return;
    permissionTimer_.cancel();
    // start has already launched the engine in this case, and starting it again is avoided.
    if (axTrusted_) return;
    setAxTrusted(true);
    Log::info(QStringLiteral("permiso concedido"));
    windows().start();
    dockLock().refresh(screens_);
    // start refreshed this without the permission, so it is refreshed again now.
    InstantSpaces::refresh();
    pointer().start();
}

// Waits for a burst of screen changes to end before acting, since every notification restarts the
// wait. With a wake at 100 s, a change at 110 s plans settle for 115 s, and another at 113 s moves
// it to 118 s. A change at 125 s is past the 20 s limit and waits only 2 s.
void AppState::screensChangedSettle() {
    MainLoop& loop = Platform::current().loop();
    screensSettle_.cancel();
    const double sinceWake = loop.now() - wokeAt_;
    QPointer<AppState> self(this);
    screensSettle_ = loop.after(sinceWake < kRecentWake ? kSettleAfterWake : kSettle, [self] {
        if (self) self->settle();
    });
}

// Runs once the displays are quiet. Screens are read again first, because the dock lock, the
// engine and the overlays all work from them. Unlike desktopChanged it does not compare keys, so
// the windows are laid out even if the same screens came back.
void AppState::settle() {
    refreshScreens();
    Log::info(QStringLiteral("monitores asentados: ") + screenNames(screens_));
    dockLock().refresh(screens_);
    windows().layoutAll();
    overlays().update();
    tabBars().refresh();
    companions().refresh();
}

// Follows a change of the active desktop. The layout keys before and after refreshScreens are
// compared, and if they match nothing is redone.
void AppState::desktopChanged() {
    const QStringList before = layoutKeys(screens_);
    refreshScreens();
    if (layoutKeys(screens_) == before) return;

    QStringList shown;
    for (const Screen& s : screens_) {
        // The first eight characters of the space are enough to tell desktops apart in the log; a
        // screen without one prints a question mark.
        shown.append(s.name + QLatin1Char('=') +
                     (s.space ? s.space->left(8) : QStringLiteral("?")));
    }
    Log::info(QStringLiteral("escritorio: ") + printedList(shown));
    // The engine first adopts the layouts of the new desktop, then claims windows for them, and
    // only then lays out what is visible.
    windows().reconcile();
    windows().claimPendingFromRunningApps();
    windows().layoutVisible();
    setSelectedSlots({});
    tabBars().refresh();
    companions().refresh();
    strips().refresh();
    overlays().update();
}

// Is not told which setting changed, so it refreshes the cheap parts every time and guards the
// costly ones by comparing with the last value seen.
void AppState::settingsChanged() {
    Defaults& defaults = Platform::current().defaults();
    focusBorder().refresh();
    keySounds().refresh();
    InstantSpaces::refresh();
    clipHistory().refresh();
    OrdivoMCP::shared().refresh();
    Hotkey::setSwitcher(defaults.get(Keys::altTab));

    const QString dockScreen = defaults.get(Keys::dockScreen);
    if (dockScreen != lastDockScreen_) {
        lastDockScreen_ = dockScreen;
        dockLock().refresh(screens_);
    }
    const double currentGap = gap();
    // Laying out every window is worth doing only when the gap itself differs. Changing another
    // setting leaves currentGap equal to lastGap_ and moves no window.
    if (currentGap != lastGap_) {
        lastGap_ = currentGap;
        // A step of the gap may be smaller than the engine's tolerance.
        windows().layoutAllExactly();
        overlays().update();
        tabBars().refresh();
        companions().refresh();
    }
}

}  // namespace ordivo
