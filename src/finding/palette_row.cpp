/*
 * Paints one palette entry inside a rectangle given by the caller. paint() places the icon at the
 * left and, on a selected row, the Return symbol at the right, then fits the texts into what is
 * left between them. The highlight is a separate call, to be made first so that it lies behind. A
 * row holds only a reference to its entry, which must outlive it.
 */
#include "finding/palette_row.h"

#include <QFontMetricsF>
#include <QPainter>

#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {
constexpr qreal titlePoints = 14, subtitlePoints = 11, returnPoints = 11;
constexpr qreal symbolPoints = 14, squareRadius = 8;
constexpr qreal minGap = 8;  // the least room between the texts and the end
}  // namespace

QRectF PaletteRow::iconRect(const QRectF& row) {
    // In a row 42 high the 30 point icon leaves 6 points above and below.
    return QRectF(row.left() + padding, row.center().y() - iconSide / 2, iconSide, iconSide);
}

void PaletteRow::paintHighlight(QPainter& painter, const QRectF& row) {
    painter.fillPath(continuousRoundedRect(row, highlightRadius), Theme::white(0.08));
}

void PaletteRow::paintSymbolSquare(QPainter& painter, const QRectF& square) const {
    const QPainterPath path = continuousRoundedRect(square, squareRadius);
    if (selected_) {
        painter.fillPath(path, Theme::accentGradient(square));
    } else {
        painter.fillPath(path, Theme::white(0.06));
    }
    Symbols::paint(painter, square, action_.symbol, symbolPoints,
                   selected_ ? Theme::Ink::primary() : Look::shared().palette().glow);
}

void PaletteRow::paint(QPainter& painter, const QRectF& row, const QIcon& appIcon) const {
    const QRectF icon = iconRect(row);
    if (showsAppIcon()) {
        // QIcon paints into whole pixels, so the rectangle is widened to integer bounds.
        appIcon.paint(&painter, icon.toAlignedRect());
    } else {
        paintSymbolSquare(painter, icon);
    }

    qreal right = row.right() - padding;
    if (selected_) {
        const qreal side = Symbols::side(returnPoints);
        const QRectF symbol(right - side, row.center().y() - side / 2, side, side);
        Symbols::paint(painter, symbol, QStringLiteral("return"), returnPoints,
                       Theme::Ink::tertiary());
        right = symbol.left() - spacing;
    }
    const qreal left = icon.right() + spacing;
    // An unselected row 400 wide starting at 0 has its texts from 52 to 382, so 330 points. The
    // lower bound of 0 covers rows too narrow for any text.
    const qreal width = std::max<qreal>(0, right - minGap - left);

    const QFont titleFont = Theme::font(titlePoints, selected_ ? QFont::DemiBold : QFont::Medium);
    const QFont subtitleFont = Theme::font(subtitlePoints);
    const QFontMetricsF titleMetrics(titleFont), subtitleMetrics(subtitleFont);
    // The lines are centred as one block, with 1 point between them; a title alone sits in the
    // middle.
    const qreal lines =
        titleMetrics.height() + (action_.subtitle ? 1 + subtitleMetrics.height() : 0);
    qreal top = row.center().y() - lines / 2;
    painter.setFont(titleFont);
    painter.setPen(Theme::Ink::primary());
    // Eliding in the middle keeps the end of the title, where commands show their shortcut.
    painter.drawText(QRectF(left, top, width, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(action_.title, Qt::ElideMiddle, width));
    if (action_.subtitle) {
        top += titleMetrics.height() + 1;
        painter.setFont(subtitleFont);
        painter.setPen(Theme::Ink::tertiary());
        painter.drawText(QRectF(left, top, width, subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         subtitleMetrics.elidedText(*action_.subtitle, Qt::ElideRight, width));
    }
}

}  // namespace ordivo
