// Starting the engine and keeping it informed: observers per application,
// window notifications, workspace and power-off announcements, the
// put-back rule and focus changes.
#include <QStringList>

#include "engine/terminal.h"
#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

namespace {

// Turns notifications from applications, the workspace and the mouse into calls on the engine.
// start observes the running applications, subscribes to the rest and then fills the slots; from
// there observe registers each launched application and handle sorts what its observer reports.
// ChangeBatch and changed work as a pair: inside a batch, changes are only noted, and the
// outermost batch places the claimed windows and then reports once. Applications may be slow to
// answer or to open windows, so registration and claiming are repeated on timers.
bool registered(int result) {
    return result == AXError::success || result == AXError::notificationAlreadyRegistered;
}

const QString kWindowCreated = QStringLiteral("AXWindowCreated");
const QString kFocusedWindowChanged = QStringLiteral("AXFocusedWindowChanged");
// Moves the engine made itself are reported within this time of its set.
constexpr double kOwnMoveWindow = 0.8;

}  // namespace

// Batches nest by count, so a method may open its own without knowing whether a caller already has
// one.
WindowManager::ChangeBatch::ChangeBatch(WindowManager& engine) : engine_(engine) {
    ++engine_.batches_;
}

WindowManager::ChangeBatch::~ChangeBatch() {
    if (--engine_.batches_ > 0) return;
    // Placing comes before the report, so onChange runs with the claimed windows already arranged.
    engine_.placeClaimed();
    if (!engine_.changeHeld_) return;
    // Cleared before the call, so that a batch opened within onChange does not report the same
    // change again.
    engine_.changeHeld_ = false;
    engine_.onChange();
}

// Several calls inside a batch end in a single onChange when it closes.
void WindowManager::changed() {
    if (batches_ > 0) {
        changeHeld_ = true;
        return;
    }
    onChange();
}

void WindowManager::start() {
    // Without the permission nothing is observed, subscribed or scheduled.
    if (!ax().isTrusted()) {
        Log::info(QStringLiteral("start: SIN permiso de Accesibilidad, el motor no arranca"));
        return;
    }
    {
        // What the start claims and adopts is shown once, placed.
        const ChangeBatch batch(*this);
        for (const RunningApplication& app : Platform::current().apps().running()) {
            if (app.isRegular()) observe(app, 0);
        }
        subscribe();
        mouseMonitor_ = Platform::current().input().addGlobalMonitor(
            eventMask(
                {EventType::LeftMouseDown, EventType::LeftMouseUp, EventType::LeftMouseDragged}),
            [this](const InputEvent& event) { mouse(event); });

        // Claims run before the strips adopt, the same order as in handle, so a window goes to the
        // entry waiting for it first.
        reconcile();
        claimPendingFromRunningApps();
        adoptAllStrips();
        layoutAll();
        // Placed before the start line, as one pass of this turn.
        arrange();
    }
    // Later sweeps catch windows that open late. Repeating them does no harm, since claimIfPending
    // passes over a window that already has a slot.
    for (double delay : {5.0, 15.0, 30.0, 60.0}) {
        later(delay, [this] { claimPendingFromRunningApps(); });
    }
    int placed = 0;
    for (const QList<Entry>& stack : std::as_const(stacks)) placed += int(liveWins(stack).size());
    Log::info(QStringLiteral("start: vigilando %1 apps, %2 casillas, %3 ventanas colocadas")
                  .arg(observers.size())
                  .arg(stacks.size())
                  .arg(placed));
}

void WindowManager::subscribe() {
    Platform& platform = Platform::current();
    auto add = [&](NotificationCenterKind kind, const QString& name,
                   NotificationCenter::Observer observer) {
        // The kind is stored beside the token because the token belongs to that one notification
        // centre.
        subscriptions_.append(
            {kind, platform.notifications(kind).addObserver(name, std::move(observer))});
    };
    using K = NotificationCenterKind;
    add(K::Workspace, WorkspaceNotification::didLaunchApplication, [this](const Notification& n) {
        if (!n.application) return;
        // Copied because the timers below run after the notification is gone.
        const RunningApplication app = *n.application;
        observe(app, 0);
        for (double delay : {1.0, 3.0, 8.0}) {
            later(delay, [this, app] { claimPending(app); });
        }
    });
    for (const QString& name :
         {WorkspaceNotification::didHideApplication, WorkspaceNotification::didUnhideApplication}) {
        add(K::Workspace, name, [this](const Notification&) { changed(); });
    }
    add(K::Workspace, WorkspaceNotification::didTerminateApplication,
        [this](const Notification& n) {
            if (!n.application) return;
            const QString bundle = n.application->bundleIdentifier;
            // A later process with the same id must not inherit the verdict.
            Terminal::forget(n.application->pid);
            appTerminated(n.application->pid,
                          bundle.isEmpty() ? std::nullopt : std::optional<QString>(bundle));
        });
    // Set while applications are about to quit because the session ends, as opposed to being
    // closed one by one.
    add(K::Workspace, WorkspaceNotification::willPowerOff,
        [this](const Notification&) { poweringOff = true; });
    for (const char* name : {"com.apple.restartInitiated", "com.apple.shutdownInitiated",
                             "com.apple.logoutInitiated"}) {
        add(K::Distributed, QLatin1String(name), [this](const Notification& n) {
            poweringOff = true;
            Log::info(n.name + QStringLiteral(": las casillas siguen esperando sus apps"));
        });
    }
    // The only announcement here that takes poweringOff back.
    add(K::Distributed, QStringLiteral("com.apple.logoutCancelled"), [this](const Notification&) {
        poweringOff = false;
        Log::info(QStringLiteral("reinicio cancelado"));
    });
    add(K::Application, ApplicationNotification::willTerminate, [this](const Notification&) {
        // The loop will not turn again: write now.
        for (const QUuid& slot : stacks.keys()) syncApps(slot);
        writeBack();
        state.flushSave();
    });
}

void WindowManager::observe(const RunningApplication& app, int attempt) {
    const std::int32_t pid = app.pid;
    // Retries and sweeps may arrive for an application that is already observed; a second observer
    // would report everything twice.
    if (observers.contains(pid) || app.terminated) return;
    if (!Platform::current().apps().byPid(pid)) return;  // it has terminated since
    const QString bundle =
        app.bundleIdentifier.isEmpty() ? QStringLiteral("?") : app.bundleIdentifier;
    AXResult<std::shared_ptr<AXObserver>> created = ax().createObserver(
        pid, [this](const AXElement& element, const QString& name) { handle(name, element); });
    if (!created.succeeded() || !*created.value) {
        Log::info(QStringLiteral("observe %1: AXObserverCreate falló (%2)")
                      .arg(bundle)
                      .arg(created.code));
        return;
    }
    std::shared_ptr<AXObserver> observer = *created.value;
    const AXElement appElement = ax().application(pid);
    const int first = observer->addNotification(appElement, kWindowCreated);
    const int second = observer->addNotification(appElement, kFocusedWindowChanged);
    // Both notifications are needed: one brings new windows, the other keeps the active tab in
    // step with the focus.
    if (registered(first) && registered(second)) {
        if (attempt > 0) {
            Log::info(
                QStringLiteral("observe %1: suscrita al intento %2").arg(bundle).arg(attempt + 1));
        }
    } else if (attempt > 149) {
        Log::info(QStringLiteral("observe %1: suscripción de app falló (%2, %3)")
                      .arg(bundle)
                      .arg(first)
                      .arg(second));
    } else {
        if (attempt == 0) {
            Log::info(QStringLiteral("observe %1: todavía no responde (%2, %3), reintento")
                          .arg(bundle)
                          .arg(first)
                          .arg(second));
        }
        // Attempts 0 to 29 wait 1 second each and attempts 30 to 149 wait 5, so an application has
        // 30 + 600 = 630 seconds to respond.
        later(attempt < 30 ? 1.0 : 5.0, [this, app, attempt] { observe(app, attempt + 1); });
        return;
    }
    // Stored only now, because an entry here makes observe return early and would stop the
    // retries.
    observers.insert(pid, observer);
    {
        // The application's windows are placed together.
        const ChangeBatch batch(*this);
        for (const AXElement& window : AX::windows(pid)) {
            watchWindow(window, *observer);
            claimIfPending(makeWin(window, pid));
        }
    }
    // An accessibility observer delivers nothing until it is attached to a run loop.
    observer->attachToMainLoop();
}

// May be called again for the same window: a notification that is already registered counts as
// success.
void WindowManager::watchWindow(const AXElement& window, AXObserver& observer) {
    QStringList failed;
    for (const char* name : {"AXMoved", "AXResized", "AXUIElementDestroyed", "AXTitleChanged",
                             "AXWindowMiniaturized", "AXWindowDeminiaturized"}) {
        const int result = observer.addNotification(window, QLatin1String(name));
        if (!registered(result)) {
            failed.append(QStringLiteral("\"%1=%2\"").arg(QLatin1String(name)).arg(result));
        }
    }
    // Logged once per window: a watch that failed is not retried, but sweeps
    // offer the window again.
    if (failed.isEmpty() || watchFailed_.contains(window.hash())) return;
    watchFailed_.insert(window.hash());
    Log::info(QStringLiteral("watchWindow %1: falló [%2]")
                  .arg(titleOf(window), failed.join(QStringLiteral(", "))));
}

// A missing pid is asked of the element and becomes 0 when it cannot be read. The bundle stays
// empty when the process is no longer running.
WindowManager::Win WindowManager::makeWin(const AXElement& element,
                                          std::optional<std::int32_t> pid) const {
    Win win;
    win.el = element;
    win.pid = pid ? *pid : ax().pid(element).value_or(0);
    if (const auto app = Platform::current().apps().byPid(win.pid))
        win.bundle = app->bundleIdentifier;
    win.id = ax().windowNumber(element);
    return win;
}

void WindowManager::handle(const QString& name, const AXElement& element) {
    const Win win = makeWin(element);
    if (name == kWindowCreated) {
        if (!AX::isStandardWindow(element)) {
            // Some windows become standard only once they finish opening.
            later(0.6, [this, element] {
                const auto subrole = AX::attribute<QString>(element, QStringLiteral("AXSubrole"));
                const auto minimized = AX::attribute<bool>(element, QStringLiteral("AXMinimized"));
                // An attribute that cannot be read compares unequal here, so a window that closed
                // in the meantime is ignored.
                if (subrole == QLatin1String("AXStandardWindow") && minimized == false) {
                    handle(kWindowCreated, element);
                }
            });
            return;
        }
        if (const auto it = observers.constFind(win.pid); it != observers.cend()) {
            watchWindow(element, **it);
        }
        claimIfPending(win);
        // Only a window that no entry claimed is offered to the strip under its centre.
        if (!slotOf(win)) {
            if (const std::optional<Rect> frame = AX::frame(element)) {
                const Point centre{frame->midX(), frame->midY()};
                if (const std::optional<QUuid> strip = stripSlot(centre)) {
                    insertInStrip(win, *strip, std::nullopt);
                }
            }
        }
    } else if (name == QLatin1String("AXMoved") || name == QLatin1String("AXResized")) {
        // Whoever moved it, the next pass reads its frame again.
        lastTaken.remove(element.hash());
        windowMoved(win);
    } else if (name == QLatin1String("AXUIElementDestroyed")) {
        windowDestroyed(element, win.pid);
    } else if (name == kFocusedWindowChanged) {
        // The pending pass and its raises go first: a raise moves the focus,
        // and the focus is read as they leave it.
        arrange();
        // This notification is registered on the application, so the element is the application
        // and the window has to be asked for.
        const auto window = AX::attribute<AXElement>(element, QStringLiteral("AXFocusedWindow"));
        if (window) focusChanged(makeWin(*window, win.pid));
    } else if (name == QLatin1String("AXTitleChanged") ||
               name == QLatin1String("AXWindowMiniaturized") ||
               name == QLatin1String("AXWindowDeminiaturized")) {
        if (const std::optional<QUuid> slot = slotOf(win)) onWindowChange(*slot);
        changed();
    }
    // Reached after each handled notification, so the border follows moves, closings and changes
    // of focus.
    state.focusBorder().refresh();
}

// Puts a strayed window back into its slot, but only when the move was neither the engine's nor
// the user's. Moves within 0.8 seconds of a forced placement are the engine's own, and a pressed
// button or a recorded mouseDownWin means a drag that drop will settle. Free windows stay where
// they are.
void WindowManager::windowMoved(const Win& win) {
    const auto forced = lastForced.constFind(win.el.hash());
    if (forced != lastForced.cend() && now() - *forced < kOwnMoveWindow) return;
    if (Platform::current().input().pressedMouseButtons() != 0) return;
    if (mouseDownWin) return;
    if (state.mode() != AppState::Mode::off) return;
    if (const std::optional<QUuid> slot = slotOf(win)) layout(*slot, true);
}

void WindowManager::focusChanged(const Win& win) {
    const std::optional<QUuid> slot = slotOf(win);
    if (!slot) return;
    const int index = indexOf(stacks.at(*slot), win);
    if (index < 0) return;
    // Focus returning to the tab that is already active changes nothing, so no layout or report
    // follows.
    if (active.value(*slot, -1) == index && active.contains(*slot)) return;
    active.insert(*slot, index);
    const std::optional<Located> located = locate(*slot);
    // In a strip the layout depends on the active window; in other modes the focused window is
    // already in front.
    if (located && located->slot.mode == SlotMode::strip) layout(*slot, true);
    changed();
}

}  // namespace ordivo
