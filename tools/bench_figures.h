// The summary the benchmark tools print for a series of timed runs.
#pragma once

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

namespace ordivo::bench {

struct Figures {
    double median, mean, worst;
};

// The CPU time this thread has used, in milliseconds: unlike the wall
// clock, it does not count the time other processes hold the cores.
inline double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline Figures figures(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double sum = std::accumulate(times.begin(), times.end(), 0.0);
    return {times[times.size() / 2], sum / double(times.size()), times.back()};
}

}  // namespace ordivo::bench
