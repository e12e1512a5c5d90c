/*
 * Lets the pointer drag the boundary between slots and paints its bar and grip. The press records
 * a screen position, moves beyond a threshold go to `DividerDrag::change`, which saves the new
 * layout and updates windows and companions at each step, and the release calls `end` for the
 * final layout. The canvas feeds the moved boundary back through `set`, so the stored divider
 * changes during a drag while the drag's start stays fixed. Hover and drag changes light the
 * handle through one tween, whose steps repaint the canvas.
 */
#include "app/editor/divider_handle.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/app_state.h"
#include "app/editor/canvas_logic.h"
#include "app/editor/slot_tile.h"
#include "companions/companion_controller.h"
#include "engine/window_manager.h"
#include "style/backgrounds.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

using Axis = ScreenLayout::Axis;

// --- drag --------------------------------------------------------------------

void DividerDrag::change(AppState& state, const Screen& screen,
                         const ScreenLayout::Divider& divider, QSizeF canvas, QPointF translation) {
    // The translation is the whole way since the press, so it must be added to the position at the
    // first step. With start 0.5 on 1000 points, moves of 100 and then 150 give 0.6 and 0.65;
    // adding to the current position would give 0.75.
    const double start = dragStart_.value_or(divider.position);
    dragStart_ = start;
    const std::optional<double> to = CanvasLogic::dragTarget(divider, start, translation, canvas);
    if (!to) return;
    // The change is made on a copy of the workspace and takes effect with `save`.
    Workspace workspace = state.library().active();
    std::optional<ScreenLayout> layout = workspace.layout(screen.layoutKey());
    if (!layout) return;
    // `from` is where the canvas last drew the boundary, which already
    // follows the earlier steps of this drag.
    layout->moveDivider(divider.axis, divider.position, *to);
    workspace.setLayout(*layout);
    // Saved first, so the library already holds the new boundary when windows and companions are
    // updated.
    state.save(workspace);
    state.windows().reconcile();
    state.companions().refresh();
}

void DividerDrag::end(AppState& state) {
    // Forgotten here so that the next drag starts from its own divider position.
    dragStart_.reset();
    state.windows().layoutAll();
    state.tabBars().refresh();
}

// --- handle ------------------------------------------------------------------

DividerHandle::DividerHandle(AppState& state, QWidget* canvas)
    : QWidget(canvas), state_(state), active_(this, 0.0, [canvas] { canvas->update(); }) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void DividerHandle::set(const ScreenLayout::Divider& divider, const Screen& screen, QSizeF canvas) {
    // The empty name marks the first call, when the axis may equal the initial one by chance and
    // the name and cursor still have to be set.
    const bool axisChanged = divider.axis != divider_.axis || accessibleName().isEmpty();
    divider_ = divider;
    screen_ = screen;
    canvas_ = canvas;
    // Rounded outwards to whole pixels, so the widget covers the full band.
    setGeometry(CanvasLogic::handleFrame(divider, canvas).toAlignedRect());
    if (axisChanged) {
        setAccessibleName(accessibleLabel(divider.axis));
        setCursor(divider.axis == Axis::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
}

QString DividerHandle::accessibleLabel(Axis axis) {
    return axis == Axis::vertical ? QStringLiteral("División vertical")
                                  : QStringLiteral("División horizontal");
}

void DividerHandle::syncActive() {
    active_.animateTo(active() ? 1.0 : 0.0, Theme::Motion::snappy());
    if (parentWidget()) parentWidget()->update();
}

void DividerHandle::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    syncActive();
    QWidget::enterEvent(event);
}

void DividerHandle::leaveEvent(QEvent* event) {
    hovering_ = false;
    syncActive();
    QWidget::leaveEvent(event);
}

void DividerHandle::hideEvent(QHideEvent* event) {
    // Hidden under the pointer (a tile was lifted), it gets no leave event:
    // it comes back unlit.
    hovering_ = false;
    // A handle hidden in the middle of a drag keeps its light.
    if (!drag_.dragStart()) active_.jumpTo(0.0);
    QWidget::hideEvent(event);
}

void DividerHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressedAt_ = event->globalPosition();
    dragging_ = false;
}

void DividerHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) return QWidget::mouseMoveEvent(event);
    // Measured on the screen: the handle itself moves with the boundary.
    const QPointF translation = event->globalPosition() - *pressedAt_;
    // Checked only until the drag begins: afterwards the pointer may come back close to where it
    // was pressed and the boundary still follows.
    if (!dragging_ && std::hypot(translation.x(), translation.y()) < dragThreshold) return;
    dragging_ = true;
    drag_.change(state_, screen_, divider_, canvas_, translation);
    syncActive();
}

void DividerHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt_) return QWidget::mouseReleaseEvent(event);
    pressedAt_.reset();
    // A press that never passed the threshold changed nothing, so there is no layout to finish.
    if (!dragging_) return;
    dragging_ = false;
    drag_.end(state_);
    syncActive();
}

// The frame is in canvas coordinates, not the handle's own, so the painter has to be one for the
// canvas.
void DividerHandle::paintBar(QPainter& painter, const Look::Palette& palette) const {
    const double a = std::clamp(active_.value(), 0.0, 1.0);
    const QRectF frame = CanvasLogic::handleFrame(divider_, canvas_);
    const qreal length = CanvasLogic::handleLength(divider_, canvas_);
    // From 2 points at rest to 5 when lit. This uses the unclamped tween value, unlike the
    // opacities below.
    const qreal thickness = 2 + 3 * active_.value();
    const bool vertical = divider_.axis == Axis::vertical;
    const QSizeF barSize = vertical ? QSizeF(thickness, length) : QSizeF(length, thickness);
    const QRectF bar(frame.center() - QPointF(barSize.width(), barSize.height()) / 2, barSize);
    const QPainterPath barPath = Shape::capsule().path(bar);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (a > 0) {
        painter.setOpacity(a);
        paintShadow(painter, barPath, Theme::withOpacity(palette.glow, 0.9), 12, QPointF());
        painter.fillPath(barPath, Theme::accentGradient(bar, palette));
    }
    // The plain bar fades out as the accent bar fades in: at 0.25 the accent is drawn at 0.25 and
    // the white at 0.5 x 0.75 = 0.375.
    if (a < 1) {
        painter.setOpacity(1 - a);
        painter.fillPath(barPath, Theme::white(0.5));
    }
    painter.restore();
}

void DividerHandle::paintGrip(QPainter& painter, const Look::Palette& palette) const {
    const double a = std::clamp(active_.value(), 0.0, 1.0);
    const bool vertical = divider_.axis == Axis::vertical;
    const QRectF grip = CanvasLogic::gripRect(divider_, canvas_);
    const Shape capsule = Shape::capsule();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    BgGlass{capsule, std::nullopt, false}.paintBehind(painter, grip);
    // The arrows stay readable at rest with 0.6 and reach full opacity when lit.
    painter.setOpacity(0.6 + 0.4 * a);
    Symbols::paint(
        painter, grip,
        vertical ? QStringLiteral("arrow.left.and.right") : QStringLiteral("arrow.up.and.down"), 8,
        Theme::Ink::secondary());
    // Back to full before the glass overlay, which receives the lit amount as an argument and
    // would otherwise be dimmed by the arrows' opacity too.
    painter.setOpacity(1);
    SlotTile::paintGlassOver(painter, grip, capsule, palette.accent, a);
    painter.restore();
}

}  // namespace ordivo
