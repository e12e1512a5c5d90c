// The windows this backend takes off the screen itself: the windows of
// hidden applications and the strip windows parked off every monitor, all
// iconified. They are recorded in a file as they change, and given back
// (normal state, mapped) when the backend ends or its window manager quits:
// nobody else would show them again. A backend that finds the record of a
// run that ended otherwise takes the windows it still names.
#include "platform/x11/x11_internal.h"

namespace ordivo::x11 {

// --- hidden applications --------------------------------------------------

bool Backend::iconifiedByBackend(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (parked_.contains(window) || restoring_.contains(window)) return true;
    return std::any_of(hidden_.cbegin(), hidden_.cend(),
                       [window](const QSet<xcb_window_t>& set) { return set.contains(window); });
}

bool Backend::isHidden(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    return hidden_.contains(pid);
}

bool Backend::hideApplication(std::int32_t pid) {
    // Iconifying is the window manager's: without one nothing would hide.
    if (!windowManagerPresent()) return false;
    {
        std::lock_guard lock(mutex_);
        if (hidden_.contains(pid)) return true;
        const QList<xcb_window_t> mine = clientsOf(pid);
        QSet<xcb_window_t>& set = hidden_[pid];
        const QList<ClientInfo> infos = clientInfo(mine);
        for (qsizetype i = 0; i < mine.size(); ++i) {
            const ClientInfo& info = infos[i];
            if (!info.exists || isNeverListed(info.type) ||
                info.has(req_->atom(Atom::NetWmStateHidden)) || parked_.contains(mine[i])) {
                continue;
            }
            set.insert(mine[i]);
            iconify(mine[i]);
        }
        hiddenChanged();
    }
    workspace_.post(Notification{
        WorkspaceNotification::didHideApplication, describeApplication(*this, pid), {}});
    return true;
}

QList<RunningApplication> Backend::knownApplications() {
    std::lock_guard lock(mutex_);
    QList<RunningApplication> out;
    for (std::int32_t pid : std::as_const(pidOrder_)) {
        const auto it = launched_.constFind(pid);
        if (it == launched_.cend() || !processExists(pid)) continue;
        RunningApplication app = *it;
        app.hidden = hidden_.contains(pid);
        app.active = false;
        out.append(app);
    }
    return out;
}

bool Backend::unhideApplication(std::int32_t pid) {
    {
        std::lock_guard lock(mutex_);
        if (!hidden_.contains(pid)) return true;
        const QSet<xcb_window_t> set = hidden_.take(pid);
        for (xcb_window_t w : set) {
            restoring_.insert(w);
            deiconify(w);
        }
        hiddenChanged();
    }
    workspace_.post(Notification{
        WorkspaceNotification::didUnhideApplication, describeApplication(*this, pid), {}});
    return true;
}

// --- giving windows back ------------------------------------------------------

bool Backend::giveBackLocked(xcb_window_t window) {
    // A manager that quits leaves its windows' state as it was; a client
    // that withdraws its window has its state taken away (or the window is
    // gone), and is left alone.
    const xcb_atom_t state = req_->atom(Atom::WmState);
    const std::vector<std::uint32_t> was = req_->cardinals(window, state, state);
    if (was.empty() || was[0] != kIconicState) return false;
    // A manager would take the window as iconic (from either property), and
    // it would stay hidden with nothing left to show it: normal, and mapped
    // (some managers leave iconic windows unmapped), it is shown. A manager
    // that runs takes the map as the request to show it.
    const std::array<std::uint32_t, 2> normal{kNormalState, 0};
    xcb_connection_t* c = req_->raw();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, state, 32, 2, normal.data());
    const xcb_atom_t net = req_->atom(Atom::NetWmState);
    std::vector<std::uint32_t> states = req_->cardinals(window, net, XCB_ATOM_ATOM);
    std::erase(states, req_->atom(Atom::NetWmStateHidden));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, net, XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
    xcb_map_window(c, window);
    xcb_flush(c);
    forgetReadFramesLocked();
    return true;
}

void Backend::giveBackHidden() {
    std::lock_guard lock(mutex_);
    QList<xcb_window_t> ours = parked_.keys();
    for (const QSet<xcb_window_t>& set : std::as_const(hidden_)) {
        for (xcb_window_t w : set) {
            if (!ours.contains(w)) ours.append(w);
        }
    }
    for (xcb_window_t w : std::as_const(ours)) giveBackLocked(w);
    hidden_.clear();
    parked_.clear();
    // No later turn writes it.
    writeHiddenRecord();
}

// --- the record -----------------------------------------------------------------

void Backend::loadHiddenRecord(const QString& path) {
    std::lock_guard lock(mutex_);
    hiddenRecord_ = path;
    if (path.isEmpty()) return;
    hiddenWritten_ = HiddenWindows::read(path);
    for (const HiddenWindow& w : std::as_const(hiddenWritten_)) recorded_.insert(w.window, w);
}

void Backend::hiddenChanged() {
    std::lock_guard lock(mutex_);
    if (hiddenRecord_.isEmpty() || hiddenWriteScheduled_) return;
    hiddenWriteScheduled_ = true;
    // Once per turn, whatever changed in it.
    const std::weak_ptr<Backend> weak = weak_from_this();
    loop_.post([weak] {
        if (const std::shared_ptr<Backend> self = weak.lock()) self->writeHiddenRecord();
    });
}

void Backend::writeHiddenRecord() {
    std::lock_guard lock(mutex_);
    hiddenWriteScheduled_ = false;
    if (hiddenRecord_.isEmpty()) return;
    QList<HiddenWindow> now = recorded_.values();
    QSet<xcb_window_t> named;
    auto add = [&](xcb_window_t window, std::int32_t pid, bool parked) {
        if (pid <= 0 || named.contains(window)) return;
        named.insert(window);
        now.append(
            HiddenWindow{window, pid, describeApplication(*this, pid).bundleIdentifier, parked});
    };
    for (auto it = hidden_.cbegin(); it != hidden_.cend(); ++it) {
        for (xcb_window_t w : *it) add(w, it.key(), false);
    }
    for (auto it = parked_.cbegin(); it != parked_.cend(); ++it) {
        add(it.key(), clients_.value(it.key()).pid, true);
    }
    std::sort(now.begin(), now.end(),
              [](const HiddenWindow& a, const HiddenWindow& b) { return a.window < b.window; });
    if (now == hiddenWritten_) return;
    if (HiddenWindows::write(hiddenRecord_, now)) hiddenWritten_ = now;
}

void Backend::takeRecorded(const QList<xcb_window_t>& windows, const QList<ClientInfo>& infos) {
    {
        std::lock_guard lock(mutex_);
        if (recorded_.isEmpty()) return;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const auto it = recorded_.find(windows[i]);
            if (it == recorded_.end()) continue;
            const HiddenWindow record = *it;
            recorded_.erase(it);
            const ClientInfo& info = infos[i];
            // The id may be another program's window by now: only the same
            // process and application make it the window that was hidden.
            if (!info.exists || info.pid != record.pid ||
                describeApplication(*this, record.pid).bundleIdentifier != record.app) {
                continue;
            }
            // Shown again meanwhile: nothing to take.
            if (!info.has(req_->atom(Atom::NetWmStateHidden))) continue;
            if (record.parked) {
                // The strip that parked it places it again if it must.
                giveBackLocked(windows[i]);
                continue;
            }
            // Hidden again, its application shown with the workspace that
            // expects it.
            hidden_[record.pid].insert(windows[i]);
            clients_[windows[i]].minimized = false;
        }
    }
    hiddenChanged();
}

void Backend::dropVanishedRecords() {
    QList<xcb_window_t> left;
    {
        std::lock_guard lock(mutex_);
        left = recorded_.keys();
    }
    // Not listed (no manager yet): kept while the window and its process
    // are there, to be taken once a manager lists it.
    const QList<ClientInfo> infos = clientInfo(left);
    {
        std::lock_guard lock(mutex_);
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!infos[i].exists || infos[i].pid != recorded_.value(left[i]).pid)
                recorded_.remove(left[i]);
        }
    }
    hiddenChanged();
}

}  // namespace ordivo::x11
