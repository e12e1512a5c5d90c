/*
 * Maps each template to the label that layouts store and to the slot rectangles it stands for. The
 * way back from text is a search: fromRaw compares it with the rawValue of each entry in allCases,
 * so a case has to be in the enum, in that list and in both switches to work. The rectangles are
 * fractions of the unit square, built afresh at each call.
 */
#include "app/model/grid_template.h"

#include <initializer_list>

namespace ordivo {

namespace {

// Full-height columns from left to right; each x is the running sum of the
// widths before it, so 1/3 + 1/3 gives exactly what a reader of the file
// would compute.
QList<Rect> columns(std::initializer_list<double> widths) {
    QList<Rect> rects;
    double x = 0;
    for (const double w : widths) {
        rects.append(Rect(x, 0, w, 1));
        x += w;
    }
    return rects;
}

// Doubling is exact in binary floating point, so kTwoThirds equals kThird + kThird, and a cell
// written out by hand lines up with one placed by columns().
constexpr double kThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

}  // namespace

const QList<GridTemplate>& GridTemplate::allCases() {
    static const QList<GridTemplate> cases{single,      staged,       twoColumns,  twoThirds,
                                           twoRows,     threeColumns, fourColumns, grid2x2,
                                           mainPlusTwo, centerFocus,  grid3x2};
    return cases;
}

std::optional<GridTemplate> GridTemplate::fromRaw(const QString& raw) {
    for (const GridTemplate t : allCases())
        if (t.rawValue() == raw) return t;
    return std::nullopt;
}

// Layouts hold these texts, so after a change fromRaw no longer finds the old one and its
// savedShapes entry is not matched any more. The comparison is exact: the two grid labels use the
// multiplication sign, and a letter x is not accepted.
QString GridTemplate::rawValue() const {
    switch (value_) {
        case single:
            return QStringLiteral("Una");
        case staged:
            return QStringLiteral("Una al centro");
        case twoColumns:
            return QStringLiteral("2 columnas");
        case twoThirds:
            return QStringLiteral("2/3 + 1/3");
        case twoRows:
            return QStringLiteral("2 filas");
        case threeColumns:
            return QStringLiteral("3 columnas");
        case fourColumns:
            return QStringLiteral("4 columnas");
        case grid2x2:
            return QStringLiteral("2 \u00d7 2");
        case mainPlusTwo:
            return QStringLiteral("Grande + 2");
        case centerFocus:
            return QStringLiteral("Centro + lados");
        case grid3x2:
            return QStringLiteral("3 \u00d7 2");
    }
    return QString();
}

// ScreenLayout::apply creates its slots in this order and compares the count with the current
// slots before it remembers a shape. Grids run row by row from the top left.
QList<Rect> GridTemplate::rects() const {
    switch (value_) {
        case single:
            return {Rect(0, 0, 1, 1)};
        case staged:
            return {Rect(0.15, 0.05, 0.7, 0.9)};
        case twoColumns:
            return columns({0.5, 0.5});
        case twoThirds:
            return columns({kTwoThirds, kThird});
        case twoRows:
            return {Rect(0, 0, 1, 0.5), Rect(0, 0.5, 1, 0.5)};
        case threeColumns:
            return columns({kThird, kThird, kThird});
        case fourColumns:
            return columns({0.25, 0.25, 0.25, 0.25});
        case grid2x2:
            return {Rect(0, 0, 0.5, 0.5), Rect(0.5, 0, 0.5, 0.5), Rect(0, 0.5, 0.5, 0.5),
                    Rect(0.5, 0.5, 0.5, 0.5)};
        case mainPlusTwo:
            return {Rect(0, 0, 0.6, 1), Rect(0.6, 0, 0.4, 0.5), Rect(0.6, 0.5, 0.4, 0.5)};
        case centerFocus:
            return columns({0.25, 0.5, 0.25});
        case grid3x2:
            return {Rect(0, 0, kThird, 0.5),          Rect(kThird, 0, kThird, 0.5),
                    Rect(kTwoThirds, 0, kThird, 0.5), Rect(0, 0.5, kThird, 0.5),
                    Rect(kThird, 0.5, kThird, 0.5),   Rect(kTwoThirds, 0.5, kThird, 0.5)};
    }
    return {};
}

}  // namespace ordivo
