/*
 * Implements the arithmetic of Rect. Edge queries, insetBy and integral start from standardized(),
 * so a rectangle with a negative size acts as the same area written with positive sizes. The
 * two-rectangle tests build on those edge queries, while isFinite, offsetBy and roughlyEquals read
 * the stored fields as they are. Results are returned as new values and no operand is changed.
 */
#include "platform/geometry.h"

#include <algorithm>
#include <cmath>

namespace ordivo {

Rect Rect::standardized() const {
    Rect r = *this;
    // The origin moves before the sign flips, since it needs the negative width: x = 10 with width
    // -4 becomes x = 6 with width 4.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const {
    return standardized().origin.x;
}
double Rect::maxX() const {
    const Rect r = standardized();
    return r.origin.x + r.size.width;
}
double Rect::midX() const {
    const Rect r = standardized();
    return r.origin.x + r.size.width / 2;
}
double Rect::minY() const {
    return standardized().origin.y;
}
double Rect::maxY() const {
    const Rect r = standardized();
    return r.origin.y + r.size.height;
}
double Rect::midY() const {
    const Rect r = standardized();
    return r.origin.y + r.size.height / 2;
}

bool Rect::isFinite() const {
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(size.width) &&
           std::isfinite(size.height);
}

Rect Rect::insetBy(double dx, double dy) const {
    const Rect r = standardized();
    // Nothing is clamped: width 4 inset by 3 gives width -2, which isEmpty reports as empty.
    return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

Rect Rect::integral() const {
    const Rect r = standardized();
    // Edges are rounded outwards, not the size: x = 0.5 with width 1 ends at 1.5, so the result
    // spans 0 to 2.
    const double x0 = std::floor(r.minX());
    const double y0 = std::floor(r.minY());
    const double x1 = std::ceil(r.maxX());
    const double y1 = std::ceil(r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::offsetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::intersection(const Rect& other) const {
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Rectangles that only share an edge, such as 0 to 10 and 10 to 20, give the all-zero
    // rectangle.
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::intersects(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
           other.minY() < maxY();
}

bool Rect::roughlyEquals(const Rect& other, double tolerance) const {
    // Written as "<=" so that NaN on either side makes the comparison fail.
    return std::abs(origin.x - other.origin.x) <= tolerance &&
           std::abs(origin.y - other.origin.y) <= tolerance &&
           std::abs(size.width - other.size.width) <= tolerance &&
           std::abs(size.height - other.size.height) <= tolerance;
}

}  // namespace ordivo
