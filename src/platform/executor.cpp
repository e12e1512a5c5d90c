#include "platform/executor.h"

#include <QThreadPool>

namespace ordivo {

void ThreadPoolExecutor::run(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}

}  // namespace ordivo
