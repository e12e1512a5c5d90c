// The scroll tap's decisions and the arithmetic of gestures, wheel steps
// and arrows, case by case.
#include <gtest/gtest.h>

#include "engine/strip_scroll.h"
#include "support/modifier_flags.h"

using namespace ordivo;
using namespace ordivo::StripScroll;

namespace {

using test::kControlOption;

// Checks the scroll functions with tables of plain values, without an engine or a desktop. This
// helper builds the events for decide, which says whether the tap swallows an event and what it
// does to a gesture or to the wheel. The numbers then have their own functions: rubberBand turns a
// gesture's movement into a new offset, wheel gathers small deltas into steps, and arrows tells
// which ends can still be scrolled to. What has to be remembered between events is passed in as an
// argument.
InputEvent scrollEvent(double dx, double dy, int phase, int momentum, std::uint64_t flags,
                       bool precise = true) {
    InputEvent e;
    e.type = EventType::ScrollWheel;
    e.scrollDeltaX = dx;
    e.scrollDeltaY = dy;
    e.phase = phase;
    e.momentumPhase = momentum;
    e.modifierFlags = flags;
    e.hasPreciseScrollingDeltas = precise;
    return e;
}

}  // namespace

// Without a gesture, an event needs both Control and Option to be swallowed, and a strip under the
// pointer to begin a gesture or turn the wheel. Once a gesture runs, neither matters: those cases
// carry no modifiers and are not over a strip.
TEST(StripScroll, DecidesWhatTheTapDoesWithEachEvent) {
    using P = int;
    const P none = EventPhase::none, began = EventPhase::began, changed = EventPhase::changed,
            ended = EventPhase::ended, cancelled = EventPhase::cancelled,
            mayBegin = EventPhase::mayBegin;
    struct Case {
        const char* name;
        InputEvent event;
        bool gesture;
        bool overStrip;
        // Fields not named keep their defaults, so {} means that the event passes untouched. The
        // whole value is compared, and an extra action fails the case too.
        Actions expected;
    };
    // Gesture deltas are turned round and follow the larger axis: (−10, 2) gives 10, (1, −7) gives
    // 7. A wheel delta keeps its sign here and is turned round later by wheel. Lifted fingers end
    // the gesture soon rather than now because momentum may follow; its beginning cancels that
    // pending end, and its own end closes the gesture.
    const Case cases[] = {
        {"fingers without modifiers pass", scrollEvent(5, 0, began, none, 0), false, true, {}},
        {"control alone passes",
         scrollEvent(5, 0, began, none, ModifierFlag::control),
         false,
         true,
         {}},
        {"outside every strip passes",
         scrollEvent(5, 0, began, none, kControlOption),
         false,
         false,
         {}},
        {"began over a strip starts a gesture",
         scrollEvent(5, 0, began, none, kControlOption),
         false,
         true,
         {.swallow = true, .beginGesture = true}},
        {"may-begin starts one too",
         scrollEvent(0, 0, mayBegin, none, kControlOption),
         false,
         true,
         {.swallow = true, .beginGesture = true}},
        {"changed starts one without moving it",
         scrollEvent(9, 0, changed, none, kControlOption | ModifierFlag::shift),
         false,
         true,
         {.swallow = true, .beginGesture = true}},
        {"a stray end is swallowed and starts nothing",
         scrollEvent(0, 0, ended, none, kControlOption),
         false,
         true,
         {.swallow = true}},
        {"momentum after a strip gesture is swallowed",
         scrollEvent(3, 0, none, changed, kControlOption),
         false,
         false,
         {.swallow = true}},
        {"other momentum passes", scrollEvent(3, 0, none, changed, 0), false, true, {}},
        {"a wheel over a strip accumulates",
         scrollEvent(0, -0.5, none, none, kControlOption, false),
         false,
         true,
         {.swallow = true, .wheel = true, .delta = -0.5}},
        {"a gesture moves against the fingers, modifiers or not",
         scrollEvent(-10, 2, changed, none, 0),
         true,
         false,
         {.swallow = true, .move = true, .delta = 10}},
        {"vertical fingers move it when they move more",
         scrollEvent(1, -7, changed, none, 0),
         true,
         false,
         {.swallow = true, .move = true, .delta = 7}},
        {"momentum moves it",
         scrollEvent(-4, 0, none, changed, 0),
         true,
         false,
         {.swallow = true, .move = true, .delta = 4}},
        {"lifted fingers end it soon",
         scrollEvent(0, 0, ended, none, 0),
         true,
         false,
         {.swallow = true, .endSoon = true}},
        {"cancelled fingers too",
         scrollEvent(0, 0, cancelled, none, 0),
         true,
         false,
         {.swallow = true, .endSoon = true}},
        {"momentum beginning waits for its end",
         scrollEvent(0, 0, none, began, 0),
         true,
         false,
         {.swallow = true, .cancelPendingEnd = true}},
        {"momentum ending ends it",
         scrollEvent(0, 0, none, ended, 0),
         true,
         false,
         {.swallow = true, .endNow = true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decide(c.event, c.gesture, c.overStrip), c.expected) << c.name;
    }
}

TEST(StripScroll, TheRubberBandResistsPastTheEndsAndStopsAt140Points) {
    const double max = 968;
    struct Case {
        // The full move is tried first, and if it lands outside 0 to max, 30 % of it is applied
        // instead. From −130 by −100 the target −230 is outside, 30 % gives −160, and the limit
        // makes it −140.
        double offset, dx, expected;
    } cases[] = {
        {500, 100, 600},     // inside: follows the fingers
        {0, -100, -30},      // past the start: 30 %
        {-130, -100, -140},  // never more than 140 beyond
        {0, -1000, -140},
        {900, 100, 930},    // a move that would cross the end goes at 30 % all of it
        {1100, 100, 1108},  // capped at max + 140
        {-60, 100, 40},     // back inside from beyond: the whole move
        {-60, 30, -51},     // coming back but still short of the start: 30 % too
        {968, -10, 958},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(rubberBand(c.offset, c.dx, max), c.expected) << c.offset << " by " << c.dx;
    }
}

TEST(StripScroll, WheelStepsOnceAWholeUnitAccumulatedAndArrowsFollowTheEnds) {
    struct WheelCase {
        double accumulated, delta;
        // The new total and the step, which comes as soon as the total reaches 1 either way and
        // resets it: 0.4 with a delta of −0.7 makes 1.1, giving one step and 0, not 0.1 carried
        // over.
        Wheel expected;
    } wheels[] = {
        {0, -0.4, {0.4, 0}}, {0.4, -0.7, {0, 1}},  // towards the next window when positive
        {0, 1, {0, -1}},     {-0.5, 0.25, {-0.75, 0}},
        {0, -3, {0, 1}},  // one step per event, however large
    };
    for (const WheelCase& c : wheels) {
        const Wheel w = wheel(c.accumulated, c.delta);
        EXPECT_DOUBLE_EQ(w.accumulated, c.expected.accumulated);
        EXPECT_EQ(w.step, c.expected.step);
    }
    struct ArrowCase {
        double offset, max;
        // The start arrow first, then the end arrow. An offset within a point of an end counts as
        // being there: 1 shows no start arrow, and 967.5 of 968 no end arrow.
        Arrows expected;
    } arrowCases[] = {
        {0, 968, {false, true}}, {968, 968, {true, false}},   {500, 968, {true, true}},
        {1, 968, {false, true}}, {967.5, 968, {true, false}}, {0, 0, {false, false}},
    };
    for (const ArrowCase& c : arrowCases) {
        EXPECT_EQ(arrows(c.offset, c.max), c.expected) << c.offset << " of " << c.max;
    }
}
