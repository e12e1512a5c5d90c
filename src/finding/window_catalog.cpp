/*
 * Keeps the window list and its pictures up to date through two independent asynchronous passes,
 * each guarded by a flag so that it never overlaps itself. A list pass runs from refresh to
 * listed, which also drops the pictures of windows that are gone. A picture pass runs from tick
 * through captureFront to merge, which adds the new pictures and trims them to the byte budget.
 * Results come back to the main loop, so the members are changed there without locks. Callbacks
 * hold a QPointer because the catalog may be destroyed while work is under way.
 */
#include "finding/window_catalog.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "app/app_state.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// A view watching gets pictures of this many windows, front-most first, each
// at most this many pixels wide.
constexpr qsizetype kPictured = 24;
constexpr double kPictureWidth = 520;
// How old the list may be before an application switch or a desktop change
// lists again, and before a picture tick does.
constexpr double kStaleOnSwitch = 2;
constexpr double kStaleOnTick = 3;

// The window server's numbers, front to back, off-screen windows included.
QList<std::uint32_t> stackingOrder(const WindowServer& server) {
    QList<std::uint32_t> order;
    for (const WindowInfo& w : server.windowList(false)) {
        // Number 0 is left out, so it can neither take a place in the order nor be asked for as a
        // picture.
        if (w.number != 0) order.append(w.number);
    }
    return order;
}

}  // namespace

// Starting at minus infinity makes the first age check report a stale list whatever the clock
// reads.
WindowCatalog::WindowCatalog(AppState& state)
    : state_(state), lastList_(-std::numeric_limits<double>::infinity()) {
    NotificationCenter& centre =
        Platform::current().notifications(NotificationCenterKind::Workspace);
    QPointer<WindowCatalog> self(this);
    for (const QString& name : {WorkspaceNotification::didActivateApplication,
                                WorkspaceNotification::activeSpaceDidChange}) {
        observers_.append(centre.addObserver(name, [self](const Notification&) {
            if (self && self->listOlderThan(kStaleOnSwitch)) self->refresh();
        }));
    }
}

// The timer and the observers are registered outside this object and would otherwise go on firing
// after it is gone.
WindowCatalog::~WindowCatalog() {
    timer_.cancel();
    NotificationCenter& centre =
        Platform::current().notifications(NotificationCenterKind::Workspace);
    for (const NotificationCenter::Token token : observers_) centre.removeObserver(token);
}

bool WindowCatalog::listOlderThan(double seconds) const {
    // The age counts from the start of a pass, so a list still being made already counts as fresh
    // and the switch and tick checks do not ask for it again.
    return Platform::current().loop().now() - lastList_ > seconds;
}

void WindowCatalog::refresh(ListHandler then) {
    if (then) waiting_.append(std::move(then));
    // One pass at a time: whoever asks meanwhile is served by the running one.
    if (refreshing_) return;
    refreshing_ = true;
    Platform& platform = Platform::current();
    lastList_ = platform.loop().now();
    // The screens are copied here so that the worker function does not touch the application state
    // from another thread.
    QList<WindowIndex::Monitor> monitors;
    for (const Screen& s : state_.screens()) monitors.append({s.key, s.name, s.space});
    QPointer<WindowCatalog> self(this);
    platform.executor().run<QList<WindowIndex::Item>>(
        platform.loop(), [monitors] { return WindowIndex::all(monitors); },
        [self](QList<WindowIndex::Item> items) {
            if (self) self->listed(items);
        });
}

void WindowCatalog::listed(const QList<WindowIndex::Item>& items) {
    // Cleared before anything is announced, so that a slot or callback calling refresh starts a
    // new pass instead of waiting on this finished one.
    refreshing_ = false;
    items_ = items;
    QSet<std::uint32_t> listed;
    for (const WindowIndex::Item& item : items_) listed.insert(item.id);
    const qsizetype before = previews_.size();
    for (auto it = previews_.begin(); it != previews_.end();) {
        // Erasing returns the next valid iterator; advancing an erased one would be undefined.
        it = listed.contains(it.key()) ? std::next(it) : previews_.erase(it);
    }
    // Views hear of the new list before the waiting callbacks run, so a callback finds them
    // already updated.
    Q_EMIT itemsChanged();
    if (previews_.size() != before) Q_EMIT previewsChanged();
    // Taken first: a callback may ask for the next pass.
    const QList<ListHandler> callbacks = std::exchange(waiting_, {});
    for (const ListHandler& callback : callbacks) callback(items);
}

void WindowCatalog::watch(const QString& key, double every) {
    const auto found = watchers_.constFind(key);
    if (found != watchers_.cend() && *found == every) return;
    watchers_.insert(key, every);
    restartTimer();
    // A new watch gets its pictures now instead of waiting for the timer.
    tick();
}

void WindowCatalog::stopWatching(const QString& key) {
    if (!watchers_.remove(key)) return;
    restartTimer();
}

// Replaces the timer by one at the smallest interval. With watches at 2 and 5 seconds it runs
// every 2; when the first ends it is restarted at 5.
void WindowCatalog::restartTimer() {
    timer_.cancel();
    timer_ = TimerHandle();
    // Must come before the minimum is taken: an empty hash has no smallest element to dereference.
    if (watchers_.isEmpty()) return;
    const double every = *std::min_element(watchers_.cbegin(), watchers_.cend());
    QPointer<WindowCatalog> self(this);
    timer_ = Platform::current().loop().every(every, [self] {
        if (self) self->tick();
    });
}

void WindowCatalog::tick() {
    // The pictures below are of the list as it is; a fresh one comes later.
    if (listOlderThan(kStaleOnTick)) refresh();
    Platform& platform = Platform::current();
    // A tick during a running capture is skipped, not queued. Without the capture permission the
    // list is still renewed above, but no pictures are asked for.
    if (capturing_ || !platform.screenCapture().preflight()) return;
    // Stays set across both asynchronous steps and is cleared in merge. A path that ended without
    // reaching merge would stop all later pictures.
    capturing_ = true;
    // The stacking order is read where the list is read: off the main thread.
    const WindowServer& server = platform.windowServer();
    QPointer<WindowCatalog> self(this);
    platform.executor().run<QList<std::uint32_t>>(
        platform.loop(), [&server] { return stackingOrder(server); },
        [self](QList<std::uint32_t> order) {
            if (self) self->captureFront(order);
        });
}

void WindowCatalog::captureFront(const QList<std::uint32_t>& order) {
    // Uses the list held at this moment, which a refresh may have replaced since the tick. With
    // fewer than 24 windows, mid simply returns them all.
    const QList<WindowIndex::Item> front = WindowIndex::sorted(items_, order).mid(0, kPictured);
    QList<std::uint32_t> numbers;
    for (const WindowIndex::Item& item : front) numbers.append(item.id);
    QPointer<WindowCatalog> self(this);
    WindowShots::capture(numbers, kPictureWidth, true,
                         [self, order](const WindowShots::Shots& shots) {
                             if (self) self->merge(shots, order);
                         });
}

void WindowCatalog::merge(const WindowShots::Shots& shots, const QList<std::uint32_t>& order) {
    capturing_ = false;
    // Starts from the old pictures, so a window that has fallen behind the front 24 keeps its last
    // one as long as the budget allows.
    QHash<std::uint32_t, QImage> next = previews_;
    for (auto it = shots.cbegin(); it != shots.cend(); ++it) next.insert(it.key(), it.value());
    keepWithinBudget(next, order);
    // QImage compares by content, so recapturing windows that look the same neither replaces the
    // stored images nor makes the views rebuild.
    if (next == previews_) return;
    previews_ = std::move(next);
    Q_EMIT previewsChanged();
}

// The budget is 33,554,432 bytes. A 520 by 325 picture at 4 bytes a pixel takes 676,000, so 49 of
// them fit and a fiftieth pushes out the one furthest back.
void WindowCatalog::keepWithinBudget(QHash<std::uint32_t, QImage>& previews,
                                     const QList<std::uint32_t>& order) {
    qsizetype bytes = 0;
    for (const QImage& image : previews) bytes += image.sizeInBytes();
    if (bytes <= previewBudget) return;
    // Back to front; a window the order does not know counts as furthest back.
    QHash<std::uint32_t, qsizetype> places;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (previews.contains(order[i])) places.insert(order[i], i);
    }
    QList<std::pair<qsizetype, std::uint32_t>> ranked;
    for (auto it = previews.cbegin(); it != previews.cend(); ++it) {
        // The fallback place is one past the last. For the order 7, 3, 9 and pictures of 7, 3 and
        // 5, the places are 0, 1 and 3, so 5 goes first, then 3.
        ranked.append({places.value(it.key(), order.size()), it.key()});
    }
    // Largest place first; equal places are decided by the higher window number, so the outcome
    // does not depend on hash order.
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    for (const auto& [place, number] : ranked) {
        if (bytes <= previewBudget) break;
        // The size has to be read before the removal, since a missing entry would yield a null
        // image of 0 bytes.
        bytes -= previews.value(number).sizeInBytes();
        previews.remove(number);
    }
}

QList<WindowIndex::Item> WindowCatalog::frontToBack() const {
    // Asks the window server directly on the calling thread, so the caller waits for the answer,
    // unlike in the picture pass.
    return WindowIndex::sorted(items_, stackingOrder(Platform::current().windowServer()));
}

}  // namespace ordivo
