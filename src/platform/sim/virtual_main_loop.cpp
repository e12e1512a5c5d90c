/*
 * Runs scheduled work on a clock that moves only inside `advance`. The queue is a map sorted by
 * due time and then by a running number, so its first live entry is the next to run. Cancelled
 * entries stay queued until they reach the front and are dropped there.
 */
#include "platform/sim/virtual_main_loop.h"

#include <algorithm>
#include <cmath>

namespace ordivo::sim {

VirtualMainLoop::VirtualMainLoop(double startDate) : startDate_(startDate) {}

double VirtualMainLoop::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

double VirtualMainLoop::dateNow() const {
    return startDate_ + now();
}

void VirtualMainLoop::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    schedule(now_, -1, std::move(work));
}

TimerHandle VirtualMainLoop::after(double seconds, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    // Negative, infinite and NaN delays count as zero, so `after(-3, work)` is due at the current
    // time.
    const double delay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    return schedule(now_ + delay, -1, std::move(work));
}

TimerHandle VirtualMainLoop::every(double seconds, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    const double interval = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    return schedule(now_ + interval, interval, std::move(work));
}

TimerHandle VirtualMainLoop::schedule(double due, double interval, std::function<void()> work) {
    auto state = std::make_shared<TimerHandle::State>();
    // The running number keeps keys unique; with two equal keys `emplace` would drop the later
    // item.
    queue_.emplace(Key{due, sequence_++}, Item{state, std::move(work), interval});
    return TimerHandle(state);
}

void VirtualMainLoop::advance(double seconds) {
    const double target = now() + (std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0);
    // A repeating timer with interval 0 would spin for ever; a generous bound
    // on one call turns that bug into a visible stop.
    for (int guard = 0; guard < 1000000; ++guard) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            auto it = queue_.begin();
            while (it != queue_.end() && it->second.state->cancelled) it = queue_.erase(it);
            if (it == queue_.end() || it->first.first > target) break;
            // An item can lie behind the clock after a nested `advance` from its own work, and the
            // clock must not go back.
            now_ = std::max(now_, it->first.first);
            item = std::move(it->second);
            queue_.erase(it);
            if (item.interval >= 0) {
                // Requeued before the work runs, with the same state, so the work can cancel its
                // own timer. With interval 2, `advance(5)` from 0 runs it at 2 and 4 and leaves it
                // due at 6.
                queue_.emplace(Key{now_ + std::max(item.interval, 1e-6), sequence_++},
                               Item{item.state, item.work, item.interval});
            } else {
                item.state->done = true;
            }
        }
        // Called with the lock released, so other threads can schedule or cancel meanwhile.
        item.work();
    }
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, target);
}

int VirtualMainLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(
        queue_.begin(), queue_.end(), [](const auto& kv) { return !kv.second.state->cancelled; }));
}

}  // namespace ordivo::sim
