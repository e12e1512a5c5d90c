#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPainterPath;

namespace ordivo::Symbols {

// The icon fonts symbols come from: Material Icons, and Material Design
// Icons for forms the first lacks.
enum class Face { material, designIcons };

// How a glyph is drawn: as the font has it, or as the outline of its filled
// shape, where neither font has the outline form of a filled symbol.
enum class Drawn { asIs, outline };

// One system symbol name and the glyph of an icon font that stands for it,
// turned by a quarter or half turn where the font only has the other
// orientation.
struct Glyph {
    const char* name;      // the symbol name the views use, e.g. "square.split.2x2"
    const char* fontName;  // the icon font's own name for the glyph
    char16_t codepoint;
    int rotation = 0;  // degrees, clockwise
    Face face = Face::material;
    Drawn drawn = Drawn::asIs;
};

// Every symbol name the application's views use, in name order.
const std::vector<Glyph>& table();
// The glyph of a name; none when the table does not know it.
std::optional<Glyph> glyph(const QString& name);
// Every name N of the table whose filled form N.fill is in it too, with that
// form: the pairs whose difference carries a state.
std::vector<std::pair<QString, QString>> filledPairs();
// What a name the table does not know shows: a question mark in a circle,
// so the gap is visible rather than blank.
const Glyph& fallback();

// The icon fonts: each loaded once from its installed file. When one is
// missing its symbols draw as a dashed placeholder box.
QString fontPath(Face face = Face::material);
bool fontAvailable(Face face = Face::material);
// The font at which a symbol matches text of the same point size.
QFont font(qreal points, Face face = Face::material);

// The symbol's shape centred in the box, filled with the winding rule; empty
// when its font is missing.
QPainterPath path(const QRectF& box, const QString& name, qreal points);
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
