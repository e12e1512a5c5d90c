#pragma once

#include "platform/input.h"

// What the strip's scroll tap does with one scroll event, and the arithmetic
// of gestures, wheel steps and arrows: pure functions, so the rules can be
// checked case by case without a desktop.
namespace ordivo::StripScroll {

// How far past either end a gesture may pull the strip, in points, and how
// much of the finger movement it follows there.
inline constexpr double rubberLimit = 140;
inline constexpr double rubberFactor = 0.3;
// Lifted fingers without momentum end the gesture this much later.
inline constexpr double endDelay = 0.08;

// The decision for one event. Several gesture actions may come together
// (a changed momentum phase that also ends the fingers' phase, say).
struct Actions {
    bool swallow = false;
    bool beginGesture = false;
    // Mouse wheel: the movement to take off the accumulated value.
    bool wheel = false;
    // Gesture: move it by `delta` points (already signed as the strip moves).
    bool move = false;
    double delta = 0;
    bool cancelPendingEnd = false;
    bool endSoon = false;
    bool endNow = false;
    friend bool operator==(const Actions&, const Actions&) = default;
};

// Both Control and Option are held; other modifiers do not matter.
bool controlOption(const InputEvent& event);

// The movement of an event: the horizontal delta when it is at least as
// large as the vertical one, else the vertical one.
double delta(const InputEvent& event);

// `gesture`: a trackpad gesture is under way. `overStrip`: the pointer is
// over a strip (only asked when no gesture is under way).
Actions decide(const InputEvent& event, bool gesture, bool overStrip);

// A gesture's offset after the fingers moved by `dx`: it follows the
// fingers inside 0 … max, 30 % of them past either end, and never more
// than 140 points beyond an end.
double rubberBand(double offset, double dx, double max);

// The wheel's accumulated movement after `delta`, and the step it makes:
// +1 or -1 once the accumulated value reaches a whole unit (then it starts
// again from 0), else 0.
struct Wheel {
    double accumulated = 0;
    int step = 0;
};
Wheel wheel(double accumulated, double delta);

// Which arrows a strip shows at an offset: the left one once it scrolled
// away from its start, the right one until it reached its end.
struct Arrows {
    bool left = false;
    bool right = false;
    friend bool operator==(const Arrows&, const Arrows&) = default;
};
Arrows arrows(double offset, double max);

}  // namespace ordivo::StripScroll
