/*
 * Draws the source widget from a pixmap that can be scaled, faded and backed by a glow. The
 * setters store values and ask for a repaint, while the bounds follow only the declared reach, so
 * animating the scale does not change them.
 */
#include "app/editor/scale_effect.h"

#include <QPainter>

#include "style/painting.h"

namespace ordivo {

void ScaleEffect::setScale(qreal scale) {
    scale_ = scale;
    update();
}

void ScaleEffect::setFade(qreal opacity) {
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

void ScaleEffect::setGlow(const QPainterPath& shape, const QColor& color, qreal blurRadius) {
    glowShape_ = shape;
    glowColor_ = color;
    glowBlur_ = blurRadius;
    update();
}

void ScaleEffect::setReach(qreal maxScale, qreal maxBlur) {
    maxScale_ = maxScale;
    maxBlur_ = maxBlur;
    updateBoundingRect();
}

QRectF ScaleEffect::boundingRectFor(const QRectF& rect) const {
    // Half the extra size goes to each side: a maximum of 1.2 gives 0.1, so a width of 100 grows
    // by 10 left and right. A maximum below 1 never shrinks the bounds.
    const qreal grow = std::max<qreal>(0, maxScale_ - 1) / 2;
    const QRectF scaled = rect.adjusted(-rect.width() * grow, -rect.height() * grow,
                                        rect.width() * grow, rect.height() * grow);
    return maxBlur_ > 0 ? scaled | shadowBounds(scaled, maxBlur_, QPointF()) : scaled;
}

void ScaleEffect::draw(QPainter* painter) {
    const bool glow = glowColor_.alpha() > 0 && !glowShape_.isEmpty();
    // At rest the source is drawn directly, without a pixmap.
    if (scale_ == 1 && opacity_ == 1 && !glow) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->setOpacity(painter->opacity() * opacity_);
    // Painted first, under the same transform and opacity, so the glow stays behind the picture
    // and scales with it.
    if (glow) paintShadow(*painter, glowShape_, glowColor_, glowBlur_, QPointF());
    painter->drawPixmap(offset, picture);
    painter->restore();
}

}  // namespace ordivo
