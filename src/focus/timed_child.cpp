#include "focus/timed_child.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace ordivo {

namespace {

// How long a child that was asked to end may take before it is killed.
constexpr int kGraceMs = 2000;

// Ends the child's whole process group: whatever it started goes with it.
void endGroup(QProcess& child, int signal) {
    const qint64 pid = child.processId();
    if (pid > 0) ::kill(-pid_t(pid), signal);
}

}  // namespace

std::optional<QByteArray> runTimed(QProcess& child, double timeout) {
    // A group of its own, so that the time-out reaches the programs it starts.
    child.setChildProcessModifier([] { ::setpgid(0, 0); });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted()) return std::nullopt;
    if (!child.waitForFinished(int(std::max(0.0, timeout) * 1000))) {
        endGroup(child, SIGTERM);
        if (!child.waitForFinished(kGraceMs)) {
            endGroup(child, SIGKILL);
            child.waitForFinished(-1);
        }
    }
    return child.readAllStandardOutput();
}

}  // namespace ordivo
