#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace ordivo {

// The outlines the surfaces of the application take. Rounded rectangles have
// continuous corners: the curve starts further along the edge than a circular
// arc and bends more gently, which reads as one smooth outline.
struct Shape {
    enum class Kind { RoundedRect, Capsule, Circle };
    Kind kind = Kind::RoundedRect;
    qreal radius = 0;  // RoundedRect only

    static Shape roundedRect(qreal radius) { return {Kind::RoundedRect, radius}; }
    static Shape capsule() { return {Kind::Capsule, 0}; }
    static Shape circle() { return {Kind::Circle, 0}; }

    QPainterPath path(const QRectF& rect) const;
    // The outline moved inwards by `inset` on every side, for borders drawn
    // inside the edge (a stroke of width w follows the path inset by w / 2).
    QPainterPath insetPath(const QRectF& rect, qreal inset) const;
};

// A rounded rectangle with continuous corners of the given radius.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// A soft shadow of the filled path: its colour, a Gaussian blur of the given
// radius (read as twice the standard deviation) and an offset (y down). The
// blurred picture is kept (see PictureCache): the same shape, colour and blur
// at the same device scale is blurred once.
void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, qreal blurRadius,
                 QPointF offset);

// The rectangle a shadow of that blur and offset covers around a shape's bounds.
QRectF shadowBounds(const QRectF& shape, qreal blurRadius, QPointF offset);

// The opaque colour that `color` shows as over an opaque `backdrop`: where
// nothing blends a window with the desktop, a translucent line or fill takes
// this colour instead of vanishing under the window's one-bit outline.
QColor opaqueOver(const QColor& color, const QColor& backdrop);

// Strokes the path with a brush and a width, anti-aliased, default caps and joins.
void strokePath(QPainter& painter, const QPainterPath& path, const QBrush& brush, qreal width);

}  // namespace ordivo
