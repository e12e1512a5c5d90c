#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Pieces the bars over slots share when they paint.
namespace ordivo::BarPainting {

// One capsule of a collapsed bar: the accent gradient with its glow when
// lit, else the given flat colour.
void capsule(QPainter& painter, const QRectF& rect, bool lit, const QColor& unlit);

// The application's icon stretched into the rectangle.
void appIcon(QPainter& painter, const QRectF& rect, const QString& bundle);

// One line of text, vertically centred in the rectangle and shortened with
// an ellipsis where it does not fit.
void label(QPainter& painter, const QRectF& rect, const QString& text, qreal points,
           QFont::Weight weight, const QColor& color, Qt::TextElideMode elide,
           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace ordivo::BarPainting
