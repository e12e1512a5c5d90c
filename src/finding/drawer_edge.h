#pragma once

#include <QList>
#include <optional>

#include "platform/geometry.h"

// Where the window drawer may open and where it stands. Screen coordinates
// (origin at the bottom left of the first monitor, y up).
namespace ordivo::DrawerEdge {

enum class Side { left, right };

// The outer edge of a monitor that `p` touches: the leftmost or rightmost
// point column of the first frame holding it, unless another frame lies
// just beyond that column. An edge shared with a neighbouring monitor at
// the same height is never a drawer edge. None away from such edges.
std::optional<Side> side(Point p, const QList<Rect>& frames);

// The drawer's width in a visible frame: 8 points from both edges, at most
// 470 points.
double width(const Rect& visibleFrame);
// Where the drawer comes to rest: 8 points from the side, the top and the
// bottom of the visible frame.
Rect finalFrame(const Rect& visibleFrame, Side side);
// Where it starts its slide: 24 points further out than its rest.
Rect startFrame(const Rect& visibleFrame, Side side);

}  // namespace ordivo::DrawerEdge
