#pragma once

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <optional>

#include "app/model/workspace_model.h"
#include "app/screens.h"

// What the grid editor's canvas shows and what its gestures mean, without
// pixels: the widgets in grid_canvas.h and divider_handle.h draw this and
// forward the pointer to it. Canvas coordinates have their origin at the
// top-left corner of the screen's visible frame, y down.
namespace ordivo::CanvasLogic {

// A slot's tile: the slot's frame on the screen (`Screen::appKitFrame`)
// moved into canvas coordinates.
QRectF tileRect(const Screen& screen, const Rect& slotRect, double gap);

// The slot a tile dragged so that its centre stands at `centre` would land
// on: the first other slot whose tile contains the point.
std::optional<QUuid> dropTargetAt(const ScreenLayout& layout, const Screen& screen, double gap,
                                  const QUuid& moved, QPointF centre);

// The selection after a click on a slot's tile. Shift toggles the slot; a
// plain click selects only it, or empties a selection that held only it.
QSet<QUuid> selectionAfterClick(const QSet<QUuid>& selection, const QUuid& slot, bool shift);

// How much a tile's content grows with the tile: 1 up to a shorter side of
// 420 points, 2 from 840 points.
double tileScale(QSizeF size);

// The pointer travel after which a press on a tile becomes a move.
inline constexpr qreal kMoveThreshold = 8;

// The black scrim over the desktop in grid mode.
double scrimOpacity(bool reduceTransparency);

// --- Divider handles -------------------------------------------------------

inline constexpr qreal kHandleBand = 28;       // the band across the boundary
inline constexpr qreal kHandleMinLength = 24;  // the shortest handle
inline constexpr QSizeF kGripSize{14, 54};     // of a vertical divider's grip

// The handle's length: the divider's span on the canvas less 24, at least 24.
qreal handleLength(const ScreenLayout::Divider& divider, QSizeF canvas);
// The band that takes the pointer, centred on the boundary. The fractions
// are of the whole canvas, not of the frame the slots are laid out in.
QRectF handleFrame(const ScreenLayout::Divider& divider, QSizeF canvas);
// The glass grip inside it: centred for a vertical divider, a quarter of the
// length left of centre for a horizontal one, so crossing grips stay apart.
QRectF gripRect(const ScreenLayout::Divider& divider, QSizeF canvas);

// Where a divider dragged by `translation` (screen points, y down) goes:
// `start` plus the translation as a fraction of the canvas across the
// boundary. None when the canvas has no extent that way: there is no
// fraction to take.
std::optional<double> dragTarget(const ScreenLayout::Divider& divider, double start,
                                 QPointF translation, QSizeF canvas);

}  // namespace ordivo::CanvasLogic
