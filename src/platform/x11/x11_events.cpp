// The event connection: what other clients and the window manager do,
// turned into observer notifications and workspace notifications.
#include <sys/syscall.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSocketNotifier>

#include "platform/x11/x11_internal.h"

namespace ordivo::x11 {

namespace {

const QString kCreated = QStringLiteral("AXWindowCreated");
const QString kFocused = QStringLiteral("AXFocusedWindowChanged");
const QString kDestroyed = QStringLiteral("AXUIElementDestroyed");

}  // namespace

AXElement applicationElement(std::int32_t pid) {
    return AXElement(AXElement::Kind::Application, pid, std::uint64_t(pid));
}

bool processExists(std::int32_t pid) {
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

void Backend::startEvents() {
    xcb_connection_t* c = ev_->raw();
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, ev_->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    auto* notifier =
        new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, context_.get());
    const std::weak_ptr<Backend> weak = weak_from_this();
    QObject::connect(notifier, &QSocketNotifier::activated, context_.get(), [weak, notifier] {
        const std::shared_ptr<Backend> self = weak.lock();
        if (self) self->dispatchEvents();
        // A lost server leaves the socket readable for ever: stop listening.
        if (!self || self->ev_->hasError()) notifier->setEnabled(false);
    });
    clientListChanged();
    activeWindowChanged();
    desktopChanged();
    announce_ = true;
    // Watching the first clients may have read events into xcb's queue.
    loop_.post([weak] {
        if (const std::shared_ptr<Backend> self = weak.lock()) self->dispatchEvents();
    });
}

void Backend::dispatchEvents() {
    {
        // The events may tell of moves: the windows are read again.
        std::lock_guard lock(mutex_);
        forgetReadFramesLocked();
    }
    xcb_connection_t* c = ev_->raw();
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    do {
        if (e != nullptr) {
            std::lock_guard lock(mutex_);
            forgetReadFramesLocked();
        }
        EventChanges changes;
        for (; e != nullptr; e = xcb_poll_for_event(c)) {
            takeEvent(e, changes);
            std::free(e);
        }
        applyChanges(changes);
        // Answering flushes requests on this connection, and a flush reads
        // whatever the server sent meanwhile into xcb's queue: the socket is
        // then drained, its notifier stays quiet, and those events would wait
        // for an unrelated one to come.
        e = xcb_poll_for_queued_event(c);
    } while (e != nullptr);
}

void Backend::takeEvent(xcb_generic_event_t* e, EventChanges& changes) {
    const xcb_window_t root = ev_->root();
    switch (e->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            lastTime_ = p->time;
            if (p->window != root) {
                // What the kept read holds: a client's other properties (its
                // user time, icon, the manager's own) change often.
                if (ev_->readsProperty(p->atom)) {
                    std::lock_guard lock(mutex_);
                    properties_.remove(p->window);
                }
                clientPropertyChanged(p->window, p->atom);
            } else if (p->atom == ev_->atom(Atom::NetClientList)) {
                changes.list = true;
            } else if (p->atom == ev_->atom(Atom::NetActiveWindow)) {
                changes.active = true;
            } else if (p->atom == ev_->atom(Atom::NetCurrentDesktop) ||
                       p->atom == ev_->atom(Atom::NetNumberOfDesktops) ||
                       p->atom == ev_->atom(Atom::NetDesktopNames)) {
                changes.space = true;
            } else if (p->atom == ev_->atom(Atom::NetSupportingWmCheck)) {
                changes.wm = true;
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            // The window field comes at the same place in all three.
            const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
            if (const auto it = frames_.constFind(w); it != frames_.cend()) {
                dirty_.insert(*it);
            } else if (known_.contains(w)) {
                dirty_.insert(w);
            }
            break;
        }
        case XCB_CREATE_NOTIFY: {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
            // Where a reused id was before does not count.
            parents_.insert(created->window, created->parent);
            if (created->parent == root) rootChildren_.insert(created->window);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(e);
            parents_.insert(r->window, r->parent);
            if (r->parent == root) {
                rootChildren_.insert(r->window);
            } else {
                rootChildren_.remove(r->window);
            }
            if (known_.contains(r->window)) watchClient(r->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
            parents_.remove(w);
            rootChildren_.remove(w);
            {
                std::lock_guard lock(mutex_);
                properties_.remove(w);
            }
            if (known_.contains(w)) {
                destroyed_.insert(w);
                changes.list = true;
            }
            break;
        }
        default:
            break;
    }
}

void Backend::applyChanges(const EventChanges& changes) {
    if (changes.wm) windowManagerPresent();
    if (changes.list) clientListChanged();
    rereadClients();
    if (changes.active) activeWindowChanged();
    if (changes.space) {
        desktopChanged();
        workspace_.post(WorkspaceNotification::activeSpaceDidChange);
    }
    for (xcb_window_t w : std::exchange(retitled_, {})) titleChanged(w);
    deliverGeometry();
}

void Backend::hearClients(const QList<xcb_window_t>& windows) {
    if (windows.isEmpty()) return;
    xcb_connection_t* c = ev_->raw();
    const std::uint32_t clientMask =
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (xcb_window_t w : windows)
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &clientMask);
    // On the server before the read that may be kept (see `properties`).
    xcb_flush(c);
    std::lock_guard lock(mutex_);
    for (xcb_window_t w : windows) propertyWatched_.insert(w);
}

void Backend::watchClient(xcb_window_t window, std::optional<xcb_window_t> known) {
    xcb_connection_t* c = ev_->raw();
    const std::uint32_t clientMask =
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &clientMask);
    // On the server before any read that may be kept (see `properties`).
    xcb_flush(c);
    xcb_window_t frame = 0;
    {
        std::lock_guard lock(mutex_);
        propertyWatched_.insert(window);
        frame = known ? *known : req_->topLevelOf(window);
        const auto old = clients_.constFind(window);
        if (old != clients_.cend() && old->frame) frames_.remove(old->frame);
        clients_[window].frame = frame;
    }
    if (frame != window) {
        // Moves of a reparented window show as configure notifications of
        // its frame.
        const std::uint32_t frameMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, frame, XCB_CW_EVENT_MASK, &frameMask);
        frames_.insert(frame, window);
    }
    xcb_flush(c);
}

std::optional<xcb_window_t> Backend::knownTopLevel(xcb_window_t window) const {
    const auto parent = parents_.constFind(window);
    if (parent == parents_.cend()) return std::nullopt;
    if (*parent == ev_->root()) return window;
    // One level deep, as most managers frame their clients.
    if (rootChildren_.contains(*parent)) return *parent;
    return std::nullopt;
}

void Backend::clientListChanged() {
    const QList<xcb_window_t> now = clients();
    const QSet<xcb_window_t> listed(now.cbegin(), now.cend());
    // A destroyed window listed again is a new window under a reused id.
    const QSet<xcb_window_t> reused = std::exchange(destroyed_, {}) & listed;
    const QSet<xcb_window_t> removed = (known_ - listed) | reused;
    QList<xcb_window_t> added;
    for (xcb_window_t w : now) {
        if (!known_.contains(w) || reused.contains(w)) added.append(w);
    }
    known_ = listed;
    for (xcb_window_t w : removed) forgetClient(w);
    if (added.isEmpty()) return;
    // Heard before they are read, so the read is kept (the engine asks for
    // their type, title and states right away) until one of them changes.
    hearClients(added);
    const QList<ClientInfo> infos = clientInfo(added);
    // Top-levels the events told, the others asked for in one batch.
    QList<xcb_window_t> frames(added.size());
    QList<xcb_window_t> unknown;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < added.size(); ++i) {
        if (const std::optional<xcb_window_t> top = knownTopLevel(added[i])) {
            frames[i] = *top;
        } else {
            unknown.append(added[i]);
            at.append(i);
        }
    }
    if (!unknown.isEmpty()) {
        std::lock_guard lock(mutex_);
        const QList<xcb_window_t> found = req_->topLevelsOf(unknown);
        for (qsizetype k = 0; k < unknown.size(); ++k) frames[at[k]] = found[k];
    }
    for (qsizetype i = 0; i < added.size(); ++i) listClient(added[i], infos[i], frames[i]);
    takeRecorded(added, infos);
}

void Backend::listClient(xcb_window_t window, const ClientInfo& info,
                         std::optional<xcb_window_t> frame) {
    const std::int32_t pid = info.pid;
    if (pid <= 0) {
        // A remote client, or one that names its process later: watched for
        // the pid it may set.
        if (info.exists) watchClient(window, frame);
        return;
    }
    const AXElement element = windowElement(window, pid);
    watchClient(window, frame);
    bool fresh = false;
    {
        std::lock_guard lock(mutex_);
        // Read after its changes were heard: good until the next one.
        properties_.insert(window, info);
        Client& client = clients_[window];
        client.minimized = info.has(req_->atom(Atom::NetWmStateHidden));
        client.title = info.title;
        if (info.viewable) client.delivered = info.outer();
        facts_.insert(window, factsFrom(info, *req_));
        listedByPid_[pid].append(window);
        fresh = !pidOrder_.contains(pid);
        if (fresh) pidOrder_.append(pid);
    }
    if (fresh && pid != std::int32_t(::getpid())) {
        watchProcess(pid);
        // A new process has only this window so far.
        const RunningApplication app = describeApplication(*this, pid);
        std::lock_guard lock(mutex_);
        launched_.insert(pid, app);
        if (announce_) {
            workspace_.post(Notification{WorkspaceNotification::didLaunchApplication, app, {}});
        }
    }
    if (announce_) notify(pid, applicationElement(pid), element, kCreated);
}

std::int32_t Backend::unlistClient(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    const auto it = facts_.find(window);
    if (it == facts_.end()) return 0;
    const std::int32_t pid = it->pid;
    facts_.erase(it);
    const auto mine = listedByPid_.find(pid);
    if (mine != listedByPid_.end()) {
        mine->removeOne(window);
        if (mine->isEmpty()) listedByPid_.erase(mine);
    }
    return pid;
}

void Backend::rereadClients() {
    if (reread_.isEmpty()) return;
    QList<xcb_window_t> windows;
    for (xcb_window_t w : std::exchange(reread_, {})) {
        if (known_.contains(w)) windows.append(w);
    }
    const QList<ClientInfo> infos = clientInfo(windows);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const xcb_window_t w = windows[i];
        if (!infos[i].exists) continue;  // destroyed: the client list tells
        std::int32_t was = 0;
        {
            std::lock_guard lock(mutex_);
            const auto it = facts_.find(w);
            if (it != facts_.end() && it->pid == infos[i].pid) {
                *it = factsFrom(infos[i], *req_);
                continue;
            }
            if (it != facts_.end()) was = it->pid;
        }
        // Another process's now (or a process's at last): the window leaves
        // the one application and joins the other as a new window.
        if (was) forgetClient(w);
        listClient(w, infos[i]);
    }
}

void Backend::forgetClient(xcb_window_t window) {
    unlistClient(window);
    AXElement element;
    std::int32_t pid = 0;
    bool stranded = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = clients_.find(window);
        propertyWatched_.remove(window);
        properties_.remove(window);
        if (it == clients_.end()) return;
        frames_.remove(it->frame);
        const bool alive = it->alive;
        pid = it->pid;
        element = it->element(window);
        // Its generation is never given again (see `windowElement`): nothing
        // of it needs keeping.
        clients_.erase(it);
        if (!alive) return;
        pending_.remove(window);
        const bool parked = parked_.remove(window) > 0;
        restoring_.remove(window);
        for (QSet<xcb_window_t>& set : hidden_) stranded = set.remove(window) || stranded;
        dirty_.remove(window);
        if (parked || stranded) hiddenChanged();
    }
    // A window hidden by us that left the client list alive: its manager quit.
    if (stranded) releaseStranded(window, pid);
    notify(pid, element, element, kDestroyed);
    // Without a process descriptor, the last window going is the sign.
    bool hasOthers = false;
    {
        std::lock_guard lock(mutex_);
        hasOthers = listedByPid_.contains(pid);
    }
    if (!hasOthers && !processExists(pid)) processGone(pid);
}

void Backend::releaseStranded(xcb_window_t window, std::int32_t pid) {
    {
        std::lock_guard lock(mutex_);
        if (!giveBackLocked(window)) return;
        const auto it = hidden_.find(pid);
        if (it == hidden_.end() || !it->isEmpty()) return;
        hidden_.erase(it);
        hiddenChanged();
    }
    workspace_.post(Notification{
        WorkspaceNotification::didUnhideApplication, describeApplication(*this, pid), {}});
}

void Backend::watchProcess(std::int32_t pid) {
#ifdef SYS_pidfd_open
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;
    // The descriptor becomes readable when the process ends: exact, and
    // without a timer. Closed with its notifier.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context_.get());
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    const std::weak_ptr<Backend> weak = weak_from_this();
    QObject::connect(notifier, &QSocketNotifier::activated, context_.get(), [weak, notifier, pid] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        if (auto self = weak.lock()) self->processGone(pid);
    });
#else
    (void)pid;
#endif
}

void Backend::processGone(std::int32_t pid) {
    RunningApplication app;
    {
        std::lock_guard lock(mutex_);
        if (!pidOrder_.removeOne(pid)) return;
        app = launched_.take(pid);
        if (hidden_.remove(pid) > 0) hiddenChanged();
        lastActive_.remove(pid);
        timeouts_.remove(pid);
    }
    app.pid = pid;
    app.terminated = true;
    app.active = false;
    if (activePid_ == pid) activePid_ = 0;
    workspace_.post(Notification{WorkspaceNotification::didTerminateApplication, app, {}});
}

void Backend::activeWindowChanged() {
    const xcb_window_t w = activeWindow();
    {
        std::lock_guard lock(mutex_);
        activeSeen_ = w;
    }
    // Some managers clear the focus between two windows: not a change.
    if (w == 0 || w == active_) return;
    active_ = w;
    const std::int32_t pid = pidOf(w);
    if (pid <= 0) return;
    {
        std::lock_guard lock(mutex_);
        lastActive_.insert(pid, w);
    }
    if (announce_) notify(pid, applicationElement(pid), applicationElement(pid), kFocused);
    if (pid == activePid_) return;
    activePid_ = pid;
    if (announce_) {
        workspace_.post(Notification{
            WorkspaceNotification::didActivateApplication, describeApplication(*this, pid), {}});
    }
}

void Backend::clientPropertyChanged(xcb_window_t window, xcb_atom_t atom) {
    if (!known_.contains(window)) return;
    const std::int32_t pid = pidOf(window);
    if (atom == ev_->atom(Atom::NetWmName) || atom == XCB_ATOM_WM_NAME) {
        retitled_.insert(window);
    } else if (atom == ev_->atom(Atom::NetWmState)) {
        stateChanged(window, pid);
    } else if (atom == ev_->atom(Atom::NetFrameExtents) ||
               atom == ev_->atom(Atom::GtkFrameExtents)) {
        dirty_.insert(window);
    } else if (atom == ev_->atom(Atom::NetWmPid) || atom == XCB_ATOM_WM_CLASS ||
               atom == ev_->atom(Atom::GtkApplicationId) ||
               atom == ev_->atom(Atom::NetWmWindowType) || atom == XCB_ATOM_WM_TRANSIENT_FOR) {
        reread_.insert(window);
    }
}

void Backend::titleChanged(xcb_window_t window) {
    if (!known_.contains(window)) return;
    const std::optional<ClientInfo> info = clientInfo(window);
    if (!info) return;
    std::int32_t pid = 0;
    {
        // Clients set both of their names, often in separate requests: one
        // change of the title shown.
        std::lock_guard lock(mutex_);
        Client& client = clients_[window];
        if (client.title == info->title) return;
        client.title = info->title;
        pid = client.pid;
    }
    const AXElement element = windowElement(window, pid);
    notify(pid, element, element, QStringLiteral("AXTitleChanged"));
}

void Backend::stateChanged(xcb_window_t window, std::int32_t pid) {
    QList<ClientInfo> info;
    {
        std::lock_guard lock(mutex_);
        info = req_->geometry({window});
    }
    if (info.isEmpty() || !info[0].exists) return;
    const bool iconic = info[0].has(ev_->atom(Atom::NetWmStateHidden));
    bool userRestoredHidden = false;
    {
        std::lock_guard lock(mutex_);
        if (!iconic && !restoring_.remove(window)) {
            // Restored by someone else (a task bar): no longer ours to keep.
            if (parked_.remove(window) > 0) hiddenChanged();
            userRestoredHidden = hidden_.value(pid).contains(window);
        }
    }
    if (userRestoredHidden) unhideApplication(pid);
    const bool minimized = iconic && !iconifiedByBackend(window);
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        Client& client = clients_[window];
        changed = client.minimized != minimized;
        client.minimized = minimized;
        if (const auto facts = facts_.find(window); facts != facts_.end()) {
            facts->skipTaskbar = info[0].has(ev_->atom(Atom::NetWmStateSkipTaskbar));
        }
    }
    dirty_.insert(window);
    if (!changed) return;
    const AXElement element = windowElement(window, pid);
    notify(pid, element, element,
           minimized ? QStringLiteral("AXWindowMiniaturized")
                     : QStringLiteral("AXWindowDeminiaturized"));
}

void Backend::deliverGeometry() {
    if (dirty_.isEmpty()) return;
    QList<xcb_window_t> windows;
    {
        std::lock_guard lock(mutex_);
        for (xcb_window_t w : std::as_const(dirty_)) {
            // A window with writes on the way reports once they are done.
            if (!pending_.contains(w)) windows.append(w);
        }
    }
    dirty_.clear();
    QList<ClientInfo> infos;
    {
        std::lock_guard lock(mutex_);
        infos = req_->geometry(windows);
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const ClientInfo& info = infos[i];
        // Unmapped windows (iconified, other desktops, mid-animation) and
        // destroyed ones (0x0) report nothing.
        if (!info.exists || !info.viewable || info.client.isEmpty()) continue;
        const QRect outer = info.outer();
        std::optional<QRect> before;
        std::int32_t pid = 0;
        {
            std::lock_guard lock(mutex_);
            // Found, not made: a window gone since it was marked keeps no entry.
            const auto client = clients_.find(windows[i]);
            if (client == clients_.end() || !client->alive) continue;
            before = client->delivered;
            client->delivered = outer;
            pid = client->pid;
        }
        if (!before) continue;
        const AXElement element = windowElement(windows[i], pid);
        if (before->topLeft() != outer.topLeft()) {
            notify(pid, element, element, QStringLiteral("AXMoved"));
        }
        if (before->size() != outer.size()) {
            notify(pid, element, element, QStringLiteral("AXResized"));
        }
    }
}

// --- observers --------------------------------------------------------------

void Backend::addObserver(const std::shared_ptr<Observer>& observer) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const std::weak_ptr<Observer>& o) { return o.expired(); }),
                     observers_.end());
    observers_.append(observer);
}

void Backend::notify(std::int32_t pid, const AXElement& on, const AXElement& element,
                     const QString& name) {
    for (const std::weak_ptr<Observer>& weak : std::as_const(observers_)) {
        const std::shared_ptr<Observer> observer = weak.lock();
        if (!observer || observer->pid() != pid || !observer->wants(on, name)) continue;
        loop_.post([weak, on, element, name] {
            const std::shared_ptr<Observer> live = weak.lock();
            if (live && live->wants(on, name)) live->deliver(element, name);
        });
    }
}

}  // namespace ordivo::x11
