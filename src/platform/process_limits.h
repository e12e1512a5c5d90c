#pragma once

#include <cstdint>
#include <optional>

// The process's resource limits.
namespace ordivo::ProcessLimits {

// Raises the soft limit on open files to the hard limit: the usual soft
// limit of 1,024 is small for a program that holds every window's
// notifications, the agent server's connections and its worker threads.
// The limit in force afterwards; none when it cannot be read.
std::optional<std::uint64_t> raiseOpenFiles();

}  // namespace ordivo::ProcessLimits
