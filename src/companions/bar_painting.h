#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/geometry.h"

class QPainter;

namespace ordivo {

// The surface of a bar that grows under the pointer: the whole rectangle
// reports the pointer coming (true) and going (false), also between the
// shapes it paints.
class HoverSurface : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // Where the report goes now; none for no report.
    virtual std::function<void(bool)> hoverAction() const = 0;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The room a bar's window leaves around the bar for the shadows its glass
// casts (the expanded strip bar's row, a lifted tab pill): all of them, so
// that under a compositing manager they fade out before the window's edge.
// The bar itself keeps its frame; the window grows around it, and the room
// passes clicks to the windows below.
namespace BarRoom {
QMargins margins();
// The window around a bar's frame (both in screen coordinates).
Rect window(const Rect& bar);
// The bar inside a widget that fills the bar's window: the widget less the
// room its panel has now (none outside a panel, or without a compositor).
QRectF bar(const QWidget& view);
}  // namespace BarRoom

}  // namespace ordivo

// Pieces the bars over slots share when they paint.
namespace ordivo::BarPainting {

// One capsule of a collapsed bar: the accent gradient with its glow when
// lit, else the given flat colour.
void capsule(QPainter& painter, const QRectF& rect, bool lit, const QColor& unlit);

// Under a collapsed bar, only where no compositing manager runs: a dark
// track over the whole bar. There the panel is cut to what it paints, and
// the bar must stay whole so that the pointer finds it between capsules.
void collapsedTrack(QPainter& painter, const QRectF& bar);

// The application's icon stretched into the rectangle.
void appIcon(QPainter& painter, const QRectF& rect, const QString& bundle);

// One line of text, vertically centred in the rectangle and shortened with
// an ellipsis where it does not fit.
void label(QPainter& painter, const QRectF& rect, const QString& text, qreal points,
           QFont::Weight weight, const QColor& color, Qt::TextElideMode elide,
           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace ordivo::BarPainting
