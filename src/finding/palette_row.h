#pragma once

#include <QIcon>
#include <QRectF>

#include "finding/palette_action.h"

class QPainter;

namespace ordivo {

// One entry of the palette's list: its icon (the application's when the
// entry has one, else its symbol on a small square), its title and
// subtitle, and the Return symbol while it is the selected one.
class PaletteRow {
  public:
    static constexpr qreal height = 42;
    static constexpr qreal padding = 10;  // left and right
    static constexpr qreal spacing = 12;
    static constexpr qreal iconSide = 30;
    static constexpr qreal highlightRadius = 12;

    PaletteRow(const PaletteAction& action, bool selected) : action_(action), selected_(selected) {}

    // The application's icon replaces the symbol square.
    bool showsAppIcon() const { return action_.appPath.has_value(); }
    // Where the icon stands in a row drawn in `row`.
    static QRectF iconRect(const QRectF& row);

    // Draws the row's content (not its highlight); `appIcon` is the icon of
    // the entry's application, when it has one.
    void paint(QPainter& painter, const QRectF& row, const QIcon& appIcon) const;
    // The soft rectangle behind the selected row.
    static void paintHighlight(QPainter& painter, const QRectF& row);

  private:
    void paintSymbolSquare(QPainter& painter, const QRectF& square) const;

    const PaletteAction& action_;
    bool selected_;
};

}  // namespace ordivo
