#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace ordivo::Symbols {

// One system symbol name and the glyph of the icon font that stands for it,
// turned by a quarter or half turn where the font only has the other
// orientation.
struct Glyph {
    const char* name;      // the symbol name the views use, e.g. "square.split.2x2"
    const char* fontName;  // the icon font's own name for the glyph
    char16_t codepoint;
    int rotation = 0;  // degrees, clockwise
};

// Every symbol name the application's views use, in name order.
const std::vector<Glyph>& table();
// The glyph of a name; none when the table does not know it.
std::optional<Glyph> glyph(const QString& name);
// What a name the table does not know shows: a question mark in a circle,
// so the gap is visible rather than blank.
const Glyph& fallback();

// The icon font: loaded once from its installed file. When it is missing
// every symbol draws as a dashed placeholder box.
QString fontPath();
bool fontAvailable();
// The font at which a symbol matches text of the same point size.
QFont font(qreal points);

// Draws the symbol centred in the box.
void paint(QPainter& painter, const QRectF& box, const QString& name, qreal points,
           const QColor& color);
// The side of the square a symbol of that size occupies.
qreal side(qreal points);
// The symbol on a transparent square image of `side(points)` logical pixels.
QImage image(const QString& name, qreal points, const QColor& color, qreal devicePixelRatio = 1);
// The symbol as an icon (16 to 64 pixels), for menus and item views.
QIcon icon(const QString& name, const QColor& color = QColor::fromRgbF(1, 1, 1, 0.96f));

}  // namespace ordivo::Symbols
