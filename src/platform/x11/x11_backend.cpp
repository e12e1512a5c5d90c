/*
 * Tracks, reads and moves the windows of an X11 desktop by talking to the server and the window
 * manager. Frame changes are queued per window, merged, and sent as one batch on a later turn of
 * the main loop, or sooner when a queued window is read or a fence is asked for. Each batch ends
 * in a fence, a bounded wait for signs that the manager has acted, so a following read sees the
 * new frames. Frames read on the main thread are cached until the loop turns or a fence drops
 * them. One mutex guards this state and must be recursive, since methods call each other with it
 * held.
 */
#include <poll.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>

#include "platform/qt_services.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_internal.h"

namespace ordivo::x11 {

namespace {

std::mutex g_activeMutex;
// Weak, so this global does not keep a backend alive: whoever holds the pointer returned by
// create() owns it, and activeBackend() yields null once the last owner is gone.
std::weak_ptr<Backend> g_active;

// In seconds, like every timeout here. It applies to a process that has no entry in timeouts_.
constexpr double kDefaultTimeout = 0.5;
constexpr double kProbeTimeout = 0.25;
// The fallback fence's quiet time after the last configure notification.
constexpr double kQuiet = 0.005;

}  // namespace

std::shared_ptr<Backend> activeBackend() {
    std::lock_guard lock(g_activeMutex);
    return g_active.lock();
}

Backend::Backend(MainLoop& loop, NotificationCenter& workspace)
    : loop_(loop), workspace_(workspace) {}

// The context goes first, which cuts the screen signal connections before the rest is torn down.
// The probe must be destroyed while req_ is still open.
Backend::~Backend() {
    context_.reset();
    if (req_ && probe_) {
        xcb_destroy_window(req_->raw(), probe_);
        xcb_flush(req_->raw());
    }
}

// Setup happens here rather than in the constructor because weak_from_this() works only once a
// shared_ptr owns the object. Returns null if either of the two connections cannot be opened; the
// second is not tried after the first fails.
std::shared_ptr<Backend> Backend::create(MainLoop& loop, NotificationCenter& workspace, bool fence,
                                         const QString& hiddenRecord, QString* reason) {
    std::unique_ptr<Connection> req = Connection::open(reason);
    std::unique_ptr<Connection> ev = req ? Connection::open(reason) : nullptr;
    if (!ev) return nullptr;
    std::shared_ptr<Backend> b(new Backend(loop, workspace));
    b->req_ = std::move(req);
    b->ev_ = std::move(ev);
    b->useFence_ = fence;
    xcb_connection_t* c = b->req_->raw();
    b->probe_ = xcb_generate_id(c);
    // Property changes on the probe must be selected on this connection: the manager answers a
    // fence by writing a property there, and waitFor() listens on req_ alone.
    const std::uint32_t probeMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, b->probe_, b->req_->root(), -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &probeMask);
    xcb_flush(c);
    // Serves as the receiver of the connections below, so that deleting it disconnects them all.
    // The lambdas also hold only a weak pointer, as a strong one would keep the backend alive
    // through its own context.
    b->context_ = std::make_unique<QObject>();
    b->refreshScreens();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const std::weak_ptr<Backend> weak = b;
        auto refresh = [weak] {
            if (auto self = weak.lock()) self->refreshScreens();
        };
        QObject::connect(gui, &QGuiApplication::screenAdded, b->context_.get(), refresh);
        QObject::connect(gui, &QGuiApplication::screenRemoved, b->context_.get(), refresh);
        QObject::connect(gui, &QGuiApplication::primaryScreenChanged, b->context_.get(), refresh);
        for (QScreen* screen : QGuiApplication::screens()) {
            QObject::connect(screen, &QScreen::geometryChanged, b->context_.get(), refresh);
        }
    }
    b->loadHiddenRecord(hiddenRecord);
    b->startEvents();
    b->dropVanishedRecords();
    // Called for its effects: it fills supported_ and decides which kind of fence is used. The
    // result does not matter, since a backend may start without a manager.
    b->windowManagerPresent();
    // Published last, so activeBackend() never hands out a backend that is still being set up.
    std::lock_guard lock(g_activeMutex);
    g_active = b;
    return b;
}

// Rebuilds the monitor list from nothing in native pixels, the unit of the X server, while Qt
// reports scaled ones. A screen at (100, 0) of 1280x720 with ratio 1.5 becomes (150, 0) of
// 1920x1080; fractions are cut off. The primary screen's corner becomes the origin that positions
// are converted with.
void Backend::refreshScreens() {
    std::lock_guard lock(mutex_);
    monitors_.clear();
    origin_ = QPoint();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        const double ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry();
        const QRect native(QPoint(int(g.x() * ratio), int(g.y() * ratio)),
                           QSize(int(g.width() * ratio), int(g.height() * ratio)));
        monitors_.append(native);
        if (screen == QGuiApplication::primaryScreen()) origin_ = native.topLeft();
    }
    const QtDisplays displays;
    const std::optional<std::uint32_t> main = displays.mainDisplay();
    mainUuid_ = main ? displays.uuid(*main) : std::nullopt;
}

QPoint Backend::origin() {
    std::lock_guard lock(mutex_);
    return origin_;
}

std::optional<QString> Backend::mainDisplayUUID() {
    std::lock_guard lock(mutex_);
    return mainUuid_;
}

// Detects a change of manager by its check window and rereads the supported atoms only then, so
// repeated calls with the same manager cost one lookup.
bool Backend::windowManagerPresent() {
    std::lock_guard lock(mutex_);
    const std::optional<xcb_window_t> wm = req_->windowManagerCheck();
    if (!wm) {
        // Forgetting the id makes the next manager count as new, even if it comes back with the
        // same window id.
        wm_ = 0;
        return false;
    }
    if (*wm == wm_) return true;
    wm_ = *wm;
    supported_.clear();
    for (std::uint32_t a :
         req_->cardinals(req_->root(), req_->atom(Atom::NetSupported), XCB_ATOM_ATOM)) {
        supported_.insert(a);
    }
    // A manager that lists the request may still never answer it.
    fenceOk_ = false;
    if (useFence_ && supported_.contains(req_->atom(Atom::NetRequestFrameExtents))) {
        // Set before the trial so that fenceLocked() takes the branch that asks the manager. With
        // it false and no windows given, the fallback would report success without testing
        // anything. The result then replaces the guess: no answer within a quarter of a second
        // means the fallback is used from here on.
        fenceOk_ = true;
        fenceOk_ = fenceLocked({}, kProbeTimeout);
    }
    return true;
}

QString Backend::managerName() {
    std::lock_guard lock(mutex_);
    return req_->windowManagerName();
}

bool Backend::supports(Atom atom) {
    std::lock_guard lock(mutex_);
    return supported_.contains(req_->atom(atom));
}

// Returns the same element for as long as the window lives. The pid is stored only when the record
// is made, so a later call with another pid does not change it.
AXElement Backend::windowElement(xcb_window_t window, std::int32_t pid) {
    std::lock_guard lock(mutex_);
    auto it = clients_.find(window);
    if (it == clients_.end() || !it->alive) {
        // The server reuses ids: a new window under an old id is a new
        // element, with a generation no window had before.
        if (it == clients_.end()) {
            it = clients_.insert(window, Client{});
        } else {
            *it = Client{};
        }
        it->generation = nextGeneration_++;
        it->alive = true;
        it->pid = pid;
    }
    return it->element(window);
}

std::size_t Backend::trackedWindows() {
    std::lock_guard lock(mutex_);
    return std::size_t(clients_.size());
}

// Undoes the packing of an element id: the window sits in the low 32 bits and the generation in
// the high 32. Id 0x0000000700400003 is window 0x400003 of generation 7. An element from before
// the id was reused fails the generation check and resolves to nothing.
std::optional<xcb_window_t> Backend::resolve(const AXElement& element) {
    if (element.kind() != AXElement::Kind::Window) return std::nullopt;
    const auto window = xcb_window_t(element.id() & 0xFFFFFFFFu);
    const auto generation = std::uint32_t(element.id() >> 32);
    std::lock_guard lock(mutex_);
    const auto it = clients_.constFind(window);
    if (it == clients_.cend() || !it->alive || it->generation != generation) return std::nullopt;
    return window;
}

// A stored pid of 0 counts as unknown, so the server is asked instead.
std::int32_t Backend::pidOf(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    const auto it = clients_.constFind(window);
    if (it != clients_.cend() && it->alive && it->pid) return it->pid;
    return req_->pidOf(window);
}

// A queued write to one of the windows forces the whole batch out first, so the answer reflects
// what was asked for. Writes queued for other windows alone stay queued.
QList<ClientInfo> Backend::clientInfo(const QList<xcb_window_t>& windows) {
    std::lock_guard lock(mutex_);
    if (std::any_of(windows.begin(), windows.end(),
                    [this](xcb_window_t w) { return pending_.contains(w); })) {
        flush();
    }
    return req_->clientInfo(windows);
}

std::optional<ClientInfo> Backend::clientInfo(xcb_window_t window) {
    const QList<ClientInfo> infos = clientInfo(QList<xcb_window_t>{window});
    if (infos.isEmpty() || !infos[0].exists) return std::nullopt;
    return infos[0];
}

std::optional<ClientInfo> Backend::properties(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (const auto it = properties_.constFind(window); it != properties_.cend()) return *it;
    std::optional<ClientInfo> info = clientInfo(window);
    // Kept only while a change would be heard: the read and the change's
    // event both go through this lock, so no older read outlives a change.
    if (info && propertyWatched_.contains(window)) properties_.insert(window, *info);
    return info;
}

// Cached entries fill their slots directly and the rest go out as a single request, with at
// recording where each belongs. For {A, B, C} with B cached, unknown is {A, C} and at is {0, 2},
// so read[1] lands in out[2]. Results keep the order of the input.
QList<ClientInfo> Backend::properties(const QList<xcb_window_t>& windows) {
    std::lock_guard lock(mutex_);
    QList<ClientInfo> out(windows.size());
    QList<xcb_window_t> unknown;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (const auto it = properties_.constFind(windows[i]); it != properties_.cend()) {
            out[i] = *it;
        } else {
            unknown.append(windows[i]);
            at.append(i);
        }
    }
    if (unknown.isEmpty()) return out;
    const QList<ClientInfo> read = clientInfo(unknown);
    for (qsizetype k = 0; k < unknown.size(); ++k) {
        out[at[k]] = read[k];
        if (read[k].exists && propertyWatched_.contains(unknown[k])) {
            properties_.insert(unknown[k], read[k]);
        }
    }
    return out;
}

// Tries the sources in order: the frame asked for if the window is parked, then this turn's cache,
// then the server. The result is relative to the primary screen: with an origin of (1920, 0), a
// native x of 2000 is returned as 80. A window that is gone or has an empty client area gives
// nothing.
std::optional<QRect> Backend::frameOf(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (pending_.contains(window)) flush();
    if (const auto it = parked_.constFind(window); it != parked_.cend()) {
        return it->translated(-origin_);
    }
    // Frames are kept per turn of the main loop: another thread reads afresh.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        const QList<ClientInfo> info = req_->geometry({window});
        if (info.isEmpty() || !info[0].exists || info[0].client.isEmpty()) return std::nullopt;
        return info[0].outer().translated(-origin_);
    }
    auto known = readFrames_.constFind(window);
    if (known == readFrames_.cend()) {
        QList<xcb_window_t> windows{window};
        // Whoever moved a batch reads it back: one pipelined read for all.
        if (readBack_.remove(window)) {
            for (xcb_window_t w : std::as_const(readBack_)) {
                if (!readFrames_.contains(w)) windows.append(w);
            }
            readBack_.clear();
        }
        readFramesLocked(windows);
        known = readFrames_.constFind(window);
    }
    if (!known->exists || known->client.isEmpty()) return std::nullopt;
    return known->outer().translated(-origin_);
}

// Warms the cache for callers about to ask for many frames one by one, turning a round trip per
// window into a single one.
void Backend::readFramesAhead(const QList<xcb_window_t>& windows) {
    std::lock_guard lock(mutex_);
    QList<xcb_window_t> unread;
    for (xcb_window_t w : windows) {
        // A queued write is sent before its window is read, and a parked
        // window answers what it was asked: neither is read here.
        if (readFrames_.contains(w) || pending_.contains(w) || parked_.contains(w)) continue;
        unread.append(w);
    }
    if (!unread.isEmpty()) readFramesLocked(unread);
}

// Relies on geometry() returning one entry per window in the order given. Missing windows are
// cached too, so they are not asked for again this turn.
void Backend::readFramesLocked(const QList<xcb_window_t>& windows) {
    const QList<ClientInfo> infos = req_->geometry(windows);
    for (qsizetype i = 0; i < windows.size(); ++i) readFrames_.insert(windows[i], infos[i]);
    expireReadFramesLocked();
}

// Uses frames already cached this turn and reads the rest in one request, but does not add them to
// the cache: flush() calls this just before the frames change.
QList<ClientInfo> Backend::geometryLocked(const QList<xcb_window_t>& windows) {
    QList<ClientInfo> infos(windows.size());
    QList<xcb_window_t> unread;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const auto known = readFrames_.constFind(windows[i]);
        if (known != readFrames_.cend()) {
            infos[i] = *known;
        } else {
            unread.append(windows[i]);
            at.append(i);
        }
    }
    if (unread.isEmpty()) return infos;
    const QList<ClientInfo> read = req_->geometry(unread);
    for (qsizetype j = 0; j < unread.size(); ++j) infos[at[j]] = read[j];
    return infos;
}

void Backend::forgetReadFramesLocked() {
    readFrames_.clear();
    readBack_.clear();
}

// Posts at most one clearing task however many reads are made in a turn. The flag drops when the
// task runs, so the next read posts a new one.
void Backend::expireReadFramesLocked() {
    if (readFramesExpiring_) return;
    readFramesExpiring_ = true;
    const std::weak_ptr<Backend> weak = weak_from_this();
    loop_.post([weak] {
        const std::shared_ptr<Backend> self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex_);
        self->readFramesExpiring_ = false;
        self->forgetReadFramesLocked();
    });
}

// The property lists windows from bottom to top, so reversing it puts the topmost window first.
QList<xcb_window_t> Backend::stacking() {
    std::lock_guard lock(mutex_);
    QList<xcb_window_t> list = req_->windowList(Atom::NetClientListStacking);
    // xfwm4 announces the stacking list but writes it only once it has two
    // windows to stack: a lone window is in the plain client list alone.
    if (list.isEmpty()) list = req_->windowList(Atom::NetClientList);
    std::reverse(list.begin(), list.end());
    return list;
}

QList<xcb_window_t> Backend::clients() {
    std::lock_guard lock(mutex_);
    return req_->windowList(Atom::NetClientList);
}

// Answers from the index held in memory without asking the server; a pid with no listed windows
// gives an empty list.
QList<xcb_window_t> Backend::clientsOf(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    return listedByPid_.value(pid);
}

QList<ClientFacts> Backend::factsOf(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    QList<ClientFacts> out;
    for (xcb_window_t w : listedByPid_.value(pid)) out.append(facts_.value(w));
    return out;
}

xcb_window_t Backend::activeWindow() {
    std::lock_guard lock(mutex_);
    const std::vector<std::uint32_t> active =
        req_->cardinals(req_->root(), req_->atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW);
    return active.empty() ? 0 : active[0];
}

// Prefers the value already recorded over a round trip. The inner block gives the lock back before
// activeWindow() takes it for itself.
xcb_window_t Backend::activeWindowSeen() {
    {
        std::lock_guard lock(mutex_);
        if (activeSeen_) return *activeSeen_;
    }
    return activeWindow();
}

// A remembered window counts only while its record is still alive, so a closed one gives nothing
// rather than a dead id.
std::optional<xcb_window_t> Backend::lastActiveOf(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    if (const auto it = lastActive_.constFind(pid); it != lastActive_.cend()) {
        const auto client = clients_.constFind(*it);
        if (client != clients_.cend() && client->alive) return *it;
    }
    return std::nullopt;
}

void Backend::noteActive(std::int32_t pid, xcb_window_t window) {
    std::lock_guard lock(mutex_);
    lastActive_.insert(pid, window);
}

// A missing property gives 0, which is also the number of the first desktop, so callers cannot
// tell the two apart.
std::uint32_t Backend::currentDesktop() {
    std::lock_guard lock(mutex_);
    const std::vector<std::uint32_t> current =
        req_->cardinals(req_->root(), req_->atom(Atom::NetCurrentDesktop), XCB_ATOM_CARDINAL);
    return current.empty() ? 0 : current[0];
}

std::uint32_t Backend::currentDesktopSeen() {
    {
        std::lock_guard lock(mutex_);
        if (desktopSeen_) return *desktopSeen_;
    }
    return currentDesktop();
}

void Backend::desktopChanged() {
    const std::uint32_t current = currentDesktop();
    std::lock_guard lock(mutex_);
    desktopSeen_ = current;
}

void Backend::setTimeout(std::int32_t pid, double seconds) {
    std::lock_guard lock(mutex_);
    timeouts_.insert(pid, seconds);
}

// --- writes -----------------------------------------------------------------

void Backend::queueFrame(xcb_window_t window, std::optional<QPoint> axPosition,
                         std::optional<QSize> size) {
    std::lock_guard lock(mutex_);
    PendingFrame& frame = pending_[window];
    if (axPosition) frame.position = *axPosition + origin_;
    if (size) frame.size = *size;
    scheduleFlush();
}

// One posted task serves every write queued before it runs. If a read flushes earlier, the task
// finds nothing pending and returns at once.
void Backend::scheduleFlush() {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    const std::weak_ptr<Backend> weak = weak_from_this();
    loop_.post([weak] {
        if (auto self = weak.lock()) self->flush();
    });
}

// Sends the queued frames and waits for them with the lock held, so other threads wait too. False
// means no answer came in time; the requests have been sent all the same.
bool Backend::flush() {
    std::lock_guard lock(mutex_);
    flushScheduled_ = false;
    if (pending_.isEmpty()) return true;
    const QHash<xcb_window_t, PendingFrame> batch = std::exchange(pending_, {});
    const QList<xcb_window_t> windows = batch.keys();
    // Must come before any request goes out, or the notification it causes could be missed. Event
    // masks are kept per client, so this does not disturb what others selected on the window.
    if (!fenceOk_) {
        // The fallback fence waits for the configure notifications.
        for (xcb_window_t w : windows) {
            if (watchedByRequest_.contains(w)) continue;
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(req_->raw(), w, XCB_CW_EVENT_MASK, &mask);
            watchedByRequest_.insert(w);
        }
    }
    QList<ClientInfo> infos = geometryLocked(windows);
    // The first read is stale once windows leave the maximised state, both in frame and in
    // extents, so the batch is measured again.
    if (unmaximizeLocked(windows, infos)) infos = req_->geometry(windows);
    double timeout = 0;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (!infos[i].exists) continue;
        sendFrameLocked(windows[i], infos[i], batch.value(windows[i]));
        // The batch shares one fence, so it waits as long as its most patient process allows: 0.2
        // and 1.5 seconds give 1.5. If no window exists or all timeouts are 0, the default below
        // applies.
        timeout = std::max(timeout, timeouts_.value(pidOf(windows[i]), kDefaultTimeout));
    }
    const bool answered = fenceLocked(windows, timeout > 0 ? timeout : kDefaultTimeout);
    forgetReadFramesLocked();
    // Has to follow the forgetting above, which also empties readBack_. The expiry after it makes
    // sure the set does not outlive this turn.
    readBack_ = QSet<xcb_window_t>(windows.cbegin(), windows.cend());
    expireReadFramesLocked();
    return answered;
}

bool Backend::unmaximizeLocked(const QList<xcb_window_t>& windows, const QList<ClientInfo>& infos) {
    const xcb_atom_t maxV = req_->atom(Atom::NetWmStateMaximizedVert);
    const xcb_atom_t maxH = req_->atom(Atom::NetWmStateMaximizedHorz);
    QList<xcb_window_t> maximized;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (infos[i].exists && (infos[i].has(maxV) || infos[i].has(maxH))) {
            maximized.append(windows[i]);
        }
    }
    if (maximized.isEmpty()) return false;
    // Maximised windows ignore moves, and their decoration differs: back to
    // normal first, then the move is computed with the extents it ends with.
    for (xcb_window_t w : maximized) req_->sendToRoot(w, Atom::NetWmState, {0, maxV, maxH, 2, 0});
    fenceLocked(maximized, kDefaultTimeout);
    return true;
}

void Backend::sendFrameLocked(xcb_window_t window, const ClientInfo& info,
                              const PendingFrame& frame) {
    // A parked window starts from the frame it was last asked for, not the one the server still
    // has. Whatever the request leaves out is taken from there: a new position alone keeps the
    // current size.
    const QRect current = parked_.value(window, info.outer());
    const QRect target(frame.position.value_or(current.topLeft()),
                       frame.size.value_or(current.size()));
    // Overlapping a monitor by a single pixel is enough to count as on screen.
    const bool onMonitor = std::any_of(monitors_.begin(), monitors_.end(),
                                       [&](const QRect& m) { return m.intersects(target); });
    if (!onMonitor) {
        // Most managers keep part of a window on screen whatever is asked:
        // a window parked off every monitor is iconified instead, and reads
        // back the frame asked for.
        if (!parked_.contains(window) && !info.has(req_->atom(Atom::NetWmStateHidden))) {
            req_->sendToRoot(window, Atom::WmChangeState, {kIconicState, 0, 0, 0, 0});
            ++writes;
        }
        if (!parked_.contains(window)) hiddenChanged();
        parked_.insert(window, target);
        return;
    }
    const bool wasParked = parked_.remove(window) > 0;
    if (wasParked) {
        restoring_.insert(window);
        hiddenChanged();
    }
    // While parked, the window was never really moved, so the server still has its old geometry.
    // Coming back needs position and size both sent, even if only one was asked for now.
    const bool position = frame.position.has_value() || wasParked;
    const bool size = frame.size.has_value() || wasParked;
    const auto data = moveResizeData(target, info.frameExtents, info.gtkExtents, position, size);
    if (supported_.contains(req_->atom(Atom::NetMoveResizeWindow))) {
        req_->sendToRoot(window, Atom::NetMoveResizeWindow, data);
    } else {
        // The protocol reads the values in the order of the mask bits: x, y, width, height. They
        // must be appended in that order, and only for bits that are set.
        std::uint16_t mask = 0;
        std::vector<std::uint32_t> values;
        if (position) {
            mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            values.insert(values.end(), {data[1], data[2]});
        }
        if (size) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values.insert(values.end(), {data[3], data[4]});
        }
        xcb_configure_window(req_->raw(), window, mask, values.data());
    }
    // Mapping is what ends the iconic state. It follows the move so that the new frame is
    // requested before the window is shown.
    if (wasParked) xcb_map_window(req_->raw(), window);
    ++writes;
}

// A flush already ends in a fence, so a second one is made only when nothing is queued.
bool Backend::fence() {
    std::lock_guard lock(mutex_);
    if (!pending_.isEmpty()) return flush();
    return fenceLocked({}, kDefaultTimeout);
}

// Queued frames go first, so the manager sees requests in the order callers made them. No fence
// follows, hence the explicit xcb_flush() to push the message out of the buffer.
void Backend::send(xcb_window_t window, Atom type, std::array<std::uint32_t, 5> data) {
    std::lock_guard lock(mutex_);
    if (!pending_.isEmpty()) flush();
    forgetReadFramesLocked();
    req_->sendToRoot(window, type, data);
    xcb_flush(req_->raw());
    ++writes;
}

void Backend::iconify(xcb_window_t window) {
    send(window, Atom::WmChangeState, {kIconicState, 0, 0, 0, 0});
}

void Backend::deiconify(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (!pending_.isEmpty()) flush();
    forgetReadFramesLocked();
    // Iconic to normal is the client mapping its window again.
    xcb_map_window(req_->raw(), window);
    xcb_flush(req_->raw());
    ++writes;
}

// The second value is the timestamp of the request, which managers may compare with the latest
// user activity before letting a window take the focus.
void Backend::activate(xcb_window_t window) {
    send(window, Atom::NetActiveWindow, {2, lastTime_.load(), 0, 0, 0});
}

// Asks the manager to restack with no sibling named, which means above all others. Without support
// for that message, a plain configure request asks for the same.
void Backend::raise(xcb_window_t window) {
    if (supports(Atom::NetRestackWindow)) {
        send(window, Atom::NetRestackWindow, {2, 0, XCB_STACK_MODE_ABOVE, 0, 0});
        return;
    }
    std::lock_guard lock(mutex_);
    forgetReadFramesLocked();
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(req_->raw(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(req_->raw());
}

// --- the fence --------------------------------------------------------------

bool Backend::waitFor(const std::function<bool(xcb_generic_event_t*)>& matches, double seconds) {
    QElapsedTimer clock;
    clock.start();
    xcb_connection_t* c = req_->raw();
    for (;;) {
        // The queue is emptied before polling because xcb may already have read events off the
        // socket, and poll() would not wake for those.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool found = matches(event);
            std::free(event);
            if (found) return true;
        }
        if (xcb_connection_has_error(c)) return false;
        const double left = seconds - double(clock.nsecsElapsed()) / 1e9;
        if (left <= 0) return false;
        // Waits at least one millisecond: with 0.4 ms left the conversion gives 0, and poll()
        // would return at once and spin until the deadline.
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, std::max(1, int(left * 1000)));
    }
}

bool Backend::fenceLocked(const QList<xcb_window_t>& touched, double timeout) {
    ++fences;
    // Whatever was asked before is done once the manager answers.
    forgetReadFramesLocked();
    xcb_connection_t* c = req_->raw();
    // Drop what earlier waits left behind (a late answer must not end this one).
    while (xcb_generic_event_t* stale = xcb_poll_for_event(c)) std::free(stale);
    if (fenceOk_) {
        // The manager handles requests in order: once it answers this one,
        // every earlier move and resize is done.
        req_->sendToRoot(probe_, Atom::NetRequestFrameExtents, {0, 0, 0, 0, 0});
        xcb_flush(c);
        const xcb_atom_t extents = req_->atom(Atom::NetFrameExtents);
        return waitFor(
            [this, extents](xcb_generic_event_t* e) {
                // The top bit marks events sent by another client rather than the server. Masking
                // it off lets both kinds match: a configure notification sent by the manager
                // arrives as 150, and 150 & 0x7F is 22, its plain type.
                if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return p->window == probe_ && p->atom == extents;
            },
            timeout);
    }
    xcb_flush(c);
    auto configured = [&touched](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
        return touched.contains(reinterpret_cast<xcb_configure_notify_event_t*>(e)->window);
    };
    // With no windows to watch, a round trip shows only that the server has processed the earlier
    // requests, not that the manager has acted on them.
    if (touched.isEmpty()) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    }
    // One configure notification is not enough (a manager moves and resizes
    // in separate steps): wait until they stop coming.
    if (!waitFor(configured, timeout)) return false;
    // Each further notification restarts the quiet time. If they come 3 and 7 ms after the first,
    // the wait ends at about 12 ms.
    while (waitFor(configured, kQuiet)) {
    }
    return true;
}

// --- hooks --------------------------------------------------------------------

bool flushWrites() {
    const std::shared_ptr<Backend> b = activeBackend();
    if (!b) return false;
    return b->fence();
}

// This and the counters below give 0 without a backend. The local shared_ptr keeps the backend
// alive for the length of the call, even if its owner lets go meanwhile.
std::uint64_t fenceCount() {
    const std::shared_ptr<Backend> b = activeBackend();
    return b ? b->fences.load() : 0;
}

std::uint64_t writeCount() {
    const std::shared_ptr<Backend> b = activeBackend();
    return b ? b->writes.load() : 0;
}

std::uint64_t trackedWindowCount() {
    const std::shared_ptr<Backend> b = activeBackend();
    return b ? b->trackedWindows() : 0;
}

std::uint64_t readCount() {
    const std::shared_ptr<Backend> b = activeBackend();
    return b ? b->request().reads.load() : 0;
}

bool fenceAnswered() {
    const std::shared_ptr<Backend> b = activeBackend();
    return b && b->fenceAnswered();
}

}  // namespace ordivo::x11
