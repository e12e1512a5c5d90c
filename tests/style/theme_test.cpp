/*
 * Checks the theme's constants and motion: how the opaque-glass setting is read, the ink alphas,
 * the spring presets and the endless breathing animation. The springs are held against the settle
 * time and position worked out from their response and damping. Breathing is driven by setting the
 * animation's current time, so the test needs no real waiting.
 */
#include "style/theme.h"

#include <gtest/gtest.h>

#include <QVariantAnimation>
#include <cmath>
#include <vector>

using namespace ordivo;

TEST(ThemeTest, OpaqueGlassOnlyForExactlyOne) {
    // The optional tells an unset value from one that is set. Nothing is trimmed or read as a
    // number, so "1 " and "01" stay false.
    const struct {
        std::optional<QByteArray> value;
        bool opaque;
    } cases[] = {
        {std::nullopt, false},      {QByteArray("1"), true},   {QByteArray("true"), false},
        {QByteArray("yes"), false}, {QByteArray("01"), false}, {QByteArray("1 "), false},
        {QByteArray(""), false},    {QByteArray(" 1"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Theme::opaqueGlassFrom(c.value), c.opaque)
            << (c.value ? c.value->constData() : "unset");
    }
}

TEST(ThemeTest, InksAndWarning) {
    // QColor keeps channels as 16-bit integers, in steps of about 0.000015, so alphas come back
    // slightly rounded.
    EXPECT_NEAR(Theme::Ink::primary().alphaF(), 0.96, 1e-4);
    EXPECT_NEAR(Theme::Ink::secondary().alphaF(), 0.68, 1e-4);
    EXPECT_NEAR(Theme::Ink::tertiary().alphaF(), 0.44, 1e-4);
    EXPECT_EQ(Theme::Ink::primary().rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(Theme::warning(), QColor::fromRgbF(0.98f, 0.78f, 0.2f));
}

TEST(ThemeTest, SpringsStartAtRestEndOnTargetAndOvershootAsDamped) {
    struct Spring {
        const char* name;
        const Theme::Animation& animation;
        double response, damping;
    };
    // Response and damping are restated here, so a preset whose duration no longer fits them fails
    // below.
    const Spring springs[] = {{"organic", Theme::Motion::organic(), 0.52, 0.74},
                              {"snappy", Theme::Motion::snappy(), 0.3, 0.78},
                              {"gentle", Theme::Motion::gentle(), 0.34, 0.84}};
    for (const auto& s : springs) {
        const QEasingCurve& curve = s.animation.curve;
        EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-9) << s.name;
        EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-9) << s.name;
        double peak = 0;
        // Samples 201 points, 0.005 apart, both ends included.
        for (int i = 0; i <= 200; ++i) peak = std::max(peak, curve.valueForProgress(i / 200.0));
        EXPECT_GT(peak, 1.0) << s.name << " is under-damped and overshoots";
        // An under-damped spring released from rest overshoots by about 3% at damping 0.74 and by
        // less than 1% at 0.84, well within this limit.
        EXPECT_LT(peak, 1.1) << s.name;
        // The run lasts as long as the spring takes to come to rest.
        const double seconds = s.animation.durationMs / 1000.0;
        EXPECT_NEAR(seconds, Theme::Motion::springSettleTime(s.response, s.damping), 0.001);
        // At the end of the run the spring itself is within half a percent of its target, so a
        // curve ending on exactly 1 makes no visible jump.
        EXPECT_NEAR(Theme::Motion::springPosition(s.response, s.damping, seconds), 1, 0.005);
        EXPECT_EQ(s.animation.loopCount, 1);
    }
    EXPECT_GT(Theme::Motion::organic().durationMs, Theme::Motion::snappy().durationMs);
}

TEST(ThemeTest, BreatheRunsForeverReversingEachTime) {
    const auto& breathe = Theme::Motion::breathe();
    EXPECT_EQ(breathe.durationMs, 2600);
    // Qt takes a loop count of -1 as endless.
    EXPECT_EQ(breathe.loopCount, -1);
    EXPECT_NEAR(breathe.curve.valueForProgress(0.5), 0.5, 1e-3);
    EXPECT_LT(breathe.curve.valueForProgress(0.1), 0.1) << "eases in";

    QVariantAnimation animation;
    breathe.apply(animation);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    EXPECT_EQ(animation.direction(), QAbstractAnimation::Forward);
    animation.start();
    // The time set counts across loops, so 2610 lies 10 ms into the second run.
    animation.setCurrentTime(2600 + 10);
    EXPECT_EQ(animation.direction(), QAbstractAnimation::Backward) << "the second run goes back";
    animation.stop();

    // Driven frame by frame as the animation timer would, but by setting the
    // current time: the value glides up and down without ever snapping from
    // one end to the other.
    QVariantAnimation driven;
    breathe.apply(driven);
    driven.setStartValue(0.0);
    driven.setEndValue(1.0);
    std::vector<double> values;
    QObject::connect(&driven, &QVariantAnimation::valueChanged,
                     [&](const QVariant& v) { values.push_back(v.toDouble()); });
    driven.start();
    constexpr int kFrameMs = 16;
    // 7800 / 16 gives 487 frames, or 7792 ms: just short of three full runs, hence the two turns
    // expected below.
    for (int frame = 0; frame < 3 * 2600 / kFrameMs; ++frame) {
        const int now = driven.currentTime();
        driven.setCurrentTime(driven.direction() == QAbstractAnimation::Forward ? now + kFrameMs
                                                                                : now - kFrameMs);
    }
    EXPECT_EQ(driven.state(), QAbstractAnimation::Running) << "it never stops by itself";
    driven.stop();
    ASSERT_GT(values.size(), 300u);
    int turns = 0;
    double lastStep = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const double step = values[i] - values[i - 1];
        // An even glide would move 16 / 2600, about 0.006, per frame; easing makes the middle
        // steeper, but a snap between the ends would be near 1.
        EXPECT_LT(std::abs(step), 0.05) << "step " << i;
        if (step * lastStep < 0) ++turns;
        // Zero steps are passed over so that a pause at an end cannot hide a turn: 0.01, 0, -0.01
        // still counts as one.
        if (step != 0) lastStep = step;
    }
    EXPECT_EQ(turns, 2) << "up, down and up again";
}
