/*
 * Checks how a stream of touch frames becomes a horizontal displacement, and which frames are let
 * through to that step at all. The recogniser is fed frame by frame; it arms on three or four
 * fingers, becomes active after enough sideways travel, and then reports the distance through
 * onChange. Both it and the monitor's filter remember earlier frames, so the order within each
 * table is part of the test.
 */
#include "engine/native/swipe_recognizer.h"

#include <gtest/gtest.h>

using namespace ordivo;

namespace {

using State = SwipeRecognizer::State;

struct F {
    int fingers;
    double x;
    double y = 0.5;
    std::uint64_t device = 1;
};

// The offsets cancel out, so the mean is f.x and f.y: three fingers get -0.01, 0 and 0.01. Zero
// fingers give an empty frame, which is a lift.
TouchFrame frameOf(const F& f) {
    TouchFrame frame{f.device, 0, {}};
    // Fingers spread a little around the mean.
    for (int i = 0; i < f.fingers; ++i) {
        const double offset = (i - (f.fingers - 1) / 2.0) * 0.01;
        frame.points.append(Point{f.x + offset, f.y - offset});
    }
    return frame;
}

}  // namespace

TEST(SwipeRecognizer, TurnsThreeAndFourFingerHorizontalSwipesIntoADisplacement) {
    // The frame that makes a swipe active sets the origin and reports nothing: after 0.5 and 0.52,
    // a move to 0.55 gives 0.03. In the diagonal row 0.02 across against 0.017 down is still too
    // steep. When the count changes while pending, the jump from 0.5 to 0.6 is discarded and
    // measuring restarts at 0.6, without arming again.
    const struct {
        const char* name;
        QList<F> frames;
        int arms;
        QList<double> changes;
        State end;
    } cases[] = {
        {"three fingers to the right",
         {{3, 0.5}, {3, 0.52}, {3, 0.55}, {3, 0.6}},
         1,
         {0.03, 0.08},
         State::active},
        {"lifted", {{3, 0.5}, {3, 0.52}, {3, 0.55}, {0, 0}}, 1, {0.03}, State::idle},
        {"fingers that do not travel far enough",
         {{4, 0.5}, {4, 0.51}, {4, 0.505}},
         1,
         {},
         State::pending},
        {"five fingers are ignored until they lift",
         {{5, 0.5}, {5, 0.6}, {3, 0.7}, {3, 0.8}, {2, 0.8}, {3, 0.5}},
         1,
         {},
         State::pending},
        {"a fifth finger mid-swipe ends it",
         {{3, 0.5}, {3, 0.52}, {5, 0.6}, {3, 0.7}},
         1,
         {},
         State::ignored},
        {"mostly vertical: ignored until lift",
         {{3, 0.5, 0.5}, {3, 0.51, 0.52}, {3, 0.6, 0.52}, {3, 0.7, 0.52}},
         1,
         {},
         State::ignored},
        {"diagonal, vertical not small enough",
         {{3, 0.5, 0.5}, {3, 0.52, 0.483}, {3, 0.6, 0.48}},
         1,
         {},
         State::ignored},
        // A fourth finger moves the mean by 0.1: the displacement goes on
        // from 0.03, then follows the fingers.
        {"three to four fingers does not jump",
         {{3, 0.5}, {3, 0.52}, {3, 0.55}, {4, 0.65}, {4, 0.67}, {3, 0.6}},
         1,
         {0.03, 0.03, 0.05, 0.05},
         State::active},
        {"a changed count while pending starts measuring again",
         {{3, 0.5}, {4, 0.6}, {4, 0.61}, {4, 0.62}},
         1,
         {},
         State::active},
        {"two fingers never arm", {{2, 0.5}, {2, 0.6}, {1, 0.7}}, 0, {}, State::idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeRecognizer r;
        int arms = 0;
        QList<double> changes;
        r.onArm = [&] { ++arms; };
        r.onChange = [&](double dx) { changes.append(dx); };
        for (const F& f : c.frames) r.handle(frameOf(f));
        EXPECT_EQ(arms, c.arms);
        // Must stop the case on a mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(changes.size(), c.changes.size());
        for (int i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], c.changes[i], 1e-9);
        EXPECT_EQ(r.state(), c.end);
    }
}

TEST(SwipeRecognizer, FollowsOnlyTheDeviceItArmedOn) {
    SwipeRecognizer r;
    QList<double> changes;
    r.onChange = [&](double dx) { changes.append(dx); };
    // Device 2 moves and then lifts in the middle. Taken into account, its 0.9 would report 0.35
    // and its lift would end the swipe; instead the one change is 0.6 - 0.55.
    for (const F& f : QList<F>{{3, 0.5}, {3, 0.55}, {3, 0.9, 0.5, 2}, {0, 0, 0, 2}, {3, 0.6}}) {
        r.handle(frameOf(f));
    }
    ASSERT_EQ(changes.size(), 1);
    EXPECT_NEAR(changes[0], 0.05, 1e-9);
    EXPECT_EQ(r.state(), State::active);
}

TEST(MultitouchMonitor, ForwardsTouchesOfThreeOrMoreFingersAndTheFrameThatEndsThem) {
    // Finger counts of the previous frame by device, updated by each call. Dropping from four
    // fingers to two is forwarded once, so the recogniser learns that the touch ended; the
    // following one-finger frame is not.
    QHash<std::uint64_t, int> last;
    const struct {
        std::uint64_t device;
        int fingers;
        bool forwarded;
    } frames[] = {
        {1, 2, false},  // a two-finger scroll
        {1, 2, false},
        {1, 3, true},
        {1, 4, true},
        {2, 2, false},  // another device keeps its own
                        // count
        {1, 2, true},   // ends the touch
        {1, 1, false},
        {1, 0, false},
        {2, 5, true},
        {2, 0, true},
        {2, 0, false},
    };
    int i = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(MultitouchMonitor::forwards(last, f.device, f.fingers), f.forwarded);
    }
}
