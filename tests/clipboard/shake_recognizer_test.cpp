// The shake recognizer on sequences of pointer samples.
#include <gtest/gtest.h>

#include <vector>

#include "clipboard/shake_recognizer.h"

using namespace ordivo;

namespace {

using Sensitivity = ShakeRecognizer::Sensitivity;
using Result = ShakeRecognizer::Result;

// One pointer sample in the order feed() takes it: the position in points, then the time in
// seconds.
struct Sample {
    double x;
    double t;
};

// Samples `xs` taken `spacing` seconds apart from t = 0.
std::vector<Sample> spaced(std::initializer_list<double> xs, double spacing = 0.01) {
    std::vector<Sample> out;
    double t = 0;
    for (double x : xs) {
        out.push_back({x, t});
        // The time grows by repeated addition, so it carries floating-point rounding. Cases that
        // hinge on an exact pause, such as 0.12 s, write their own times instead.
        t += spacing;
    }
    return out;
}

Result progress(double share) {
    return Result::progressOf(share);
}
const Result fired = Result::firedResult();

}  // namespace

// The first move only sets a direction; each full stroke back then counts one reversal. In the
// medium case samples 0 and 1 answer 0, samples 2 to 4 answer 1/4, 2/4 and 3/4, and sample 5
// completes the fourth stroke and fires. Sample 6 is a first sample again and answers 0.
TEST(ShakeRecognizer, AnswersEachSampleAsTheThresholdsSay) {
    struct Case {
        const char* why;
        Sensitivity sensitivity;
        std::vector<Sample> samples;
        std::vector<Result> results;
    } cases[] = {
        {"medium: four strokes of 30 fire, and the next sample starts afresh",
         Sensitivity::medium,
         spaced({0, 30, 0, 30, 0, 30, 0}),
         {progress(0), progress(0), progress(0.25), progress(0.5), progress(0.75), fired,
          progress(0)}},
        {"high: three strokes of 20 fire on the fifth sample",
         Sensitivity::high,
         spaced({0, 20, 0, 20, 0}),
         {progress(0), progress(0), progress(1.0 / 3), progress(2.0 / 3), fired}},
        {"low: strokes of 30 never set a direction", Sensitivity::low,
         spaced({0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0}),
         std::vector<Result>(13, progress(0))},
        {"a pause of 0.13 s starts the gesture again",
         Sensitivity::medium,
         {{0, 0}, {30, 0.01}, {0, 0.02}, {30, 0.03}, {0, 0.16}},
         {progress(0), progress(0), progress(0.25), progress(0.5), progress(0)}},
        {"a pause of exactly 0.12 s does not break it",
         Sensitivity::medium,
         {{0, 0}, {30, 0.12}, {0, 0.13}, {30, 0.14}},
         {progress(0), progress(0), progress(0.25), progress(0.5)}},
        {"a jump of exactly 300 pt does not break it; 301 does",
         Sensitivity::medium,
         spaced({0, 300, 0, 301}),
         {progress(0), progress(0), progress(0.25), progress(0)}},
        {"wiggles smaller than a stroke neither complete one nor move the farthest point",
         Sensitivity::medium,
         // Back to 24 pt from the farthest point is not enough; 25 is.
         spaced({0, 30, 10, 29, 6, 5}),
         {progress(0), progress(0), progress(0), progress(0), progress(0), progress(0.25)}},
        {"a stroke that began more than 0.7 s before its return flips without counting",
         Sensitivity::medium,
         // Creeping right for 0.8 s in steps of 10 pt, then back and forth.
         {{0, 0.0},
          {10, 0.1},
          {20, 0.2},
          {30, 0.3},
          {40, 0.4},
          {50, 0.5},
          {60, 0.6},
          {70, 0.7},
          {80, 0.8},
          {50, 0.81},
          {80, 0.82}},
         {progress(0), progress(0), progress(0), progress(0), progress(0), progress(0), progress(0),
          progress(0), progress(0), progress(0), progress(0.25)}},
    };
    for (const Case& c : cases) {
        // A new recognizer for each case, so no open gesture carries over from the one before.
        ShakeRecognizer shake;
        shake.sensitivity = c.sensitivity;
        // The loop indexes the results by sample number, so a shorter list would be read past its
        // end. A failed assert leaves the whole test, and the later cases don't run.
        ASSERT_EQ(c.samples.size(), c.results.size()) << c.why;
        for (size_t i = 0; i < c.samples.size(); ++i) {
            const Result r = shake.feed(c.samples[i].x, c.samples[i].t);
            EXPECT_EQ(r.fired, c.results[i].fired) << c.why << ", sample " << i;
            // A firing answer is checked by its flag alone. The tolerance takes in shares such as
            // 1/3 that have no exact binary form.
            if (!r.fired) {
                EXPECT_NEAR(r.progress, c.results[i].progress, 1e-9) << c.why << ", sample " << i;
            }
        }
    }
}

TEST(ShakeRecognizer, FiresOncePerShakeAndResetKeepsOnlyTheSensitivity) {
    ShakeRecognizer shake;
    shake.sensitivity = Sensitivity::high;
    int fires = 0;
    double t = 0;
    // Positions alternate between 0 and 40, more than the 20 that is enough for a stroke at high
    // sensitivity. One firing takes five samples: a first one, one that sets the direction and
    // three returns. So 40 / 5 = 8 firings, the last on the final sample.
    for (int i = 0; i < 40; ++i, t += 0.01) {
        const Result r = shake.feed(i % 2 ? 40 : 0, t);
        EXPECT_LE(r.progress, 1.0);
        fires += r.fired;
    }
    // Each firing needs a first sample and three completed strokes of its own.
    EXPECT_EQ(fires, 8);

    shake.feed(0, t);
    shake.feed(40, t + 0.01);
    shake.feed(0, t + 0.02);
    // The samples 0, 40, 0 leave one reversal behind. Without it the checks after reset() could
    // pass on a recognizer that had nothing to clear.
    ASSERT_FALSE(shake.reversals.isEmpty());
    shake.reset();
    EXPECT_FALSE(shake.last);
    EXPECT_FALSE(shake.legStart);
    EXPECT_EQ(shake.direction, 0);
    EXPECT_TRUE(shake.reversals.isEmpty());
    EXPECT_EQ(shake.sensitivity, Sensitivity::high);
    EXPECT_EQ(shake.feed(100, t + 0.03), progress(0)) << "the next sample starts the first stroke";
}

// Names match exactly, case included: HIGH gives medium, like the other names tried here that are
// neither low nor high.
TEST(ShakeRecognizer, SensitivityByName) {
    EXPECT_EQ(ShakeRecognizer::sensitivityNamed(QStringLiteral("low")), Sensitivity::low);
    EXPECT_EQ(ShakeRecognizer::sensitivityNamed(QStringLiteral("high")), Sensitivity::high);
    for (const char* other : {"medium", "", "HIGH", "alta"}) {
        EXPECT_EQ(ShakeRecognizer::sensitivityNamed(QString::fromLatin1(other)),
                  Sensitivity::medium)
            << other;
    }
}
