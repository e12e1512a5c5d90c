#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace ordivo {

// Tells when the pointer has been shaken: several quick side-to-side strokes
// within a short time. It sees only the horizontal position (points) and the
// event time (seconds) of each pointer movement; no timers, no system calls.
struct ShakeRecognizer {
    enum class Sensitivity { low, medium, high };

    // One row of the threshold table.
    struct Thresholds {
        int reversals;     // completed strokes needed
        double window;     // seconds a stroke's start counts for
        double minStroke;  // points a stroke must cover
    };
    static Thresholds thresholds(Sensitivity sensitivity);

    // "low", "medium" and "high"; any other text (or none) is medium.
    static Sensitivity sensitivityNamed(const QString& name);

    // A pause longer than this, or a jump wider than that, between two
    // samples starts the gesture again.
    static constexpr double maxPause = 0.12;
    static constexpr double maxJump = 300;

    struct Sample {
        double x = 0;
        double t = 0;
    };

    // The outcome of one sample: the share of the needed strokes made so
    // far (0...1), or fired.
    struct Result {
        bool fired = false;
        double progress = 0;
        static Result firedResult() { return {true, 1}; }
        static Result progressOf(double share) { return {false, share}; }
        friend bool operator==(const Result&, const Result&) = default;
    };

    Result feed(double x, double t);
    // Forgets the gesture; the sensitivity and the farthest point stay.
    void reset();

    Sensitivity sensitivity = Sensitivity::medium;
    std::optional<Sample> last;
    std::optional<Sample> legStart;
    Sample extreme;
    double direction = 0;
    // For each completed stroke still inside the window, when it began.
    QList<double> reversals;
};

}  // namespace ordivo
