#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace ordivo {

// One process as the system's process list shows it.
struct ProcessInfo {
    std::int32_t parentPid = 0;
    // The arguments joined by single spaces, as a process list prints them;
    // "[name]" for a process without arguments (a kernel thread).
    QString commandLine;
};

// Reads a process from a proc file system: the arguments from "cmdline"
// (separated by NUL bytes) and the parent from "stat". None when the process
// does not exist or cannot be read. `procRoot` is the mount point.
std::optional<ProcessInfo> readProcProcess(std::int32_t pid,
                                           const QString& procRoot = QStringLiteral("/proc"));

}  // namespace ordivo
