#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPainterPath>

namespace ordivo {

// Draws a widget scaled about its centre, faded, and optionally with a glow
// (a soft shadow of a shape, no offset) behind it. Unlike painting in the
// widget itself, the scaled picture and the glow may reach past the
// widget's edges; clicks still land on the widget's own rectangle.
class ScaleEffect : public QGraphicsEffect {
    Q_OBJECT
  public:
    using QGraphicsEffect::QGraphicsEffect;

    qreal scale() const { return scale_; }
    void setScale(qreal scale);
    qreal fade() const { return opacity_; }
    void setFade(qreal opacity);
    // `shape` in the widget's coordinates; a transparent colour draws none.
    void setGlow(const QPainterPath& shape, const QColor& color, qreal blurRadius);
    // The farthest the scale and glow may reach, for the bounding rect.
    void setReach(qreal maxScale, qreal maxBlur);

  protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

  private:
    qreal scale_ = 1;
    qreal opacity_ = 1;
    qreal maxScale_ = 1;
    qreal maxBlur_ = 0;
    QPainterPath glowShape_;
    QColor glowColor_ = Qt::transparent;
    qreal glowBlur_ = 0;
};

}  // namespace ordivo
