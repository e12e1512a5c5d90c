#include "engine/native/swipe_recognizer.h"

#include <cmath>

#include "platform/platform.h"

namespace ordivo {

namespace {

// How far the fingers travel before a touch is a swipe, in pad widths.
constexpr double kTravel = 0.015;
// A swipe is horizontal when its vertical travel, this much enlarged, is
// still below its horizontal one.
constexpr double kHorizontalBias = 1.2;

Point meanOf(const QList<Point>& points) {
    if (points.isEmpty()) return {};
    Point sum;
    for (const Point& p : points) {
        sum.x += p.x;
        sum.y += p.y;
    }
    return Point{sum.x / points.size(), sum.y / points.size()};
}

}  // namespace

void SwipeRecognizer::handle(const TouchFrame& frame) {
    if (state_ != State::idle && frame.device != device_) return;
    const int n = int(frame.points.size());
    const Point m = meanOf(frame.points);
    switch (state_) {
        case State::idle:
            arm(frame, n, m);
            break;
        case State::pending:
            pending(n, m);
            break;
        case State::active:
            active(n, m);
            break;
        case State::ignored:
            if (n <= 2) state_ = State::idle;
            break;
    }
}

void SwipeRecognizer::arm(const TouchFrame& frame, int n, Point mean) {
    if (n < 3) return;
    device_ = frame.device;
    if (n >= 5) {
        state_ = State::ignored;
        return;
    }
    state_ = State::pending;
    fingerCount_ = n;
    start_ = mean;
    if (onArm) onArm();
}

bool SwipeRecognizer::leaves(int n) {
    if (n <= 2) {
        state_ = State::idle;
    } else if (n >= 5) {
        state_ = State::ignored;
    } else {
        return false;
    }
    return true;
}

void SwipeRecognizer::pending(int n, Point mean) {
    if (leaves(n)) return;
    if (n != fingerCount_) {
        // A finger more or less moves the mean: start measuring again.
        fingerCount_ = n;
        start_ = mean;
        return;
    }
    const double ax = std::abs(mean.x - start_.x);
    const double ay = std::abs(mean.y - start_.y);
    if (ax >= kTravel && ay * kHorizontalBias < ax) {
        state_ = State::active;
        origin_ = mean.x;
        lastDX_ = 0;
    } else if (ay >= kTravel) {
        state_ = State::ignored;
    }
}

void SwipeRecognizer::active(int n, Point mean) {
    if (leaves(n)) return;
    if (n != fingerCount_) {
        // Three to four fingers or back: the displacement goes on from
        // where it was instead of jumping with the mean.
        fingerCount_ = n;
        origin_ = mean.x - lastDX_;
    }
    lastDX_ = mean.x - origin_;
    if (onChange) onChange(lastDX_);
}

MultitouchMonitor& MultitouchMonitor::shared() {
    static MultitouchMonitor instance;
    return instance;
}

bool MultitouchMonitor::forwards(QHash<std::uint64_t, int>& lastCount, std::uint64_t device,
                                 int fingers) {
    const bool wasTouch = lastCount.value(device) > 2;
    lastCount.insert(device, fingers);
    return fingers > 2 || wasTouch;
}

bool MultitouchMonitor::start() {
    stop();
    // Taken here: the frames may come on a thread that must not reach for
    // the current context.
    MainLoop* loop = &Platform::current().loop();
    return Platform::current().desktopSwitching().startTouchFrames(
        [this, loop](const TouchFrame& frame) { contactCallback(*loop, frame); });
}

void MultitouchMonitor::stop() {
    Platform::current().desktopSwitching().stopTouchFrames();
    const QMutexLocker locker(&lock_);
    lastCount_.clear();
}

void MultitouchMonitor::contactCallback(MainLoop& loop, const TouchFrame& frame) {
    {
        const QMutexLocker locker(&lock_);
        if (!forwards(lastCount_, frame.device, int(frame.points.size()))) return;
    }
    loop.post([this, frame] {
        if (onFrame) onFrame(frame);
    });
}

}  // namespace ordivo
