#include "style/symbols.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRawFont>
#include <cstring>

using namespace ordivo;

namespace {
int visiblePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 64;
    }
    return count;
}
}  // namespace

TEST(SymbolsTest, TableIsSortedUniqueAndKnowsTheNamesViewsUse) {
    const auto& table = Symbols::table();
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(std::strcmp(table[i - 1].name, table[i].name), 0) << table[i].name;
    }
    for (const char* name :
         {"square.grid.3x2", "xmark", "app.dashed", "rectangle.split.3x1", "square.split.2x2",
          "macwindow.on.rectangle", "rectangle.3.group", "checkmark", "display", "plus",
          "arrow.left.and.right.righttriangle.left.righttriangle.right"}) {
        const auto glyph = Symbols::glyph(QString::fromLatin1(name));
        ASSERT_TRUE(glyph) << name;
        EXPECT_STREQ(glyph->name, name);
    }
    EXPECT_FALSE(Symbols::glyph(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbols::glyph(QString()));
}

TEST(SymbolsTest, EveryGlyphIsInTheInstalledFont) {
    ASSERT_TRUE(Symbols::fontAvailable())
        << "install the icon font: " << Symbols::fontPath().toStdString();
    const QRawFont raw = QRawFont::fromFont(Symbols::font(24));
    ASSERT_TRUE(raw.isValid());
    for (const auto& glyph : Symbols::table()) {
        EXPECT_TRUE(raw.supportsCharacter(QChar(glyph.codepoint)))
            << glyph.name << " → " << glyph.fontName;
    }
    EXPECT_TRUE(raw.supportsCharacter(QChar(Symbols::fallback().codepoint)));
}

TEST(SymbolsTest, ImagesShowAGlyphAndUnknownNamesAVisibleFallback) {
    const QImage known = Symbols::image(QStringLiteral("xmark"), 14, Qt::white);
    const QImage unknown = Symbols::image(QStringLiteral("no.such.symbol"), 14, Qt::white);
    EXPECT_EQ(known.width(), int(Symbols::side(14)));
    EXPECT_GT(visiblePixels(known), 10);
    EXPECT_GT(visiblePixels(unknown), 10) << "an unknown name never draws blank";
    EXPECT_NE(known, unknown);
    EXPECT_EQ(unknown, Symbols::image(QStringLiteral("also.unknown"), 14, Qt::white));
    EXPECT_FALSE(Symbols::icon(QStringLiteral("app.dashed")).isNull());
}
