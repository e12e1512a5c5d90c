/*
 * Turns pointer entry and exit into reports, works out how much larger than its bar a window must
 * be, and paints a bar's pieces. The geometry runs both ways: BarRoom::window() grows a screen
 * frame by the shadow room, and BarRoom::bar() takes the panel's present room off a widget's
 * rectangle to get back to the bar. The painting functions keep no state of their own.
 */
#include "companions/bar_painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/panels/app_icons.h"
#include "app/panels/floating_panel.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/theme.h"

namespace ordivo {

void HoverSurface::enterEvent(QEnterEvent* event) {
    // A copy: the report may bring new content and a new action.
    if (const auto hover = hoverAction()) hover(true);
    QWidget::enterEvent(event);
}

void HoverSurface::leaveEvent(QEvent* event) {
    if (const auto hover = hoverAction()) hover(false);
    QWidget::leaveEvent(event);
}

QMargins BarRoom::margins() {
    // The shadow depends neither on the glass's shape nor on its tint.
    return BgGlass{Shape::capsule(), std::nullopt, true}.shadowRoom();
}

Rect BarRoom::window(const Rect& bar) {
    // With a room of 10 left and right, 6 above and 14 below, a bar at (100, 50) sized 200 by 30
    // gets a window at (90, 36) sized 220 by 50.
    const QMargins room = margins();
    // Screen space runs upwards: the room below the bar comes first.
    return Rect(bar.x() - room.left(), bar.y() - room.bottom(),
                bar.width() + room.left() + room.right(),
                bar.height() + room.top() + room.bottom());
}

QRectF BarRoom::bar(const QWidget& view) {
    // The panel is asked for its room instead of using margins(): taking off room that the panel
    // does not have would shrink the bar.
    const auto* panel = qobject_cast<const FloatingPanel*>(view.window());
    const QMargins room = panel ? panel->shadowMargins() : QMargins();
    return QRectF(view.rect().marginsRemoved(room));
}

}  // namespace ordivo

namespace ordivo::BarPainting {

void capsule(QPainter& painter, const QRectF& rect, bool lit, const QColor& unlit) {
    const QPainterPath path = Shape::capsule().path(rect);
    if (!lit) {
        painter.fillPath(path, unlit);
        return;
    }
    const Look::Palette& palette = Look::shared().palette();
    // The glow goes down first, so that the gradient covers its middle and only the part outside
    // the capsule stays visible.
    paintShadow(painter, path, Theme::withOpacity(palette.glow, 0.7), 4, QPointF());
    painter.fillPath(path, Theme::accentGradient(rect, palette));
}

void collapsedTrack(QPainter& painter, const QRectF& bar) {
    if (!Theme::opaqueBase()) return;
    BgGlass{Shape::capsule(), std::nullopt, false}.paint(painter, bar.adjusted(2, 1, -2, -1));
}

void appIcon(QPainter& painter, const QRectF& rect, const QString& bundle) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QPixmap pixmap = AppIcons::icon(bundle).pixmap(rect.size().toSize(), dpr);
    // The source rectangle counts in the pixmap's own pixels, so its full size is given: a 16 by
    // 16 icon at ratio 2 can be 32 by 32 pixels.
    painter.drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

void label(QPainter& painter, const QRectF& rect, const QString& text, qreal points,
           QFont::Weight weight, const QColor& color, Qt::TextElideMode elide,
           Qt::Alignment align) {
    const QFont font = Theme::font(points, weight);
    painter.setFont(font);
    painter.setPen(color);
    // Measured with the same font that is drawn, or the ellipsis would be set for another width.
    const QString shown = QFontMetricsF(font).elidedText(text, elide, rect.width());
    painter.drawText(rect, int(align), shown);
}

}  // namespace ordivo::BarPainting
