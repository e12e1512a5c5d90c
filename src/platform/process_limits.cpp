/*
 * Lifts the soft limit to the hard one, which needs no privilege; when setrlimit refuses, the
 * limit read before is still the one reported.
 */
#include "platform/process_limits.h"

#include <sys/resource.h>

namespace ordivo::ProcessLimits {

std::optional<std::uint64_t> raiseOpenFiles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace ordivo::ProcessLimits
