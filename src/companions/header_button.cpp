/*
 * Draws a small icon button whose look follows a hover amount from 0 to 1: the symbol's colour
 * moves from tertiary to primary ink while a white circle fades in behind it. HoverButton supplies
 * the hover amount and takes the click action; this class adds the symbol and the painting.
 */
#include "companions/header_button.h"

#include <QPainter>

#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

HeaderButton::HeaderButton(const QString& symbol, const QString& help, std::function<void()> action,
                           QWidget* parent)
    : HoverButton(std::move(action), parent), symbol_(symbol) {
    setFixedSize(width, height);
    setCursor(Qt::ArrowCursor);
    setToolTip(help);
    setAccessibleName(help);
}

void HeaderButton::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

QColor HeaderButton::symbolColor(double hover) {
    // Clamped because QColor::fromRgbF() expects channels from 0 to 1. Alpha is mixed like the
    // colours: from 0.4 to 1.0 at a hover of 0.5 gives 0.7.
    const double h = std::clamp(hover, 0.0, 1.0);
    const QColor from = Theme::Ink::tertiary(), to = Theme::Ink::primary();
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * h,
                            from.greenF() + (to.greenF() - from.greenF()) * h,
                            from.blueF() + (to.blueF() - from.blueF()) * h,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * h);
}

double HeaderButton::circleOpacity(double hover) {
    return 0.12 * std::clamp(hover, 0.0, 1.0);
}

void HeaderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = hover().value();
    const QRectF box(0, 0, width, height);
    if (circleOpacity(h) > 0) {
        // The shorter side keeps the circle round: in the 24 by 22 box it is 22 across, with 1
        // left free on either side.
        const qreal side = std::min(box.width(), box.height());
        QRectF circle(0, 0, side, side);
        circle.moveCenter(box.center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::white(circleOpacity(h)));
        painter.drawEllipse(circle);
    }
    Symbols::paint(painter, box, symbol_, glyphPoints, symbolColor(h));
}

}  // namespace ordivo
