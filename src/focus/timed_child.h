#pragma once

#include <QByteArray>
#include <QProcess>
#include <QThreadPool>
#include <optional>

namespace ordivo {

// Starts the prepared `child` in a process group of its own and waits for it
// to end. Past `timeout` seconds the whole group is asked to end, and killed
// when it has not after a short grace. Returns everything the child wrote to
// standard output, also when it was ended; none when it could not start.
// Blocks the calling thread for the child's whole life.
std::optional<QByteArray> runTimed(QProcess& child, double timeout);

// Runs `work`, which waits for a child, on a thread of Qt's pool: the pool
// may start another thread for other work meanwhile.
template <typename Work>
auto whileBlocked(Work work) {
    QThreadPool::globalInstance()->releaseThread();
    auto result = work();
    QThreadPool::globalInstance()->reserveThread();
    return result;
}

}  // namespace ordivo
