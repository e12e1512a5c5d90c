#include "companions/header_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

HeaderButton::HeaderButton(const QString& symbol, const QString& help, std::function<void()> action,
                           QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      action_(std::move(action)),
      hover_(this, 0.0, [this] { update(); }) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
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

void HeaderButton::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hover_.animateTo(hovered ? 1.0 : 0.0, Theme::Motion::snappy());
}

void HeaderButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void HeaderButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void HeaderButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        action_)
        action_();
    QWidget::mouseReleaseEvent(event);
}

void HeaderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = hover_.value();
    const QRectF box(0, 0, width, height);
    if (circleOpacity(h) > 0) {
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
