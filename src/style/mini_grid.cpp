/*
 * Draws slots given as fractions of a screen and animates them when the list changes. setSlots()
 * records where each tile stands, swaps in the new list and restarts the animation, whose value
 * becomes progress_; shownRect() blends the two rectangles by that amount and tileRect() scales
 * the result to the widget. slots_ and from_ run in parallel, so they must be replaced together.
 */
#include "style/mini_grid.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

#include "style/backgrounds.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/theme.h"

namespace ordivo {

MiniGrid::MiniGrid(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Theme::Motion::organic().apply(*animation_);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    Look::shared().watch(this);
    setAccessibleName(accessibleLabel(0));
}

QRectF MiniGrid::tileRect(const Rect& f, QSizeF size) {
    // On a 96 × 60 grid, a slot over the right half starts at x = 48 + 2 = 50 and is 48 - 4 = 44
    // wide.
    qreal w = f.width() * size.width() - 2 * inset;
    qreal h = f.height() * size.height() - 2 * inset;
    if (w <= 1) w = 1;
    if (h <= 1) h = 1;
    return QRectF(f.minX() * size.width() + inset, f.minY() * size.height() + inset, w, h);
}

QString MiniGrid::accessibleLabel(qsizetype count) {
    return QString::asprintf("Grid con %lld casillas", static_cast<long long>(count));
}

void MiniGrid::setSlots(std::vector<Slot> slots) {
    // An equal list returns early, so setting the same slots again does not restart a running
    // glide.
    if (slots == slots_) return;
    // Each slot glides from where it stands now; a new one starts in place.
    std::vector<Rect> from;
    for (const Slot& slot : slots) {
        Rect start = slot.rect;
        for (size_t i = 0; i < slots_.size(); ++i) {
            // shownRect() reads slots_, from_ and progress_, so this has to happen before they are
            // replaced below. In the middle of a glide it gives the blended place, which avoids a
            // jump.
            if (slots_[i].id == slot.id) start = shownRect(i);
        }
        from.push_back(start);
    }
    slots_ = std::move(slots);
    from_ = std::move(from);
    setAccessibleName(accessibleLabel(qsizetype(slots_.size())));
    // After a finished glide progress_ is 1, which would show the tiles at their goals; 0 puts
    // them back at from_.
    progress_ = 0;
    animation_->stop();
    animation_->start();
    update();
}

Rect MiniGrid::shownRect(size_t index) const {
    const Rect& to = slots_[index].rect;
    if (index >= from_.size() || progress_ >= 1) return to;
    const Rect& a = from_[index];
    const double t = progress_;
    // For example, a left edge going from 0 to 0.5 stands at 0.2 when progress_ is 0.4.
    return Rect(a.x() + (to.x() - a.x()) * t, a.y() + (to.y() - a.y()) * t,
                a.width() + (to.width() - a.width()) * t,
                a.height() + (to.height() - a.height()) * t);
}

void MiniGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(continuousRoundedRect(bounds, backdropRadius), Theme::black(0.45));
    strokePath(painter, Shape::roundedRect(backdropRadius).insetPath(bounds, 0.5),
               Theme::white(0.10), 1);
    for (size_t i = 0; i < slots_.size(); ++i) {
        const QRectF tile = tileRect(shownRect(i), bounds.size());
        const QPainterPath path = continuousRoundedRect(tile, tileRadius);
        if (slots_[i].hasApps) {
            painter.fillPath(path, Theme::accentGradient(tile));
        } else {
            painter.fillPath(path, Theme::white(0.13));
        }
    }
}

}  // namespace ordivo
