/*
 * Decides whether a pointer position may open a drawer at a monitor's outer edge, and works out
 * the drawer's rectangles. side() takes the full frames of the monitors, while the rectangles come
 * from one visible frame and share width().
 */
#include "finding/drawer_edge.h"

#include <algorithm>

namespace ordivo::DrawerEdge {

namespace {

constexpr double kMargin = 8;
constexpr double kMaxWidth = 470;
constexpr double kSlide = 24;

bool anotherHolds(const QList<Rect>& frames, const Rect& own, Point p) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const Rect& f) { return f != own && f.contains(p); });
}

}  // namespace

std::optional<Side> side(Point p, const QList<Rect>& frames) {
    const auto found =
        std::find_if(frames.begin(), frames.end(), [&](const Rect& f) { return f.contains(p); });
    if (found == frames.end()) return std::nullopt;
    const Rect& f = *found;
    // The probe keeps the pointer's y, so a neighbour covering part of the edge blocks just that
    // part. For a frame from x 0 to 1440 the probed points are -1 and 1440.
    if (p.x < f.minX() + 1 && !anotherHolds(frames, f, Point{f.minX() - 1, p.y})) {
        return Side::left;
    }
    if (p.x >= f.maxX() - 1 && !anotherHolds(frames, f, Point{f.maxX(), p.y})) {
        return Side::right;
    }
    return std::nullopt;
}

double width(const Rect& visibleFrame) {
    // A frame 400 points wide gives 384; one of 1440 gives 470.
    return std::min(visibleFrame.width() - 2 * kMargin, kMaxWidth);
}

Rect finalFrame(const Rect& visibleFrame, Side side) {
    const double w = width(visibleFrame);
    const double x =
        side == Side::right ? visibleFrame.maxX() - w - kMargin : visibleFrame.minX() + kMargin;
    return Rect(x, visibleFrame.minY() + kMargin, w, visibleFrame.height() - 2 * kMargin);
}

Rect startFrame(const Rect& visibleFrame, Side side) {
    return finalFrame(visibleFrame, side).offsetBy(side == Side::right ? kSlide : -kSlide, 0);
}

}  // namespace ordivo::DrawerEdge
