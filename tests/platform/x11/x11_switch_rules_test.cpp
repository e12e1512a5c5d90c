/*
 * Checks which desktop lies beside the current one, and which touch frames a swipe gesture
 * becomes. neighbourDesktop works from its arguments alone, while SwipeFrames remembers a position
 * for each device, so the order of the calls in its test matters.
 */
#include "platform/x11/x11_switch_rules.h"

#include <gtest/gtest.h>

using namespace ordivo;
using namespace ordivo::x11;

TEST(X11NeighbourDesktop, IsTheNextOneInTheRowWithoutWrapping) {
    constexpr DesktopDirection L = DesktopSide::left;
    constexpr DesktopDirection R = DesktopSide::right;
    const std::vector<std::uint32_t> none;
    const struct {
        const char* name;
        std::uint32_t current, count;
        // Orientation, columns, rows and starting corner. A single zero dimension follows from the
        // count: 2 columns and 4 desktops make 2 rows. An empty or unusable layout counts as one
        // row.
        std::vector<std::uint32_t> layout;
        DesktopDirection direction;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {"one row: right", 0, 4, none, R, 1},
        {"one row: left", 2, 4, none, L, 1},
        {"first: nothing on the left", 0, 4, none, L, std::nullopt},
        {"last: nothing on the right", 3, 4, none, R, std::nullopt},
        {"a single desktop", 0, 1, none, R, std::nullopt},
        {"current out of range", 4, 4, none, L, std::nullopt},
        // 0 1
        // 2 3
        {"2x2: end of the first row", 1, 4, {0, 2, 2, 0}, R, std::nullopt},
        {"2x2: second row", 2, 4, {0, 2, 2, 0}, R, 3},
        {"2x2: back along the row", 3, 4, {0, 2, 0, 0}, L, 2},
        // 0 2
        // 1 3
        {"columns first", 0, 4, {1, 0, 2, 0}, R, 2},
        {"columns first, second row", 3, 4, {1, 2, 2, 0}, L, 1},
        // 1 0, starting at the top right
        {"mirrored", 0, 2, {0, 2, 1, 1}, L, 1},
        {"mirrored, at the end", 0, 2, {0, 2, 1, 1}, R, std::nullopt},
        {"an orientation that does not exist: one row", 1, 3, {7, 1, 3, 0}, R, 2},
        {"too small for the desktops: one row", 1, 4, {0, 1, 1, 0}, R, 2},
        {"both dimensions zero: one row", 1, 4, {0, 0, 0, 0}, L, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(neighbourDesktop(c.current, c.count, c.layout, c.direction), c.expected);
    }
}

TEST(X11SwipeFrames, PutEveryFingerWhereTheGestureHasMovedAndLiftThemAtTheEnd) {
    using Phase = SwipeGesture::Phase;
    SwipeFrames frames;
    const auto at = [](std::uint16_t device, int n, double x, double y) {
        return TouchFrame{device, 0, QList<Point>(n, Point{x, y})};
    };
    EXPECT_EQ(frames.frame({Phase::Begin, 9, 3, 0, 0, 0}), at(9, 3, 0.5, 0.5));
    // The pad counts as 4000 units wide and 2600 high: 1000 / 4000 adds 0.25 across, and -650 /
    // 2600 takes 0.25 off the height.
    EXPECT_EQ(frames.frame({Phase::Update, 9, 3, 0, 1000, -650}), at(9, 3, 0.75, 0.25));
    // Another device's gesture starts from the middle of its own pad.
    EXPECT_EQ(frames.frame({Phase::Begin, 10, 4, 0, -1000, 0}), at(10, 4, 0.25, 0.5));
    // Device 9 goes on from 0.75, 0.25 although device 10 began in between, and the number of
    // fingers follows the latest event.
    EXPECT_EQ(frames.frame({Phase::Update, 9, 4, 0, 1000, 0}), at(9, 4, 1.0, 0.25));
    // A frame without points lifts the fingers; with n at 0 the coordinates passed here go unused.
    EXPECT_EQ(frames.frame({Phase::End, 9, 4, 0, 0, 0}), at(9, 0, 0, 0));
    // The ended gesture's position is forgotten, so this one starts from the middle and not from
    // 1.0, 0.25.
    EXPECT_EQ(frames.frame({Phase::Begin, 9, 3, 0, 0, 0}), at(9, 3, 0.5, 0.5));
}
