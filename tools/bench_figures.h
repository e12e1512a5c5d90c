// The summary the benchmark tools print for a series of timed runs.
#pragma once

#include <algorithm>
#include <numeric>
#include <vector>

namespace ordivo::bench {

struct Figures {
    double median, mean, worst;
};

inline Figures figures(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double sum = std::accumulate(times.begin(), times.end(), 0.0);
    return {times[times.size() / 2], sum / double(times.size()), times.back()};
}

}  // namespace ordivo::bench
