/*
 * Checks how raw valuator values become scroll points and how a stream of motions is cut into runs
 * of events. The first test calls plain functions on fixed tables. The other two drive one
 * SmoothScroll object, where each call depends on those before it: motion opens or continues a
 * run, quiet closes it, and answered sets what emulatedClick reports while the run lasts.
 */
#include "platform/x11/x11_input_scroll.h"

#include <gtest/gtest.h>

namespace ordivo::x11 {
namespace {

// A touchpad as libinput shows it: valuators 0 and 1 move the pointer,
// 2 scrolls sideways and 3 up and down, 15 to a unit.
const QList<ScrollValuator> kTouchpad{{2, 15, false}, {3, 15, true}};

// The points on an axis are -15 * value / increment. A value of 60 on an increment of 120 is half
// a unit, hence -7.5, and an increment of -15 turns the sign round. A zero increment gives no
// points, as there is nothing to divide by.
TEST(X11SmoothScroll, ValuatorsBecomePointsSignedAsTheWheel) {
    struct Case {
        const char* name;
        QList<ScrollValuator> axes;
        ValuatorValues values;
        std::optional<QPointF> points;
        bool wholeUnits;
    };
    const Case cases[] = {
        {"one unit down", kTouchpad, {{3, 15}}, QPointF(0, -15), true},
        {"fingers up", kTouchpad, {{3, -4.5}}, QPointF(0, 4.5), false},
        {"right, with pointer motion",
         kTouchpad,
         {{0, 3}, {1, 2}, {2, 7.5}},
         QPointF(-7.5, 0),
         false},
        {"diagonal", kTouchpad, {{2, -30}, {3, 3}}, QPointF(30, -3), false},
        {"two clicks at once", kTouchpad, {{2, -30}, {3, 15}}, QPointF(30, -15), true},
        {"unit of 120", {{3, 120, true}}, {{3, 60}}, QPointF(0, -7.5), false},
        {"inverted increment", {{3, -15, true}}, {{3, 15}}, QPointF(0, 15), true},
        {"pointer motion only", kTouchpad, {{0, 3}, {1, 2}}, std::nullopt, false},
        {"no scroll class", {}, {{3, 15}}, std::nullopt, false},
        {"zero increment", {{3, 0, true}}, {{3, 15}}, std::nullopt, false},
        {"zero value", kTouchpad, {{3, 0}}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrollPoints(c.axes, c.values), c.points) << c.name;
        // True when what scrolled came in full increments: -30 and 15 on increments of 15 are two
        // units and one, while a 3 beside the -30 spoils it. Without any scrolling it is false.
        EXPECT_EQ(wholeUnits(c.axes, c.values), c.wholeUnits) << c.name;
    }
}

TEST(X11SmoothScroll, RunBeginsChangesAndEndsAfterQuiet) {
    // One object lives through all the steps, so their order matters: a quiet period yields an
    // ended event only if a motion came since the last one.
    SmoothScroll s;
    struct Step {
        const char* name;
        std::optional<QPointF> motion;  // none: the quiet period passed
        QList<int> phases;
        std::optional<bool> click;  // the answer to an emulated click after it
    };
    const Step steps[] = {
        {"quiet before any motion", std::nullopt, {}, std::nullopt},
        {"first motion", QPointF(0, -3), {EventPhase::began, EventPhase::changed}, true},
        {"next motion", QPointF(2, -5), {EventPhase::changed}, true},
        {"quiet", std::nullopt, {EventPhase::ended}, std::nullopt},
        {"quiet again", std::nullopt, {}, std::nullopt},
        {"new run", QPointF(0, 1), {EventPhase::began, EventPhase::changed}, true},
    };
    for (const Step& step : steps) {
        QList<InputEvent> events;
        if (step.motion) {
            events = s.motion(*step.motion);
        } else if (const std::optional<InputEvent> e = s.quiet()) {
            events.append(*e);
        }
        QList<int> phases;
        for (const InputEvent& e : events) {
            phases.append(e.phase);
            EXPECT_EQ(e.type, EventType::ScrollWheel) << step.name;
            EXPECT_TRUE(e.hasPreciseScrollingDeltas) << step.name;
            EXPECT_EQ(e.momentumPhase, EventPhase::none) << step.name;
            // Only the changed event moves.
            const QPointF moved = e.phase == EventPhase::changed ? *step.motion : QPointF();
            EXPECT_EQ(QPointF(e.scrollDeltaX, e.scrollDeltaY), moved) << step.name;
        }
        EXPECT_EQ(phases, step.phases) << step.name;
        // Outside a run the answer is an empty optional, which differs from false; within a run
        // nobody has answered yet, it is true.
        EXPECT_EQ(s.emulatedClick(), step.click) << step.name;
    }
}

TEST(X11SmoothScroll, EmulatedClicksFollowTheRunsLastAnswer) {
    SmoothScroll s;
    s.motion(QPointF(0, -3));
    s.answered(false);
    EXPECT_EQ(s.emulatedClick(), false);
    // Still the same run, as no quiet came between, so the new answer replaces the first.
    s.motion(QPointF(0, -3));
    s.answered(true);
    EXPECT_EQ(s.emulatedClick(), true);
    // A swallowed run that ends leaves the next run's clicks passing on
    // until its own first answer.
    s.answered(false);
    s.quiet();
    s.motion(QPointF(0, -3));
    EXPECT_EQ(s.emulatedClick(), true);
}

}  // namespace
}  // namespace ordivo::x11
