/*
 * Turns enter and leave events into a hover flag with an animated amount behind it, and a left
 * release into a call of the action.
 */
#include "style/hover_button.h"

#include <QMouseEvent>

#include "style/theme.h"

namespace ordivo {

HoverButton::HoverButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)), hover_(this, 0.0, [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
}

void HoverButton::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hover_.animateTo(hovered ? 1.0 : 0.0, Theme::Motion::snappy());
}

void HoverButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void HoverButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the pressed widget wherever the pointer is, so dragging out before
    // letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace ordivo
