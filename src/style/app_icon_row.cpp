/*
 * Measures and draws a row of application icons inside a glass capsule, for its own widget and for
 * callers that bring their own painter. The constructor turns the identifiers into icons once.
 * After that, sizeFor supplies both the size hint and the rectangle that paintEvent hands to
 * paint, so measuring and drawing follow the same spacing and margins.
 */
#include "style/app_icon_row.h"

#include <QPainter>
#include <cmath>

#include "app/panels/app_icons.h"
#include "style/backgrounds.h"
#include "style/look.h"

namespace ordivo {

AppIconRow::AppIconRow(const QStringList& bundles, qreal size, QWidget* parent)
    : QWidget(parent), icons_(iconsFor(bundles)), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Look::shared().watch(this);
}

QList<QIcon> AppIconRow::iconsFor(const QStringList& bundles) {
    QList<QIcon> icons;
    for (const QString& bundle : bundles.mid(0, maxIcons)) icons.append(AppIcons::icon(bundle));
    return icons;
}

QSizeF AppIconRow::sizeFor(qsizetype count, qreal size) {
    const qsizetype n = std::min<qsizetype>(count, maxIcons);
    // Three icons of 20 take 3 * 20 + 2 * 6 = 72, so the capsule is 92 by 32. With no icons the
    // test avoids a negative gap and just the margins remain.
    const qreal stack = n > 0 ? n * size + (n - 1) * spacing : 0;
    return QSizeF(stack + 2 * marginX, size + 2 * marginY);
}

void AppIconRow::paint(QPainter& painter, const QRectF& rect, const QList<QIcon>& icons,
                       qreal size) {
    BgGlass{Shape::capsule(), std::nullopt, false}.paint(painter, rect, [&] {
        qreal x = rect.left() + marginX;
        const qreal y = rect.center().y() - size / 2;
        // Fetched at the device's pixel size: tiles scale icons by fractions.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        const int side = int(std::ceil(size));
        for (const QIcon& icon : icons.mid(0, maxIcons)) {
            // The request is rounded up to whole units, then the entire pixmap is scaled into the
            // exact, possibly fractional, square.
            const QPixmap pixmap = icon.pixmap(QSize(side, side), dpr);
            painter.drawPixmap(QRectF(x, y, size, size), pixmap, QRectF(pixmap.rect()));
            x += size + spacing;
        }
    });
}

QSize AppIconRow::sizeHint() const {
    const QSizeF size = sizeFor(icons_.size(), size_);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void AppIconRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = sizeFor(icons_.size(), size_);
    const QRectF rect(QPointF(width() - size.width(), height() - size.height()) / 2, size);
    paint(painter, rect, icons_, size_);
}

}  // namespace ordivo
