/*
 * Turns the valuator values of a raw motion into wheel deltas and keeps the state of one scroll
 * run. The two free functions hold no state. In SmoothScroll, motion() opens a run, quiet() closes
 * it, and emulatedClick() answers from the state in between.
 */
#include "platform/x11/x11_input_scroll.h"

#include <cmath>
#include <utility>

namespace ordivo::x11 {

namespace {

InputEvent scrollEvent(int phase, QPointF points) {
    InputEvent e;
    e.type = EventType::ScrollWheel;
    e.hasPreciseScrollingDeltas = true;
    e.phase = phase;
    e.scrollDeltaX = points.x();
    e.scrollDeltaY = points.y();
    return e;
}

}  // namespace

std::optional<QPointF> scrollPoints(const QList<ScrollValuator>& axes,
                                    const ValuatorValues& values) {
    QPointF points;
    bool moved = false;
    for (const ScrollValuator& a : axes) {
        const auto it = values.constFind(a.number);
        // A zero increment would divide by zero, and a zero value must not count as movement.
        if (it == values.cend() || a.increment == 0 || *it == 0) continue;
        // Valuators grow downwards and rightwards, the wheel's deltas the
        // other way.
        const double p = -*it / a.increment * kPointsPerScrollUnit;
        (a.vertical ? points.ry() : points.rx()) += p;
        // A value of 30 with increment 15 adds -30 points. Two axes may cancel out, so this flag
        // tells movement, not the sum.
        moved = true;
    }
    if (!moved) return std::nullopt;
    return points;
}

bool wholeUnits(const QList<ScrollValuator>& axes, const ValuatorValues& values) {
    bool any = false;
    for (const ScrollValuator& a : axes) {
        const auto it = values.constFind(a.number);
        if (it == values.cend() || a.increment == 0 || *it == 0) continue;
        const double units = *it / a.increment;
        // The tolerance absorbs rounding in the division; 2.5 units still fail.
        if (std::abs(units - std::round(units)) > 1e-6) return false;
        any = true;
    }
    return any;
}

QList<InputEvent> SmoothScroll::motion(QPointF points) {
    QList<InputEvent> events;
    if (!std::exchange(active_, true)) events.append(scrollEvent(EventPhase::began, {}));
    events.append(scrollEvent(EventPhase::changed, points));
    return events;
}

std::optional<InputEvent> SmoothScroll::quiet() {
    if (!std::exchange(active_, false)) return std::nullopt;
    // Clicks of the next run pass on until answered() says otherwise.
    passOn_ = true;
    return scrollEvent(EventPhase::ended, {});
}

std::optional<bool> SmoothScroll::emulatedClick() const {
    if (!active_) return std::nullopt;
    return passOn_;
}

}  // namespace ordivo::x11
