/*
 * Keeps a simulated desktop in memory: running applications by pid, windows by uid, and a stacking
 * order keyed by a growing stamp, where the largest stamp is in front. Methods that take the mutex
 * call others that take it too, so the lock has to be re-entrant. A window sits in windows_,
 * byNumber_, stack_ and its application's own map at once; addWindow and removeWindow keep them in
 * step. Changes are announced as workspace notifications through centres_ or as accessibility ones
 * that notifyAX queues on the loop.
 */
#include <algorithm>
#include <limits>

#include "platform/sim/desktop_internal.h"

namespace ordivo::sim {

namespace {
// The pid serves as both owner and element id, so an application element's id can equal some
// window's uid; only the kind tells them apart.
AXElement appElement(std::int32_t pid) {
    return AXElement(AXElement::Kind::Application, pid, static_cast<std::uint32_t>(pid));
}
}  // namespace

// --- Applications

Desktop::App* Desktop::findApp(std::int32_t pid) const {
    // Takes no lock itself. The pointer holds until terminate erases the record or launch replaces
    // it under the same pid.
    auto it = apps_.find(pid);
    return it == apps_.end() ? nullptr : it->second.get();
}

// Hands out the live setup rather than a copy, and the lock ends on return. Edits made through the
// pointer send no notification, unlike setHidden.
AppSetup* Desktop::appSetup(std::int32_t pid) {
    const Lock lock(mutex_);
    App* app = findApp(pid);
    return app ? &app->setup : nullptr;
}

std::optional<RunningApplication> Desktop::application(std::int32_t pid) const {
    const Lock lock(mutex_);
    const App* app = findApp(pid);
    if (!app) return std::nullopt;
    RunningApplication r;
    r.pid = app->setup.pid;
    r.bundleIdentifier = app->setup.bundleIdentifier;
    r.localizedName = app->setup.name;
    r.activationPolicy = app->setup.policy;
    r.hidden = app->setup.hidden;
    r.bundleLocation = app->setup.bundleLocation;
    // Derived from the single frontmost_ pid, so at most one application reads as active; an empty
    // frontmost_ matches no pid.
    r.active = frontmost_ == pid;
    return r;
}

QList<RunningApplication> Desktop::runningApplications() const {
    const Lock lock(mutex_);
    QList<RunningApplication> out;
    // The result needs no check: the pid comes from apps_ and the lock is still held.
    for (const auto& [pid, app] : apps_) out.append(*application(pid));
    return out;
}

std::optional<std::int32_t> Desktop::frontmostPid() const {
    const Lock lock(mutex_);
    // Empty after the front application is hidden or terminated, because neither step picks a
    // successor.
    return frontmost_;
}

void Desktop::postWorkspace(const QString& name, std::optional<std::int32_t> pid) {
    Notification n{name, std::nullopt, {}};
    // The snapshot is taken now, so callers change the state first. A pid already gone from apps_
    // would give no application, which is why terminate builds its own notification.
    if (pid) n.application = application(*pid);
    centres_.workspace.post(n);
}

// Past the highest pid, the lowest free one from 1000 up.
std::int32_t Desktop::freePid() const {
    // nextPid_ is wider than a pid. After a launch with pid 2147483647 it holds 2147483648, fails
    // this test, and the search below takes over.
    if (nextPid_ <= std::numeric_limits<std::int32_t>::max()) return std::int32_t(nextPid_);
    std::int32_t pid = 1000;
    while (apps_.count(pid)) ++pid;
    return pid;
}

std::int32_t Desktop::launch(const AppSetup& setup) {
    const Lock lock(mutex_);
    auto app = std::make_unique<App>();
    app->setup = setup;
    // Pid 0 asks for a free number; any other value is used as given, even if it is already
    // running.
    if (app->setup.pid == 0) app->setup.pid = freePid();
    const std::int32_t pid = app->setup.pid;
    // Only ever moves up: with nextPid_ at 1000, launching pid 500 leaves it there and launching
    // 1000 makes it 1001. The 64-bit sum keeps the highest pid from overflowing.
    nextPid_ = std::max(nextPid_, std::int64_t(pid) + 1);
    // A process started again under a running pid keeps that pid's windows.
    if (App* old = findApp(pid)) app->windows = std::move(old->windows);
    // This destroys an old record under the same pid, so its windows had to be moved out first.
    // Its focus is not carried over.
    apps_[pid] = std::move(app);
    postWorkspace(WorkspaceNotification::didLaunchApplication, pid);
    return pid;
}

void Desktop::terminate(std::int32_t pid) {
    const Lock lock(mutex_);
    if (!findApp(pid) || pid == ownPid_) return;
    // Taken before anything is removed, because the final notification must still describe the
    // application, including whether it was active.
    std::optional<RunningApplication> info = application(pid);
    // A quitting application moves its focus nowhere.
    findApp(pid)->focused.reset();
    // windowsOf returns a separate list, so removeWindow may shrink the application's map during
    // the loop. Passing false means no AXUIElementDestroyed is sent for these windows.
    for (const AXElement& w : windowsOf(pid)) removeWindow(findWindow(w), false);
    // The record goes after its windows: windowsOf finds them through it, and without it they
    // would stay behind in windows_ and stack_.
    apps_.erase(pid);
    if (frontmost_ == pid) frontmost_.reset();
    info->terminated = true;
    centres_.workspace.post(Notification{WorkspaceNotification::didTerminateApplication, info, {}});
}

void Desktop::setHidden(std::int32_t pid, bool hidden) {
    const Lock lock(mutex_);
    App* app = findApp(pid);
    // An unchanged value sends nothing, so activate can ask for "not hidden" every time.
    if (!app || app->setup.hidden == hidden) return;
    app->setup.hidden = hidden;
    // Hiding leaves no front application until activate names one; unhiding does not restore the
    // old one.
    if (hidden && frontmost_ == pid) frontmost_.reset();
    postWorkspace(hidden ? WorkspaceNotification::didHideApplication
                         : WorkspaceNotification::didUnhideApplication,
                  pid);
}

void Desktop::activate(std::int32_t pid) {
    const Lock lock(mutex_);
    App* app = findApp(pid);
    if (!app) return;
    // Unhiding comes first, so its notification precedes the activation one.
    setHidden(pid, false);
    // Its windows come forward together, keeping their own order.
    std::vector<Window*> mine;
    // Copied because bringToFront erases and re-adds entries in this map. Going from the lowest
    // stamp up keeps the order: with nextStamp_ at 9, stamps 3 and 5 become 9 and 10.
    for (const auto& [stamp, w] : app->windows) mine.push_back(w);
    for (Window* w : mine) bringToFront(w);
    // An application already in front still has its windows raised; only the notification is
    // skipped.
    if (frontmost_ == pid) return;
    frontmost_ = pid;
    postWorkspace(WorkspaceNotification::didActivateApplication, pid);
}

void Desktop::install(const InstalledApp& app) {
    const Lock lock(mutex_);
    installed_.append(app);
}

std::optional<QString> Desktop::locationOf(const QString& bundleIdentifier) const {
    const Lock lock(mutex_);
    for (const InstalledApp& a : installed_) {
        // The earliest install wins if an identifier occurs twice. Running applications are not
        // searched, so one that was launched without being installed has no location here.
        if (a.app.bundleIdentifier == bundleIdentifier) return a.app.bundleLocation;
    }
    return std::nullopt;
}

QIcon Desktop::iconFor(const QString& path) const {
    const Lock lock(mutex_);
    for (const InstalledApp& a : installed_) {
        // The location must match exactly; an unknown path ends in a null icon.
        if (a.app.bundleLocation == path) return a.icon;
    }
    return QIcon();
}

std::optional<ProcessInfo> Desktop::process(std::int32_t pid) const {
    const Lock lock(mutex_);
    const App* app = findApp(pid);
    if (!app) return std::nullopt;
    return ProcessInfo{app->setup.parentPid, app->setup.commandLine};
}

void Desktop::open(const QString& location, bool activates,
                   Applications::OpenCompletion completion) {
    const Lock lock(mutex_);
    auto it = std::find_if(installed_.cbegin(), installed_.cend(),
                           [&](const InstalledApp& a) { return a.app.bundleLocation == location; });
    // An unknown location and a recipe marked as failing give the same error. This is tested
    // before the running applications, so such a recipe fails even while its application runs.
    if (it == installed_.cend() || it->failsToOpen) {
        const QString error =
            QStringLiteral("The application at %1 cannot be opened.").arg(location);
        loop_.post([completion, error] { completion(std::nullopt, error); });
        return;
    }
    // A running application at this location is reused instead of launched twice. Returning right
    // after the match also ends the walk over apps_.
    for (const auto& [pid, app] : apps_) {
        if (app->setup.bundleLocation != location) continue;
        if (activates) activate(pid);
        // Read after activate, so the completion sees the new active state.
        const RunningApplication running = *application(pid);
        loop_.post([completion, running] { completion(running, QString()); });
        return;
    }
    // Copied because the timers fire later, when installed_ may have grown and the iterator may be
    // stale.
    const InstalledApp recipe = *it;
    // The timers hold this shared cell instead of a bare pointer, and do nothing once it contains
    // null.
    std::shared_ptr<Desktop*> self = self_;
    loop_.after(recipe.launchDelay, [self, recipe, activates, completion] {
        Desktop* d = *self;
        if (!d) return;
        const std::int32_t pid = d->launch(recipe.app);
        if (activates) d->activate(pid);
        // Runs before the windows exist: with delays of 50 and 20, the completion comes at 50 and
        // the windows at 70.
        completion(d->application(pid), QString());
        d->loop_.after(recipe.windowDelay, [self, pid, windows = recipe.windows] {
            Desktop* d = *self;
            // The application may have been terminated during the second delay.
            if (!d || !d->findApp(pid)) return;
            for (const WindowSetup& w : windows) d->addWindow(pid, w);
        });
    });
}

// --- Windows

Desktop::Window* Desktop::findWindow(const AXElement& element) const {
    // Without the kind test, the application element for pid 5 would find the window with uid 5.
    if (element.kind() != AXElement::Kind::Window) return nullptr;
    auto it = windows_.find(element.id());
    return it == windows_.end() ? nullptr : it->second.get();
}

// Returns the live setup, so changes made through it bypass the notifications that setTitle,
// setMinimized and moveWindow send.
WindowSetup* Desktop::windowSetup(const AXElement& window) {
    const Lock lock(mutex_);
    Window* w = findWindow(window);
    return w ? &w->setup : nullptr;
}

void Desktop::notifyAX(const AXElement& on, const AXElement& element, const QString& name) {
    // Observers are grouped by the pid owning the watched element. What the callback receives can
    // be another element: for a new window, `on` is the application and `element` the window.
    const auto found = observers_.find(on.ownerPid());
    if (found == observers_.end()) return;
    std::vector<std::weak_ptr<SimObserver>>& observers = found->second;
    for (const std::weak_ptr<SimObserver>& weak : observers) {
        std::shared_ptr<SimObserver> o = weak.lock();
        if (!o || !o->wants(on, name)) continue;
        // A weak pointer keeps a queued notification from prolonging the observer's life.
        // Attachment is tested on delivery, so detaching in between silences it.
        loop_.post([weak, element, name] {
            std::shared_ptr<SimObserver> o = weak.lock();
            if (o && o->attached()) o->callback()(element, name);
        });
    }
    // Expired observers are dropped after the walk, so erasing cannot disturb it; only this pid's
    // list is cleaned.
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [](const auto& w) { return w.expired(); }),
                    observers.end());
    if (observers.empty()) observers_.erase(found);
}

void Desktop::stack(Window* w) {
    // The fresh stamp is the highest so far, which puts the window in front in both maps. unstack
    // later needs the same stamp to find both entries.
    w->stamp = nextStamp_++;
    stack_.emplace(w->stamp, w);
    if (App* app = findApp(w->pid)) app->windows.emplace(w->stamp, w);
}

void Desktop::unstack(Window* w) {
    stack_.erase(w->stamp);
    if (App* app = findApp(w->pid)) app->windows.erase(w->stamp);
}

AXElement Desktop::addWindow(std::int32_t pid, const WindowSetup& setup) {
    const Lock lock(mutex_);
    App* app = findApp(pid);
    // An unknown pid yields an empty element and creates nothing.
    if (!app) return AXElement();
    auto w = std::make_unique<Window>();
    w->uid = nextWindow_++;
    w->pid = pid;
    w->setup = setup;
    w->number = setup.number.value_or(nextNumber_);
    // Automatic numbers stay above every number given so far: with nextNumber_ at 7, a requested
    // 40 makes it 41, while a requested 3 leaves it at 7. Requested numbers may repeat, so
    // byNumber_ keeps a list.
    nextNumber_ = std::max(nextNumber_, w->number + 1);
    w->desktop = setup.desktop.value_or(desktopAt(setup.frame));
    Window* raw = w.get();
    windows_.emplace(raw->uid, std::move(w));
    byNumber_[raw->number].push_back(raw);
    stack(raw);
    const AXElement element = raw->element();
    // Sent on the application, since nobody can be watching the new window yet, and before any
    // focus change.
    notifyAX(appElement(pid), element, QStringLiteral("AXWindowCreated"));
    // The new window takes its application's focus without activating the application; a minimized
    // one leaves the focus alone.
    if (!setup.minimized) setFocus(app, raw);
    return element;
}

AXElement Desktop::addElement(const AXElement& parent, const ElementSetup& setup) {
    const Lock lock(mutex_);
    auto e = std::make_unique<Element>();
    if (const Window* w = findWindow(parent); w && parent.kind() == AXElement::Kind::Window) {
        e->window = parent;
    } else if (const auto it = elements_.find(parent.id()); it != elements_.end()) {
        // The window is inherited from the parent, so elements at any depth refer to the window
        // they hang under.
        e->window = it->second->window;
    } else {
        return AXElement();
    }
    // The count starts at 1 and gives unique ids only as long as nothing is erased from elements_;
    // removeWindow leaves the entries in place.
    const std::uint64_t id = scriptedElementBit | (elements_.size() + 1);
    e->self = AXElement(AXElement::Kind::Other, parent.ownerPid(), id);
    e->parent = parent;
    e->setup = setup;
    if (parent.kind() == AXElement::Kind::Other) elements_[parent.id()]->children.append(e->self);
    const AXElement self = e->self;
    elements_.emplace(id, std::move(e));
    return self;
}

void Desktop::removeWindow(Window* w, bool notify) {
    if (!w) return;
    const AXElement element = w->element();
    if (notify) notifyAX(element, element, QStringLiteral("AXUIElementDestroyed"));
    // Needs w->stamp, just as the number list needs w->number, so both steps come before
    // windows_.erase destroys the window. The uid is copied out for the same reason.
    unstack(w);
    std::vector<Window*>& sharing = byNumber_[w->number];
    sharing.erase(std::remove(sharing.begin(), sharing.end(), w), sharing.end());
    // An empty list must not stay, because windowNumberInUse looks only for the key.
    if (sharing.empty()) byNumber_.erase(w->number);
    App* app = findApp(w->pid);
    const std::uint64_t uid = w->uid;
    windows_.erase(uid);
    if (app && app->focused == uid) {
        app->focused.reset();
        // The closed window is already out of this list, which runs front to back. Focus goes to
        // the first window that is not minimized, or to none if all are.
        const QList<AXElement> rest = windowsOf(app->setup.pid);
        for (const AXElement& e : rest) {
            if (!findWindow(e)->setup.minimized) {
                setFocus(app, findWindow(e));
                break;
            }
        }
    }
}

void Desktop::closeWindow(const AXElement& window) {
    const Lock lock(mutex_);
    removeWindow(findWindow(window), true);
}

void Desktop::setTitle(const AXElement& window, const QString& title) {
    const Lock lock(mutex_);
    Window* w = findWindow(window);
    if (!w || w->setup.title == title) return;
    w->setup.title = title;
    notifyAX(window, window, QStringLiteral("AXTitleChanged"));
}

void Desktop::setMinimized(const AXElement& window, bool minimized) {
    const Lock lock(mutex_);
    Window* w = findWindow(window);
    if (!w || w->setup.minimized == minimized) return;
    // Stacking and focus do not change: a minimized window keeps its stamp and may still be the
    // focused one.
    w->setup.minimized = minimized;
    notifyAX(window, window,
             minimized ? QStringLiteral("AXWindowMiniaturized")
                       : QStringLiteral("AXWindowDeminiaturized"));
}

void Desktop::moveWindow(const AXElement& window, const Rect& frame) {
    const Lock lock(mutex_);
    Window* w = findWindow(window);
    if (!w) return;
    const Rect old = w->setup.frame;
    w->setup.frame = frame;
    // A new origin and a new size are reported separately, so one call can send both, or none for
    // an equal frame. The window's desktop is not worked out again; setWindowDesktop changes that.
    if (old.origin != frame.origin) notifyAX(window, window, QStringLiteral("AXMoved"));
    if (old.size != frame.size) notifyAX(window, window, QStringLiteral("AXResized"));
}

void Desktop::setWindowDesktop(const AXElement& window, std::int64_t desktop) {
    const Lock lock(mutex_);
    if (Window* w = findWindow(window)) w->desktop = desktop;
}

void Desktop::bringToFront(Window* w) {
    // Must come first: stack overwrites the stamp under which the old entries are filed.
    unstack(w);
    stack(w);
}

void Desktop::setFocus(App* app, Window* w) {
    if (app->focused == w->uid) return;
    app->focused = w->uid;
    // Carries the application element, not the window that gained focus.
    notifyAX(appElement(app->setup.pid), appElement(app->setup.pid),
             QStringLiteral("AXFocusedWindowChanged"));
}

void Desktop::raiseWindow(const AXElement& window) {
    const Lock lock(mutex_);
    Window* w = findWindow(window);
    if (!w) return;
    bringToFront(w);
    setFocus(findApp(w->pid), w);
}

void Desktop::focusWindow(const AXElement& window) {
    const Lock lock(mutex_);
    Window* w = findWindow(window);
    if (!w) return;
    // activate restacks all the application's windows in their own order, then raiseWindow lifts
    // this one. Windows 1, 2, 3 from front to back become 3, 1, 2 when 3 is focused.
    activate(w->pid);
    raiseWindow(window);
}

QList<AXElement> Desktop::windowsOf(std::int32_t pid) const {
    const Lock lock(mutex_);
    QList<AXElement> out;
    const App* app = findApp(pid);
    if (!app) return out;
    out.reserve(qsizetype(app->windows.size()));
    // Walking the stamps backwards gives front to back, which removeWindow relies on. Minimized
    // windows are included.
    for (auto it = app->windows.crbegin(); it != app->windows.crend(); ++it) {
        out.append(it->second->element());
    }
    return out;
}

QList<AXElement> Desktop::zOrder() const {
    const Lock lock(mutex_);
    QList<AXElement> out;
    out.reserve(qsizetype(stack_.size()));
    for (auto it = stack_.crbegin(); it != stack_.crend(); ++it) out.append(it->second->element());
    return out;
}

std::optional<AXElement> Desktop::focusedWindow(std::int32_t pid) const {
    const Lock lock(mutex_);
    const App* app = findApp(pid);
    if (!app || !app->focused) return std::nullopt;
    // at would throw for a missing uid; removeWindow clears the focus together with the window, so
    // the uid is present.
    return windows_.at(*app->focused)->element();
}

std::optional<std::uint32_t> Desktop::windowNumber(const AXElement& window) const {
    const Lock lock(mutex_);
    const Window* w = findWindow(window);
    if (!w) return std::nullopt;
    return w->number;
}

bool Desktop::isOnScreen(const AXElement& window) const {
    const Lock lock(mutex_);
    const Window* w = findWindow(window);
    return w && onScreen(*w);
}

bool Desktop::onScreen(const Window& window) const {
    const Window* w = &window;
    if (w->setup.minimized) return false;
    const App* app = findApp(w->pid);
    if (!app || app->setup.hidden) return false;
    // Desktop 0 belongs to no set in this check: such a window shows whichever desktop is current.
    if (w->desktop == 0) return true;
    const SpaceSet* set = setShowing(w->desktop);
    if (!set) return false;
    // A set tied to a display shows nothing while that display is missing from screens_.
    if (set->display) {
        const bool connected =
            std::any_of(screens_.cbegin(), screens_.cend(),
                        [&](const DisplayInfo& d) { return d.number == set->display; });
        if (!connected) return false;
    }
    return set->current == w->desktop;
}

bool Desktop::windowNumberInUse(std::uint32_t number) const {
    const Lock lock(mutex_);
    return byNumber_.count(number) != 0;
}

QList<WindowInfo> Desktop::windowList(bool onScreenOnly) const {
    const Lock lock(mutex_);
    QList<WindowInfo> out;
    out.reserve(qsizetype(stack_.size()));
    for (auto it = stack_.crbegin(); it != stack_.crend(); ++it) {
        const Window& w = *it->second;
        WindowInfo info;
        // Worked out in both modes, since the full list reports it too. The order follows the
        // stamps alone; the layer is reported but does not sort.
        info.onScreen = onScreen(w);
        if (onScreenOnly && !info.onScreen) continue;
        info.number = w.number;
        info.ownerPid = w.pid;
        if (const App* app = findApp(w.pid)) info.ownerName = app->setup.name;
        // Global and accessibility coordinates share their origin here: the
        // first screen is the main display.
        info.bounds = w.setup.frame;
        info.layer = w.setup.layer;
        info.alpha = w.setup.alpha;
        info.name = w.setup.title;
        out.append(info);
    }
    return out;
}

}  // namespace ordivo::sim
