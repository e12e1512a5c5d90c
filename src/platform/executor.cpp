/*
 * Passes each job through a gate that it shares with the executor: the job enters before its work
 * and leaves after it, and results are posted only while the gate is open.
 */
#include "platform/executor.h"

#include <QThreadPool>

namespace ordivo {

Executor::~Executor() {
    shutdown();
}

void Executor::shutdown() {
    gate_->close();
}

void Executor::run(std::function<void()> work, Job job) {
    start([gate = gate_, work = std::move(work), job] {
        if (!gate->enter(job)) return;
        work();
        gate->leave(job);
    });
}

bool Executor::Gate::enter(Job job) {
    const std::lock_guard lock(mutex);
    if (!open) return false;
    if (job == Job::reachesPlatform) ++running;
    return true;
}

void Executor::Gate::leave(Job job) {
    if (job != Job::reachesPlatform) return;
    const std::lock_guard lock(mutex);
    if (--running == 0) idle.notify_all();
}

void Executor::Gate::post(MainLoop& loop, std::function<void()> completion) {
    const std::lock_guard lock(mutex);
    // Posting under the lock matters for holdsItsOwn jobs: closing does not wait for them, so only
    // the lock keeps a shutdown from finishing mid-post.
    if (open) loop.post(std::move(completion));
}

void Executor::Gate::close() {
    std::unique_lock lock(mutex);
    open = false;
    // Waiting releases the mutex, so running jobs can still leave: from 2 to 1 nobody is woken, at
    // 0 this returns.
    idle.wait(lock, [this] { return running == 0; });
}

void ThreadPoolExecutor::start(std::function<void()> job) {
    QThreadPool::globalInstance()->start(std::move(job));
}

}  // namespace ordivo
