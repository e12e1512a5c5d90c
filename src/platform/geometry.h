#pragma once

#include <QtGlobal>

namespace ordivo {

// Plain value geometry shared by every layer. Which coordinate space a value
// lives in (fractions, screen points with y up, accessibility points with y
// down) is told by the name of the variable or function that holds it.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }

    // Edges of the rectangle once standardised (negative sizes flipped).
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;

    bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }
    bool isFinite() const;

    Rect standardized() const;
    // Shrinks by dx on the left and right and dy on the top and bottom
    // (negative values grow it).
    Rect insetBy(double dx, double dy) const;
    // The smallest rectangle with whole-number edges that contains this one.
    Rect integral() const;
    Rect offsetBy(double dx, double dy) const;
    Rect intersection(const Rect& other) const;
    // Edges count as inside on the min side only, as for half-open ranges.
    bool contains(Point p) const;
    bool intersects(const Rect& other) const;
    // Every one of x, y, width and height differs by at most tolerance.
    // A value that is not a number never agrees with anything.
    bool roughlyEquals(const Rect& other, double tolerance) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ordivo
