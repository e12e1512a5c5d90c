/*
 * Decides what one scroll event does to a strip and works out the resulting movement. Nothing is
 * stored here: whether a gesture runs, the offset and the wheel's accumulated value all come in as
 * arguments, and the new values go back as results.
 */
#include "engine/strip_scroll.h"

#include <algorithm>
#include <cmath>

namespace ordivo::StripScroll {

namespace {

bool isAny(int phase, std::initializer_list<int> phases) {
    return std::find(phases.begin(), phases.end(), phase) != phases.end();
}

}  // namespace

bool controlOption(const InputEvent& event) {
    const std::uint64_t both = ModifierFlag::control | ModifierFlag::option;
    return (event.modifierFlags & both) == both;
}

double delta(const InputEvent& event) {
    return std::abs(event.scrollDeltaX) >= std::abs(event.scrollDeltaY) ? event.scrollDeltaX
                                                                        : event.scrollDeltaY;
}

Actions decide(const InputEvent& event, bool gesture, bool overStrip) {
    Actions a;
    if (gesture) {
        // Once a gesture runs, everything is its own, modifiers or not.
        a.swallow = true;
        if (event.phase == EventPhase::changed || event.momentumPhase == EventPhase::changed) {
            a.move = true;
            // The offset runs against the scroll delta: -10 moves it by +10.
            a.delta = -delta(event);
        }
        // Momentum takes over from the fingers, so the end that `endSoon` asked for must not come.
        a.cancelPendingEnd = event.momentumPhase == EventPhase::began;
        a.endSoon = isAny(event.phase, {EventPhase::ended, EventPhase::cancelled});
        a.endNow = isAny(event.momentumPhase, {EventPhase::ended, EventPhase::cancelled});
        return a;
    }
    // Momentum after a strip gesture still carries the modifiers: swallowed;
    // other momentum belongs to whatever scrolled.
    if (event.momentumPhase != EventPhase::none) {
        a.swallow = controlOption(event);
        return a;
    }
    if (!controlOption(event) || !overStrip) return a;
    a.swallow = true;
    if (event.hasPreciseScrollingDeltas) {
        // The event that begins the gesture does not move it.
        a.beginGesture =
            isAny(event.phase, {EventPhase::began, EventPhase::mayBegin, EventPhase::changed});
    } else {
        a.wheel = true;
        // Not negated here, because wheel() subtracts it.
        a.delta = delta(event);
    }
    return a;
}

double rubberBand(double offset, double dx, double max) {
    double g = offset + dx;
    // The whole step is damped, not just the part past the end: at 950 with a maximum of 1000, a
    // step of 100 lands on 980.
    if (g < 0 || g > max) g = offset + rubberFactor * dx;
    return std::clamp(g, -rubberLimit, max + rubberLimit);
}

Wheel wheel(double accumulated, double delta) {
    Wheel w{accumulated - delta, 0};
    if (std::abs(w.accumulated) >= 1) {
        w.step = w.accumulated > 0 ? 1 : -1;
        // What goes beyond the unit is dropped: 0.6 less -0.5 gives 1.1, which makes one step and
        // leaves 0.
        w.accumulated = 0;
    }
    return w;
}

Arrows arrows(double offset, double max) {
    return {offset > 1, offset < max - 1};
}

}  // namespace ordivo::StripScroll
