/*
 * Checks the symbol table behind the icons: its order and lookups, the coverage of its glyphs by
 * the two installed icon fonts, and the pictures drawn from them. Two helpers reduce images to
 * pixel counts taken from the alpha channel, so the picture tests judge shape and not colour. The
 * last test looks at icon identity through cache keys, then at the pixels themselves.
 */
#include "style/symbols.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QRawFont>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ordivo;

namespace {
// An alpha above 64 of 255, about a quarter, counts as ink, so the faintest antialiasing is left
// out; the comparison adds 0 or 1.
int visiblePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 64;
    }
    return count;
}

// Pixels where one image is clearly ink and the other clearly not.
int clearlyDifferentPixels(const QImage& a, const QImage& b) {
    // The loops follow the size of `a`, so `b` must be at least as large. Alphas 200 and 60 differ
    // by 140 and count; 200 and 100 do not.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 128;
    }
    return count;
}

}  // namespace

TEST(SymbolsTest, TableIsSortedUniqueAndKnowsTheNamesViewsUse) {
    const auto& table = Symbols::table();
    // Starting at 1 keeps `i - 1` in range. The strict comparison covers order and uniqueness
    // together, since equal names give 0 and fail.
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(std::strcmp(table[i - 1].name, table[i].name), 0) << table[i].name;
    }
    for (const char* name :
         {"square.grid.3x2", "xmark", "app.dashed", "rectangle.split.3x1", "square.split.2x2",
          "macwindow.on.rectangle", "rectangle.3.group", "checkmark", "display", "plus",
          "arrow.left.and.right.righttriangle.left.righttriangle.right"}) {
        const auto glyph = Symbols::glyph(QString::fromLatin1(name));
        // Stops here on a missing name, because the next line dereferences the result.
        ASSERT_TRUE(glyph) << name;
        EXPECT_STREQ(glyph->name, name);
    }
    EXPECT_FALSE(Symbols::glyph(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbols::glyph(QString()));
}

TEST(SymbolsTest, EveryGlyphIsInItsInstalledFont) {
    for (const Symbols::Face face : {Symbols::Face::material, Symbols::Face::designIcons}) {
        // Must come before the fonts are made: Qt substitutes another family for a missing one,
        // and the coverage checks would then question the wrong font.
        ASSERT_TRUE(Symbols::fontAvailable(face))
            << "install the icon font: " << Symbols::fontPath(face).toStdString();
    }
    const QRawFont material = QRawFont::fromFont(Symbols::font(24, Symbols::Face::material));
    const QRawFont design = QRawFont::fromFont(Symbols::font(24, Symbols::Face::designIcons));
    ASSERT_TRUE(material.isValid() && design.isValid());
    for (const auto& glyph : Symbols::table()) {
        const QRawFont& raw = glyph.face == Symbols::Face::material ? material : design;
        // A QChar holds one UTF-16 unit, so this check suits code points up to 0xFFFF.
        EXPECT_TRUE(raw.supportsCharacter(QChar(glyph.codepoint)))
            << glyph.name << " → " << glyph.fontName;
    }
    // The fallback is looked up apart from the table and has to be in the material face.
    EXPECT_TRUE(material.supportsCharacter(QChar(Symbols::fallback().codepoint)));
}

TEST(SymbolsTest, ImagesShowAGlyphAndUnknownNamesAVisibleFallback) {
    const QImage known = Symbols::image(QStringLiteral("xmark"), 14, Qt::white);
    const QImage unknown = Symbols::image(QStringLiteral("no.such.symbol"), 14, Qt::white);
    EXPECT_EQ(known.width(), int(Symbols::side(14)));
    EXPECT_GT(visiblePixels(known), 10);
    EXPECT_GT(visiblePixels(unknown), 10) << "an unknown name never draws blank";
    EXPECT_NE(known, unknown);
    // Two different unknown names give the same picture, so the fallback does not depend on the
    // name asked for.
    EXPECT_EQ(unknown, Symbols::image(QStringLiteral("also.unknown"), 14, Qt::white));
    EXPECT_FALSE(Symbols::icon(QStringLiteral("app.dashed")).isNull());
}

// A symbol and its filled form read apart at menu-bar sizes: a clear share of
// their ink differs, not a pixel or two of antialiasing.
TEST(SymbolsTest, EachPairReadsApartAtMenuBarSizes) {
    const auto pairs = Symbols::filledPairs();
    // Without a minimum, an empty list would skip the loop and pass.
    ASSERT_GE(pairs.size(), 8u);
    for (const auto& [outline, filled] : pairs) {
        for (int pixels : {16, 18, 22}) {
            // 16, 18 and 22 pixels become 12.8, 14.4 and 17.6 points.
            const qreal points = pixels / 1.25;  // glyphs stand 1.25 times the point size
            const QImage a = Symbols::image(outline, points, Qt::white);
            const QImage b = Symbols::image(filled, points, Qt::white);
            const int ink = std::max(visiblePixels(a), visiblePixels(b));
            const int differing = clearlyDifferentPixels(a, b);
            // An eighth of the heavier picture's ink must differ, and at least 10 pixels: 160 ink
            // pixels ask for 20, while 64 would give 8 and so ask for 10.
            EXPECT_GE(differing, std::max(10, ink / 8))
                << outline.toStdString() << " / " << filled.toStdString() << " at " << pixels
                << " px: " << differing << " of " << ink << " ink pixels differ";
        }
    }
}

// No two names of the table draw the same picture.
TEST(SymbolsTest, NoTwoNamesShareAPicture) {
    const auto& table = Symbols::table();
    std::vector<QImage> images;
    for (const auto& glyph : table)
        images.push_back(Symbols::image(QString::fromLatin1(glyph.name), 16, Qt::white));
    for (size_t i = 0; i < table.size(); ++i) {
        // Starting after `i` compares each pair once and no picture with itself.
        for (size_t j = i + 1; j < table.size(); ++j) {
            EXPECT_GE(clearlyDifferentPixels(images[i], images[j]), 12)
                << table[i].name << " and " << table[j].name;
        }
    }
}

TEST(SymbolsTest, AnIconIsMadeOncePerSymbolAndColour) {
    // Views ask for the same icon for every tile and every slide; a new
    // icon each time would fill the pixmap cache with copies.
    const QIcon first = Symbols::icon(QStringLiteral("app.dashed"));
    // Copies of a QIcon share their cache key, so equal keys show a reused icon and not merely one
    // that looks the same.
    EXPECT_EQ(Symbols::icon(QStringLiteral("app.dashed")).cacheKey(), first.cacheKey());
    EXPECT_NE(Symbols::icon(QStringLiteral("app.dashed"), Qt::red).cacheKey(), first.cacheKey());
    EXPECT_NE(Symbols::icon(QStringLiteral("xmark")).cacheKey(), first.cacheKey());
    const QImage red = Symbols::icon(QStringLiteral("app.dashed"), Qt::red).pixmap(32).toImage();
    EXPECT_NE(red, first.pixmap(32).toImage()) << "each colour keeps its own pictures";
}
