#include "style/backgrounds.h"

#include <gtest/gtest.h>

using namespace ordivo;

namespace {
std::vector<float> alphas(const QGradientStops& stops) {
    std::vector<float> result;
    for (const auto& stop : stops) result.push_back(stop.second.alphaF());
    return result;
}
}  // namespace

TEST(BackgroundsTest, GlassBaseFollowsTheSettingOrTheOpaqueSwitch) {
    const struct {
        double glass;
        bool opaque;
        std::vector<float> stops;
        double tint;
        bool material;
    } cases[] = {
        {0.56, true, {0.92f, 0.9568f, 0.9936f}, 0, false},
        {0.56, false, {0.56f, 0.5824f, 0.6048f}, 0.4592, true},
        {1.0, false, {1.0f, 1.0f, 1.0f}, 0.82, true},  // above 1 draws as 1
        {0.0, false, {0.0f, 0.0f, 0.0f}, 0.0, true},
    };
    for (const auto& c : cases) {
        const BgGlass::Base base = BgGlass::base(c.glass, c.opaque);
        const auto got = alphas(glassBaseStops(base.gradientOpacity));
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.stops[i], 1e-3) << c.glass << " stop " << i;
        EXPECT_NEAR(base.tintOpacity, c.tint, 1e-9);
        EXPECT_EQ(base.material, c.material);
    }
    EXPECT_EQ(glassBaseStops(1).front().second.rgb(), QColor::fromRgbF(0.11f, 0.13f, 0.18f).rgb());
}

TEST(BackgroundsTest, GlassTintColoursRimAndSecondShadow) {
    const QColor tint = QColor::fromRgbF(0.1f, 0.74f, 0.48f);
    const BgGlass plain{Shape::capsule(), std::nullopt, true};
    const BgGlass tinted{Shape::capsule(), tint, true};

    EXPECT_EQ(plain.rimStops()[1].second.rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(tinted.rimStops()[1].second.rgb(), tint.rgb());
    EXPECT_NEAR(tinted.rimStops()[1].second.alphaF(), 0.22, 1e-3);

    EXPECT_EQ(plain.shadows().second.color.rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(tinted.shadows().second.color.rgb(), tint.rgb());
    EXPECT_NEAR(tinted.shadows().first.color.alphaF(), 0.5, 1e-3);
    EXPECT_NEAR(tinted.shadows().second.color.alphaF(), 0.14, 1e-3);

    const BgGlass flat{Shape::circle(), tint, false};
    const auto [first, second] = flat.shadows();
    EXPECT_EQ(first.color.alpha(), 0) << "shadows off are present but invisible";
    EXPECT_EQ(second.color.alpha(), 0);
    EXPECT_EQ(first.blur, 30);
    EXPECT_EQ(second.offset, QPointF(0, 6));
}

TEST(BackgroundsTest, CardHoverChangesOnlyOpacities) {
    const QColor tint = QColor::fromRgbF(0.56f, 0.36f, 0.98f);
    const BgCard rest{14, tint, false};
    const BgCard hovered{14, tint, true};
    EXPECT_NEAR(rest.levels().fillStart, 0.068, 1e-9);
    EXPECT_NEAR(hovered.levels().fillStart, 0.095, 1e-9);
    EXPECT_NEAR(hovered.levels().tintGlow, 0.16, 1e-9);
    const auto restStops = rest.borderStops();
    const auto hoverStops = hovered.borderStops();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(restStops[i].first, hoverStops[i].first);
        EXPECT_EQ(restStops[i].second.rgb(), hoverStops[i].second.rgb());
    }
    EXPECT_NEAR(restStops[1].second.alphaF(), 0.07, 1e-3);
    EXPECT_NEAR(hoverStops[1].second.alphaF(), 0.14, 1e-3);
}
