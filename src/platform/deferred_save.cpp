/*
 * Turns a stream of change requests into numbered writes: a timer bounds how often a snapshot is
 * taken, the executor encodes and writes it, and a counter shared with the jobs under a mutex
 * decides whether each write may still land.
 */
#include "platform/deferred_save.h"

#include "platform/executor.h"

namespace ordivo {

DeferredSave::DeferredSave(MainLoop& loop, Executor& executor, Snapshot snapshot, double interval)
    : loop_(loop), executor_(executor), snapshot_(std::move(snapshot)), interval_(interval) {}

DeferredSave::~DeferredSave() {
    flush();
}

void DeferredSave::Order::land(std::uint64_t number, const Write& write) {
    const std::lock_guard lock(mutex);
    // If flush lands number 4 while job 3 is still queued, job 3 later finds 3 <= 4 and leaves the
    // newer file alone.
    if (number <= written) return;
    write();
    written = number;
}

void DeferredSave::request() {
    if (timer_.active()) return;
    timer_ = loop_.after(interval_, [this] { start(); });
}

void DeferredSave::start() {
    Write write = snapshot_();
    if (!write) return;
    const std::uint64_t number = ++issued_;
    // Waited for when the executor shuts down, so a write in progress is
    // never cut off with the process.
    executor_.run(
        [order = order_, number, write = std::move(write)] { order->land(number, write); });
}

bool DeferredSave::pending() const {
    if (timer_.active()) return true;
    const std::lock_guard lock(order_->mutex);
    return order_->written < issued_;
}

void DeferredSave::flush() {
    if (!pending()) return;
    timer_.cancel();
    const Write write = snapshot_();
    if (!write) return;
    order_->land(++issued_, write);
}

}  // namespace ordivo
