/*
 * Paints one window of the finder as a card and reports the pointer entering or clicking it. The
 * setters store new state and ask for a repaint when something changed, so a caller may push the
 * same values again cheaply. The painting and the height calculation share the same rectangle and
 * row-height helpers, which keeps the two text lines inside the height a layout reserves. A change
 * to the vertical arrangement therefore has to be made in both places.
 */
#include "finding/window_card.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "finding/file_icons.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal pictureRadius = 10, pictureInset = 3;
constexpr qreal bigIconSide = 44, smallIconSide = 15;
constexpr qreal cardTitlePoints = 12, cardSubtitlePoints = 10.5;
// Window pictures are taken at twice the density of the screen's points.
constexpr qreal pictureScale = 2;

QFont titleFont(bool selected) {
    return Theme::font(cardTitlePoints, selected ? QFont::DemiBold : QFont::Medium);
}

// Measured with the demi-bold font whatever the selection, so selecting a card does not change its
// height. The small icon sets the minimum of 15.
qreal titleRowHeight() {
    return std::max(smallIconSide, QFontMetricsF(titleFont(true)).height());
}

qreal subtitleHeight() {
    return QFontMetricsF(Theme::font(cardSubtitlePoints)).height();
}

}  // namespace

WindowCard::WindowCard(FileIcons& icons, QWidget* parent) : QWidget(parent), icons_(icons) {
    Look::shared().watch(this);
}

void WindowCard::setItem(const WindowIndex::Item& item) {
    if (item == item_) return;
    item_ = item;
    setAccessibleName(accessibleLabel(item));
    update();
}

void WindowCard::setPreview(const std::optional<QImage>& preview) {
    // The cache key identifies the image's data without comparing pixels. A copy sharing its data
    // counts as the same picture; a separately made image with equal pixels counts as new and
    // repaints.
    const bool same = preview.has_value() == preview_.has_value() &&
                      (!preview || preview->cacheKey() == preview_->cacheKey());
    if (same) return;
    preview_ = preview;
    update();
}

void WindowCard::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

QString WindowCard::subtitle(const WindowIndex::Item& item) {
    if (item.place.isEmpty()) return item.appName;
    if (item.appName.isEmpty()) return item.place;
    return item.appName + QStringLiteral(" · ") + item.place;
}

QString WindowCard::accessibleLabel(const WindowIndex::Item& item) {
    return item.title + QStringLiteral(", ") + item.appName;
}

QRectF WindowCard::pictureRect(const QSizeF& card) {
    // A card 200 wide leaves 200 - 16 = 184 for the picture, and 184 / 1.6 = 115 for its height,
    // so the picture ends at y = 123. Below a width of 16 the rectangle is empty instead of
    // negative.
    const qreal width = std::max<qreal>(0, card.width() - 2 * padding);
    return QRectF(padding, padding, width, width / pictureAspect);
}

int WindowCard::heightFor(qreal width) {
    // The card's own height is not known yet and pictureRect does not read it, so 0 will do.
    const qreal height = pictureRect(QSizeF(width, 0)).bottom() + spacing + titleRowHeight() +
                         spacing + subtitleHeight() + padding;
    // Rounded up, because rounding down could cut into the bottom padding.
    return int(std::ceil(height));
}

void WindowCard::paintPicture(QPainter& p, const QRectF& area) {
    p.fillPath(continuousRoundedRect(area, pictureRadius), Theme::white(0.06));
    if (preview_ && !preview_->isNull()) {
        const QSizeF pixels = QSizeF(preview_->size()) / pictureScale;
        const QRectF room = area.adjusted(pictureInset, pictureInset, -pictureInset, -pictureInset);
        // The picture keeps its shape and is enlarged if it is smaller than the room. In a card
        // 200 wide the room is 178 by 109, so a 1.6 : 1 picture becomes 174.4 by 109, centred with
        // 1.8 free on either side.
        const QSizeF fitted = pixels.scaled(room.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(room.center());
        p.save();
        // The inner radius is 10 - 3 = 7, which keeps the picture's corners concentric with those
        // of the backing. The save and restore around it stop this clip from cutting off the texts
        // painted next.
        p.setClipPath(continuousRoundedRect(target, pictureRadius - pictureInset));
        p.drawImage(target, *preview_);
        p.restore();
    } else if (item_.appPath) {
        // With neither a picture nor an application path, just the tinted backing remains.
        QRectF icon(0, 0, bigIconSide, bigIconSide);
        icon.moveCenter(area.center());
        icons_.icon(*item_.appPath).paint(&p, icon.toAlignedRect());
    }
}

void WindowCard::paintTexts(QPainter& p, qreal top) {
    const qreal rowHeight = titleRowHeight();
    qreal left = padding;
    const qreal right = width() - padding;
    if (item_.appPath) {
        const QRectF icon(left, top + (rowHeight - smallIconSide) / 2, smallIconSide,
                          smallIconSide);
        icons_.icon(*item_.appPath).paint(&p, icon.toAlignedRect());
        // With an icon the title starts at 8 + 15 + 6 = 29; without one it starts at the padding.
        left = icon.right() + spacing;
    }
    const QFont title = titleFont(selected_);
    // On a card too narrow for the icon the difference would be negative, so the title gets no
    // width instead.
    const qreal titleWidth = std::max<qreal>(0, right - left);
    p.setFont(title);
    p.setPen(Theme::Ink::primary());
    // Shortening in the middle keeps both ends of a long title readable. The subtitle loses its
    // end instead, so the application name, which comes first, stays longest.
    p.drawText(QRectF(left, top, titleWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(title).elidedText(item_.title, Qt::ElideMiddle, titleWidth));

    const QFont small = Theme::font(cardSubtitlePoints);
    const qreal lineTop = top + rowHeight + spacing;
    p.setFont(small);
    p.setPen(Theme::Ink::tertiary());
    p.drawText(QRectF(padding, lineTop, right - padding, subtitleHeight()),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(small).elidedText(subtitle(item_), Qt::ElideRight, right - padding));
}

void WindowCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    const QRectF card(rect());
    const Shape shape = Shape::roundedRect(radius);
    const Look::Palette& palette = Look::shared().palette();
    p.fillPath(shape.path(card),
               selected_ ? Theme::withOpacity(palette.accent, 0.28) : Theme::white(0.03));
    const QRectF picture = pictureRect(card.size());
    paintPicture(p, picture);
    paintTexts(p, picture.bottom() + spacing);
    if (selected_) {
        // Each inset is half its stroke's width, so the outline stays inside the widget, which
        // would otherwise clip its outer half.
        strokePath(p, shape.insetPath(card, 1), Theme::accentGradient(card), 2);
    } else {
        strokePath(p, shape.insetPath(card, 0.5), Theme::white(0.08), 1);
    }
}

void WindowCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    Q_EMIT entered();
}

void WindowCard::mousePressEvent(QMouseEvent* event) {
    // The base handler is not called because it ignores the press; left accepted, the press makes
    // this card receive the release too. Pressing another button meanwhile clears the flag and so
    // cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
}

void WindowCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    // Emitted last, with the press already cleared, because the receiver may close the view that
    // holds this card.
    if (click) Q_EMIT clicked();
}

}  // namespace ordivo
