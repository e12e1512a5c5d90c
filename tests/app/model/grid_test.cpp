/*
 * Pins down the arithmetic behind grids and strips: the template rectangles, the choice of a
 * neighbour in a direction, and the positions and widths in a strip. The functions work on plain
 * values, so the tests need no platform and no set-up. Template rectangles are fractions of the
 * screen, while neighbours and strips are measured in points.
 */
#include <gtest/gtest.h>

#include "app/model/grid_navigation.h"
#include "app/model/grid_template.h"
#include "app/model/strip_layout.h"

using namespace ordivo;

TEST(GridTemplate, CasesRawValuesAndShapes) {
    const QList<GridTemplate>& all = GridTemplate::allCases();
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all.constFirst(), GridTemplate::single);
    EXPECT_EQ(all.constLast(), GridTemplate::grid3x2);
    for (const GridTemplate t : all) {
        // The raw value has to survive the way there and back, because a layout remembers its
        // template by that text.
        EXPECT_EQ(GridTemplate::fromRaw(t.rawValue()), t);
        EXPECT_EQ(t.label(), t.rawValue());
        double area = 0;
        for (const Rect& r : t.rects()) area += r.width() * r.height();
        // Apart from staged, the areas must add up to the whole screen. The tolerance takes in the
        // rounding of thirds.
        if (t != GridTemplate::staged) {
            EXPECT_NEAR(area, 1.0, 1e-12) << t.rawValue().toStdString();
        }
    }
    // The bytes C3 97 are the multiplication sign in UTF-8. The letter x in its place is a
    // different text and finds no template.
    EXPECT_EQ(GridTemplate(GridTemplate::grid2x2).rawValue(), QString::fromUtf8("2 \xC3\x97 2"));
    EXPECT_FALSE(GridTemplate::fromRaw(QStringLiteral("2 x 2")));

    const QList<Rect> three = GridTemplate(GridTemplate::threeColumns).rects();
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[1], Rect(1.0 / 3.0, 0, 1.0 / 3.0, 1));
    // The third column starts at the sum of the two before it. The comparison is exact, so another
    // way of computing it may fail here by the last bit.
    EXPECT_EQ(three[2].x(), 1.0 / 3.0 + 1.0 / 3.0);
    EXPECT_EQ(three[2].x(), 0.6666666666666666);
    EXPECT_EQ(GridTemplate(GridTemplate::twoThirds).rects(),
              (QList<Rect>{Rect(0, 0, 2.0 / 3.0, 1), Rect(2.0 / 3.0, 0, 1.0 / 3.0, 1)}));
    EXPECT_EQ(GridTemplate(GridTemplate::centerFocus).rects(),
              (QList<Rect>{Rect(0, 0, 0.25, 1), Rect(0.25, 0, 0.5, 1), Rect(0.75, 0, 0.25, 1)}));
    EXPECT_EQ(GridTemplate(GridTemplate::grid3x2).rects()[3], Rect(0, 0.5, 1.0 / 3.0, 0.5));
}

TEST(GridNavigation, PicksTheNearestThenTheLongestNeighbour) {
    using GridNavigation::Candidate;
    using GridNavigation::Direction;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    struct Case {
        const char* what;
        Rect frame;
        Direction direction;
        QList<Candidate> candidates;
        std::optional<QUuid> expected;
    };
    // Its right edge is at 500. A candidate may reach back over it by 2 points (x = 498) but not
    // by 3, and must share more than 1 point of height: y = 799 against a height of 800 shares
    // just 1.
    const Rect left(0, 0, 500, 800);
    const QList<Case> cases{
        {"right half beats quarter",
         left,
         Direction::right,
         {{b, Rect(500, 400, 500, 400)}, {a, Rect(500, 0, 500, 800)}},
         a},
        {"nothing to the left", left, Direction::left, {{a, Rect(500, 0, 500, 800)}}, std::nullopt},
        {"corner only", left, Direction::right, {{a, Rect(500, 800, 500, 400)}}, std::nullopt},
        {"two points of overlap count", left, Direction::right, {{a, Rect(498, 0, 500, 800)}}, a},
        {"three points do not",
         left,
         Direction::right,
         {{a, Rect(497, 0, 500, 800)}},
         std::nullopt},
        {"one point beside is not enough",
         left,
         Direction::right,
         {{a, Rect(500, 799, 500, 400)}},
         std::nullopt},
        {"gap 0 beats gap 10 with more overlap",
         left,
         Direction::right,
         {{a, Rect(500, 0, 100, 100)}, {b, Rect(510, 0, 100, 800)}},
         a},
        {"gaps 0 and 3: larger overlap",
         left,
         Direction::right,
         {{a, Rect(500, 0, 100, 100)}, {b, Rect(503, 0, 100, 800)}},
         b},
        {"up is toward larger y", left, Direction::up, {{a, Rect(0, 800, 500, 100)}}, a},
        {"down",
         left,
         Direction::down,
         {{a, Rect(0, -100, 500, 100)}, {b, Rect(0, 800, 500, 100)}},
         a},
        {"left", Rect(500, 0, 500, 800), Direction::left, {{a, left}}, a},
    };
    // The nearer candidate wins, 0 before 10, even with less overlap. Gaps of 0 and 3 count as
    // equal, so there the overlap decides, 800 against 100. With no candidate left the answer is
    // none.
    for (const Case& c : cases)
        EXPECT_EQ(GridNavigation::neighbor(c.frame, c.direction, c.candidates), c.expected)
            << c.what;
}

TEST(StripLayout, PositionsOffsetsAndWidthCycle) {
    // Each start is the one before plus its width and the gap: 300 + 8 = 308, then 308 + 400 + 8 =
    // 716.
    EXPECT_EQ(StripLayout::positions({300, 400, 200}, 8), (QList<double>{0, 308, 716}));
    EXPECT_TRUE(StripLayout::positions({}, 8).isEmpty());
    // The content ends at 716 + 200 = 916, so 116 points do not fit in 800. With 1000 there is
    // room to spare and the offset stays at 0 instead of going negative.
    EXPECT_EQ(StripLayout::maxOffset({300, 400, 200}, 8, 800), 116);
    EXPECT_EQ(StripLayout::maxOffset({300, 400, 200}, 8, 1000), 0);
    EXPECT_EQ(StripLayout::maxOffset({}, 8, 10), 0);

    // The round goes 1/3, 1/2, 2/3, 1 and back to 1/3. 0.335 is close enough to count as 1/3,
    // while 0.4 and 0.0 match no step and go to 1.
    const QList<std::pair<double, double>> cycle{{0.5, 2.0 / 3.0}, {0.335, 0.5},   {1, 1.0 / 3.0},
                                                 {0.4, 1},         {2.0 / 3.0, 1}, {0.0, 1}};
    for (const auto& [after, next] : cycle) EXPECT_EQ(StripLayout::nextWidth(after), next) << after;
}
