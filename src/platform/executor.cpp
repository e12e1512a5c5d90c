#include "platform/executor.h"

#include <QThreadPool>

namespace ordivo {

Executor::~Executor() {
    gate_->close();
}

void Executor::run(std::function<void()> work) {
    start([gate = gate_, work = std::move(work)] {
        if (gate->isOpen()) work();
    });
}

bool Executor::Gate::isOpen() {
    const std::lock_guard lock(mutex);
    return open;
}

void Executor::Gate::post(MainLoop& loop, std::function<void()> completion) {
    const std::lock_guard lock(mutex);
    if (open) loop.post(std::move(completion));
}

void Executor::Gate::close() {
    const std::lock_guard lock(mutex);
    open = false;
}

void ThreadPoolExecutor::start(std::function<void()> job) {
    QThreadPool::globalInstance()->start(std::move(job));
}

}  // namespace ordivo
