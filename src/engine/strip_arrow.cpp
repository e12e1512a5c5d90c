#include "engine/strip_arrow.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "style/backgrounds.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {
constexpr qreal kButton = 40;
constexpr qreal kGlyphPoints = 15;
}  // namespace

StripArrow::StripArrow(int direction, std::function<void()> action, QWidget* parent)
    : QWidget(parent),
      direction_(direction),
      action_(std::move(action)),
      hover_(this, 0.0, [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setToolTip(tooltip(direction));
    setAccessibleName(tooltip(direction));
    Look::shared().watch(this);
}

double StripArrow::opacity(double hover) {
    return 0.6 + 0.4 * std::clamp(hover, 0.0, 1.0);
}

double StripArrow::scale(double hover) {
    return 1 + 0.08 * std::clamp(hover, 0.0, 1.0);
}

QString StripArrow::symbol(int direction) {
    return direction < 0 ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right");
}

QString StripArrow::tooltip(int direction) {
    return direction < 0 ? QStringLiteral("Ventana anterior en la cinta (⌃⌥←)")
                         : QStringLiteral("Ventana siguiente en la cinta (⌃⌥→)");
}

void StripArrow::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hover_.animateTo(hovered ? 1.0 : 0.0, Theme::Motion::snappy());
}

void StripArrow::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void StripArrow::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void StripArrow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QWidget::mouseReleaseEvent(event);
}

void StripArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = hover_.value();
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(scale(h), scale(h));
    p.translate(-centre);
    p.setOpacity(opacity(h));
    QRectF button(0, 0, kButton, kButton);
    button.moveCenter(centre);
    // No shadow: the panel is the button's size, a shadow would be cut square.
    BgGlass glass{Shape::circle(), std::nullopt, false};
    if (hovered_) glass.accentTint = Look::shared().palette().accent;
    glass.paint(p, button, [&] {
        Symbols::paint(p, button, symbol(direction_), kGlyphPoints, Theme::Ink::primary());
    });
}

}  // namespace ordivo
