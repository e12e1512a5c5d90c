/*
 * Fixes the rules at the edges of Rect: sizes may be negative, a point on the far edge lies
 * outside, and a comparison that meets NaN fails.
 */
#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <limits>

using ordivo::Point;
using ordivo::Rect;

TEST(Geometry, EdgesOfStandardAndNegativeRects) {
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.midX(), 25);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_EQ(r.maxY(), 60);
    // Starts at the far corner and covers the same area as r: 40 - 30 gives a minX of 10, and maxY
    // is the origin's own 60.
    const Rect flipped(40, 60, -30, -40);
    EXPECT_EQ(flipped.minX(), 10);
    EXPECT_EQ(flipped.maxY(), 60);
}

TEST(Geometry, InsetIntegralContainsIntersects) {
    EXPECT_EQ(Rect(0, 0, 100, 50).insetBy(4, 5), Rect(4, 5, 92, 40));
    EXPECT_EQ(Rect(0, 0, 100, 50).insetBy(-4, 0), Rect(-4, 0, 108, 50));
    // Outward: the smallest whole-number rectangle that holds the original.
    EXPECT_EQ(Rect(0.5, 1.2, 10.2, 3.3).integral(), Rect(0, 1, 11, 4));
    // Edges are rounded separately, the near one down and the far one up: x runs from -0.5 to 0.5
    // and becomes -1 to 1, so a width of 1 grows to 2.
    EXPECT_EQ(Rect(-0.5, -1.5, 1, 1).integral(), Rect(-1, -2, 2, 2));

    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_TRUE(r.intersects(Rect(9, 9, 5, 5)));
    EXPECT_FALSE(r.intersects(Rect(10, 0, 5, 5)));  // touching edges do not intersect
    // An empty rectangle does not intersect, even with its origin well inside r.
    EXPECT_FALSE(r.intersects(Rect(5, 5, 0, 0)));
}

TEST(Geometry, RoughlyEqualsToleranceAndNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Rect a, b;
        double tolerance;
        bool expected;
    };
    // The tolerance applies to x, y, width and height separately and includes its limit: in the
    // first row all four differ by exactly 4 and pass, while 4.01 fails. NaN fails even against
    // itself or as the tolerance.
    const Case cases[] = {
        {Rect(0, 0, 100, 100), Rect(4, -4, 104, 96), 4, true},
        {Rect(0, 0, 100, 100), Rect(4.01, 0, 100, 100), 4, false},
        {Rect(0, 0, 100, 100), Rect(0, 0, 100, 100), 0, true},
        {Rect(nan, 0, 100, 100), Rect(nan, 0, 100, 100), 1000, false},
        {Rect(0, 0, 100, 100), Rect(0, 0, nan, 100), 1000, false},
        {Rect(0, 0, 100, 100), Rect(0, 0, 100, 100), nan, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.roughlyEquals(c.b, c.tolerance), c.expected)
            << c.a.x() << "," << c.b.x() << " tol " << c.tolerance;
    }
}
