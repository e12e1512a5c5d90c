#include "style/backgrounds.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "platform/sim/sim_platform.h"
#include "style/look.h"
#include "style/theme.h"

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

namespace {

// Relative luminance and contrast ratio as the web's accessibility
// guidelines define them.
double luminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) +
           0.0722 * linear(qBlue(pixel));
}

double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

const QRectF kCard(10, 10, 260, 130);
// Below the glass's sheen, which fades out at 60 % of its height.
const QRect kLabel(30, 100, 200, 26);

QImage filled(const QColor& colour) {
    QImage image(280, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Small black print, line after line, on white: the worst a panel can float over.
QImage densePrint() {
    QImage image = filled(Qt::white);
    QPainter p(&image);
    p.setFont(Theme::font(9, QFont::Bold));
    p.setPen(Qt::black);
    for (int y = 0; y < image.height(); y += 9) {
        p.drawText(QPointF(-(y % 23), y + 8),
                   QStringLiteral("Ajustes Salir espacio ventana casilla grid cinta Listo"));
    }
    return image;
}

// A glass card with a white label, over `behind`.
QImage card(const QImage& behind) {
    QImage image = behind.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    BgGlass{Shape::roundedRect(14), std::nullopt, false}.paint(p, kCard, [&] {
        p.setFont(Theme::font(13, QFont::DemiBold));
        p.setPen(Theme::Ink::primary());
        p.drawText(kLabel, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ajustes"));
    });
    return image;
}

}  // namespace

// Where nothing blurs behind the glass, the print behind a panel must not
// read through it, whatever the glass setting, and the panel's own label
// must stand well above the brightest glass around it.
TEST(BackgroundsTest, UnblurredGlassKeepsItsLabelAbovePrintBehindIt) {
    sim::SimPlatform platform;
    ASSERT_FALSE(Theme::opaqueBase());
    ASSERT_FALSE(Theme::glassBlurred());
    // Clear of the rim and of the round corners.
    const QPainterPath inside = Shape::roundedRect(14).insetPath(kCard, 4);
    for (const double glass : {0.0, 0.3, 0.56, 1.0}) {
        Look::shared().setGlass(glass);
        const QImage overWhite = card(filled(Qt::white));
        const QImage overBlack = card(filled(Qt::black));
        const QImage overPrint = card(densePrint());
        double through = 1, ink = 0, around = 0;
        for (int y = int(kCard.top()); y < int(kCard.bottom()); ++y) {
            for (int x = int(kCard.left()); x < int(kCard.right()); ++x) {
                if (!inside.contains(QRectF(x, y, 1, 1))) continue;
                const double here = luminance(overPrint.pixel(x, y));
                if (kLabel.contains(x, y)) {
                    ink = std::max(ink, here);
                    continue;
                }
                through = std::max(through, contrast(luminance(overWhite.pixel(x, y)),
                                                     luminance(overBlack.pixel(x, y))));
                if (y >= kLabel.top()) around = std::max(around, here);
            }
        }
        EXPECT_LT(through, 1.25) << "print reads through glass " << glass << ": " << through;
        EXPECT_GE(contrast(ink, around), 7.0)
            << "label on glass " << glass << ": luminance " << ink << " on " << around;
    }
    // Blurred, the glass keeps the setting's own translucency.
    EXPECT_NEAR(BgGlass::base(0.56, false, true).tintOpacity, 0.4592, 1e-9);
    const BgGlass::Base unblurred = BgGlass::base(0.56, false, false);
    EXPECT_NEAR((1 - unblurred.tintOpacity) * (1 - unblurred.gradientOpacity),
                1 - BgGlass::unblurredCover, 1e-9);
}

// A panel that leaves its glass the shadow room draws the whole shadow: at
// the window's edge the shadow has faded out, where a narrower room would
// end it in a hard-edged band. Without a shadow no room is needed.
TEST(BackgroundsTest, TheShadowRoomHoldsTheWholeShadow) {
    sim::SimPlatform platform;
    const QColor tint = QColor::fromRgbF(0.1f, 0.74f, 0.48f);
    for (const BgGlass& glass : {BgGlass{Shape::roundedRect(24), tint, true},
                                 BgGlass{Shape::capsule(), std::nullopt, true}}) {
        const QMargins room = glass.shadowRoom();
        const QSize shape(300, 120);
        QImage window(shape.grownBy(room), QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::transparent);
        {
            QPainter p(&window);
            glass.paintBehind(p, QRectF(QRect(QPoint(room.left(), room.top()), shape)));
        }
        // The strongest shadow on the window's edges, and the strongest 18
        // points below the glass, where an even room of 18 would end it.
        int edge = 0, inside = 0;
        const QRect last = window.rect();
        for (int x = 0; x < last.width(); ++x) {
            edge = std::max(
                {edge, qAlpha(window.pixel(x, 0)), qAlpha(window.pixel(x, last.height() - 1))});
        }
        for (int y = 0; y < last.height(); ++y) {
            edge = std::max(
                {edge, qAlpha(window.pixel(0, y)), qAlpha(window.pixel(last.width() - 1, y))});
        }
        const int belowGlass = room.top() + shape.height() + 18;
        for (int x = room.left(); x < room.left() + shape.width(); ++x) {
            inside = std::max(inside, qAlpha(window.pixel(x, belowGlass)));
        }
        EXPECT_LE(edge, 6) << "the window's edge cuts the shadow";
        EXPECT_GE(inside, 40) << "the shadow falls below the glass";
    }
    EXPECT_EQ(BgGlass({Shape::capsule(), std::nullopt, false}).shadowRoom(), QMargins());
}
