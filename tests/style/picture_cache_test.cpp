/*
 * Checks that costly pictures, namely blurred shadows, glass layers and the decoded icon, are made
 * once and then reused. The tests paint into an image and read the counters before and after, so a
 * rise means a cache miss and an unchanged count means reuse. Further tests compare pixels, to
 * show that a cached paint equals the first one and respects the clip, and check that the byte
 * budgets follow the size of the surfaces shown.
 */
#include "style/picture_cache.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <limits>

#include "platform/sim/sim_platform.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/ordivo_icon.h"

using namespace ordivo;

namespace {

// A canvas at a device pixel ratio of 2, as on the displays the look is drawn for.
QImage canvas(QSize logical = QSize(720, 520)) {
    // The image has twice the logical size, so 720 x 520 points become 1440 x 1040 pixels. The
    // ratio set below lets painters keep working in points, while pixel() and copy() use device
    // pixels.
    QImage image(logical * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    return image;
}

// Paints one fixed glass on a fresh canvas. The counters are running totals, so the fixture notes
// their values at construction and made() reports only the difference.
struct PictureCacheTest : ::testing::Test {
    sim::SimPlatform platform;
    QImage image = canvas();
    const BgGlass glass{Shape::roundedRect(22), QColor::fromRgbF(0.2f, 0.4f, 1.f), true};

    void paintGlass(const QRectF& rect, const QRect& clip = {}) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The default QRect is invalid and stands for no clip.
        if (clip.isValid()) p.setClipRect(clip);
        glass.paint(p, rect);
    }
    // Pictures made since the test began: shadows and layers.
    std::pair<int, int> made() const {
        const auto now = PictureCache::counts();
        return {now.shadows - start.shadows, now.layers - start.layers};
    }
    PictureCache::Counts start = PictureCache::counts();
};

}  // namespace

TEST_F(PictureCacheTest, GlassIsBlurredOncePerSizeAndLook) {
    const QRectF panel(40, 20, 600, 400);
    for (int i = 0; i < 4; ++i) paintGlass(panel);
    // Two shadows and two layers (behind and over the content), once.
    EXPECT_EQ(made(), std::make_pair(2, 2));

    paintGlass(panel.translated(30, 12));  // moved by whole pixels: the same pictures
    EXPECT_EQ(made(), std::make_pair(2, 2));

    paintGlass(QRectF(40, 20, 610, 400));  // resized
    EXPECT_EQ(made(), std::make_pair(4, 4));

    // The glass has its own fixed tint, yet a new accent still makes new pictures. The second
    // paint adds none, so the total rises by one set, from 4 to 6.
    Look::shared().setAccentID(QStringLiteral("violet"));
    paintGlass(panel);
    paintGlass(panel);
    EXPECT_EQ(made(), std::make_pair(6, 6));

    Look::shared().setGlass(0.8);
    paintGlass(panel);
    EXPECT_EQ(made(), std::make_pair(8, 8));
}

TEST_F(PictureCacheTest, CardShadowIsBlurredOnceAcrossHover) {
    for (bool hovered : {false, true, false, true}) {
        QPainter p(&image);
        BgCard{14, std::nullopt, hovered}.paint(p, QRectF(10, 10, 300, 60));
    }
    EXPECT_EQ(made().first, 1) << "the card's shadow does not change with the hover";
}

TEST_F(PictureCacheTest, CachedPaintMatchesTheFirstAndStaysInsideTheClip) {
    // At a ratio of 2 the top edge, 20.25, falls on device row 40.5, so edges are antialiased and
    // any rounding in the cached path would show in the comparison.
    const QRectF panel(40.5, 20.25, 600, 400);  // off the pixel grid
    paintGlass(panel);
    const QImage first = image;

    image = canvas();
    paintGlass(panel);  // from the cache
    EXPECT_EQ(image, first);

    // A repaint of one button's region touches only that region.
    image = canvas();
    // An opaque red ground makes stray painting outside the clip visible. The reference image
    // below needs the same ground, because the glass blends with it.
    image.fill(Qt::red);
    const QRect button(300, 200, 80, 34);
    paintGlass(panel, button);
    const QRect devicePixels(button.topLeft() * 2, button.size() * 2);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (devicePixels.contains(x, y)) continue;
            ASSERT_EQ(image.pixel(x, y), QColor(Qt::red).rgba()) << x << "," << y;
        }
    }
    QImage expected = canvas();
    expected.fill(Qt::red);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        glass.paint(p, panel);
    }
    EXPECT_EQ(image.copy(devicePixels), expected.copy(devicePixels));
}

TEST(OrdivoIconTest, ArtworkIsDecodedOncePerSize) {
    const int before = OrdivoIcon::decodeCount();
    // 37 points at a ratio of 2 give 74 pixels a side; the second call must return the same
    // picture without decoding.
    const QImage a = OrdivoIcon::artwork(37, 2);
    const QImage b = OrdivoIcon::artwork(37, 2);
    EXPECT_EQ(OrdivoIcon::decodeCount(), before + 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), QSize(74, 74));
    EXPECT_EQ(a.devicePixelRatio(), 2);
    OrdivoIcon::artwork(38, 2);
    EXPECT_EQ(OrdivoIcon::decodeCount(), before + 2);
}

TEST_F(PictureCacheTest, BudgetsFollowTheSurfacesShown) {
    constexpr qsizetype mb = qsizetype(1) << 20;
    const struct {
        qsizetype shown;
        qsizetype shadows;
        qsizetype layers;
    } cases[] = {
        {0, 2 * mb, 4 * mb},          // nothing shown: the floors
        {mb / 2, 2 * mb, 4 * mb},     // a small bar
        {5 * mb, 5 * mb, 15 * mb},    // a full-screen editor
        {40 * mb, 16 * mb, 48 * mb},  // more than the ceilings
    };
    // The table fits the shown bytes for shadows, held between 2 and 16 MB, and three times that
    // for layers, held between 4 and 48 MB. For 5 MB shown, that gives 5 and 15. The last case
    // leaves the ceilings in force, so both panels painted below fit.
    for (const auto& c : cases) {
        PictureCache::followShown(c.shown);
        EXPECT_EQ(PictureCache::budget(PictureCache::Kind::Shadow), c.shadows) << c.shown;
        EXPECT_EQ(PictureCache::budget(PictureCache::Kind::Layer), c.layers) << c.shown;
    }

    // A large panel's glass, then a small one's; the large panel goes.
    const QRectF large(40, 20, 600, 400), small(40, 20, 200, 100);
    paintGlass(large);
    paintGlass(small);
    EXPECT_EQ(made(), std::make_pair(4, 4));
    // Lowering the budget drops pictures at once, the least recently used first. The limit checked
    // next is the sum of the two floors, 2 + 4 MB.
    PictureCache::followShown(0);
    EXPECT_LE(PictureCache::keptBytes(), 6 * mb);
    paintGlass(small);
    EXPECT_EQ(made(), std::make_pair(4, 4)) << "the pictures used last stay";
    paintGlass(large);
    EXPECT_EQ(made().second, 6) << "the large panel's layers were dropped";
    // Leaves a large budget for the tests that follow. Dividing by 4 keeps the value clear of
    // overflow when it is tripled for the layers.
    PictureCache::followShown(std::numeric_limits<qsizetype>::max() / 4);
}
