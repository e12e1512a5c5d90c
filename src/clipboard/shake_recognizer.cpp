#include "clipboard/shake_recognizer.h"

#include <algorithm>
#include <cmath>

namespace ordivo {

ShakeRecognizer::Thresholds ShakeRecognizer::thresholds(Sensitivity sensitivity) {
    switch (sensitivity) {
        case Sensitivity::low:
            return {6, 1.0, 40};
        case Sensitivity::medium:
            return {4, 0.7, 25};
        case Sensitivity::high:
            return {3, 0.6, 20};
    }
    return {4, 0.7, 25};
}

ShakeRecognizer::Sensitivity ShakeRecognizer::sensitivityNamed(const QString& name) {
    if (name == QLatin1String("low")) return Sensitivity::low;
    if (name == QLatin1String("high")) return Sensitivity::high;
    return Sensitivity::medium;
}

ShakeRecognizer::Result ShakeRecognizer::feed(double x, double t) {
    const Thresholds row = thresholds(sensitivity);
    if (last && (t - last->t > maxPause || std::abs(x - last->x) > maxJump)) {
        legStart.reset();
        direction = 0;
        reversals.clear();
    }
    last = Sample{x, t};
    // An entry exactly one window old still counts.
    reversals.removeIf([&](double began) { return t - began > row.window; });
    if (!legStart) {
        legStart = Sample{x, t};
        return Result::progressOf(0);
    }
    if (direction == 0) {
        // The first stroke runs from the first sample.
        if (std::abs(x - legStart->x) >= row.minStroke) {
            direction = legStart->x < x ? 1 : -1;
            extreme = Sample{x, t};
        }
    } else if (direction * (x - extreme.x) > 0) {
        extreme = Sample{x, t};
    } else if (direction * (extreme.x - x) >= row.minStroke) {
        // Back far enough: the stroke is complete. It counts by when it
        // began, so a slow one flips the direction without counting.
        if (t - legStart->t <= row.window) reversals.append(legStart->t);
        legStart = extreme;
        extreme = Sample{x, t};
        direction = -direction;
    }
    const auto n = int(reversals.size());
    if (n < row.reversals) return Result::progressOf(std::min(double(n) / row.reversals, 1.0));
    reset();
    return Result::firedResult();
}

void ShakeRecognizer::reset() {
    last.reset();
    legStart.reset();
    direction = 0;
    reversals.clear();
}

}  // namespace ordivo
