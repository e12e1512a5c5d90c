/*
 * Pure geometry and selection rules for the grid editor: slots become tiles in canvas coordinates,
 * and dividers become handles, grips and drag positions. A divider's position and span are
 * fractions that `along` and `across` turn into lengths, depending on its axis. `handleFrame` and
 * `gripRect` both build on `handleLength`, so the grip stays inside the pointer band's geometry as
 * the canvas is resized.
 */
#include "app/editor/canvas_logic.h"

#include <algorithm>
#include <cmath>

namespace ordivo::CanvasLogic {

using Axis = ScreenLayout::Axis;

QRectF tileRect(const Screen& screen, const Rect& slotRect, double gap) {
    const Rect r = screen.appKitFrame(slotRect, gap);
    const Rect v = screen.visibleFrame();
    // Screen frames grow upwards and the canvas downwards, so y is the distance between the two
    // top edges: a visible frame with top 1000 and a slot with top 900 give y = 100.
    return QRectF(r.minX() - v.minX(), v.maxY() - r.maxY(), r.width(), r.height());
}

std::optional<QUuid> dropTargetAt(const ScreenLayout& layout, const Screen& screen, double gap,
                                  const QUuid& moved, QPointF centre) {
    for (const Slot& slot : layout.slots) {
        // The dragged slot is passed over, or a short drag would find its own tile under the
        // centre.
        if (slot.id == moved) continue;
        if (tileRect(screen, slot.rect, gap).contains(centre)) return slot.id;
    }
    return std::nullopt;
}

QSet<QUuid> selectionAfterClick(const QSet<QUuid>& selection, const QUuid& slot, bool shift) {
    if (shift) {
        QSet<QUuid> next = selection;
        // `remove` returns false when the slot was not in the set, which is the case where it has
        // to be added.
        if (!next.remove(slot)) next.insert(slot);
        return next;
    }
    if (selection == QSet<QUuid>{slot}) return {};
    return {slot};
}

double tileScale(QSizeF size) {
    // The shorter side decides: 800 x 630 gives 630 / 420 = 1.5.
    return std::clamp(std::min(size.width(), size.height()) / 420.0, 1.0, 2.0);
}

double scrimOpacity(bool reduceTransparency) {
    return reduceTransparency ? 0.6 : 0.34;
}

namespace {

// The canvas side along the boundary, and the one across it.
qreal along(Axis axis, QSizeF canvas) {
    return axis == Axis::vertical ? canvas.height() : canvas.width();
}
qreal across(Axis axis, QSizeF canvas) {
    return axis == Axis::vertical ? canvas.width() : canvas.height();
}

}  // namespace

qreal handleLength(const ScreenLayout::Divider& divider, QSizeF canvas) {
    const qreal span = (divider.span.upper - divider.span.lower) * along(divider.axis, canvas);
    // A span of 0.5 on a side of 1000 gives 500 - 24 = 476; a span of only 40 points would give 16
    // and is raised to 24.
    return std::max(span - 24, kHandleMinLength);
}

QRectF handleFrame(const ScreenLayout::Divider& divider, QSizeF canvas) {
    const qreal length = handleLength(divider, canvas);
    const qreal middle =
        (divider.span.lower + divider.span.upper) / 2 * along(divider.axis, canvas);
    const qreal line = divider.position * across(divider.axis, canvas);
    if (divider.axis == Axis::vertical) {
        return QRectF(line - kHandleBand / 2, middle - length / 2, kHandleBand, length);
    }
    return QRectF(middle - length / 2, line - kHandleBand / 2, length, kHandleBand);
}

QRectF gripRect(const ScreenLayout::Divider& divider, QSizeF canvas) {
    const QRectF frame = handleFrame(divider, canvas);
    QPointF centre = frame.center();
    QSizeF size = kGripSize;
    if (divider.axis == Axis::horizontal) {
        size.transpose();
        // A handle of length 476 puts the grip 119 points left of its middle.
        centre.rx() -= handleLength(divider, canvas) / 4;
    }
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

std::optional<double> dragTarget(const ScreenLayout::Divider& divider, double start,
                                 QPointF translation, QSizeF canvas) {
    const double extent = across(divider.axis, canvas);
    // A view not laid out yet, or collapsed, has no fraction to give.
    if (!(extent > 0) || !std::isfinite(extent)) return std::nullopt;
    const double moved = divider.axis == Axis::vertical ? translation.x() : translation.y();
    // From 0.5, a move of 100 points across 1000 gives 0.6. The result is not clamped: a long drag
    // can leave the range 0 to 1.
    const double to = start + moved / extent;
    if (!std::isfinite(to)) return std::nullopt;
    return to;
}

}  // namespace ordivo::CanvasLogic
