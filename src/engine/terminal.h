#pragma once

#include <QHash>
#include <cstdint>
#include <optional>

// The terminal processes this application started for terminal companions.
namespace ordivo::Terminal {

// Per process id of a terminal process: whether this application started it.
// Filled by the claim, once per process.
QHash<std::int32_t, bool>& ours();

// The cached verdict for a process; none when it was never asked.
std::optional<bool> cachedOurs(std::int32_t pid);

// Asks the process's command line (the platform's process list) whether it
// carries the launch option this application gives its terminals, and caches
// the answer. A process that cannot be read is not ours.
bool isOurs(std::int32_t pid);

// Drops a process's verdict when it ends, so that a later process that
// reuses its id is asked afresh.
void forget(std::int32_t pid);

}  // namespace ordivo::Terminal
