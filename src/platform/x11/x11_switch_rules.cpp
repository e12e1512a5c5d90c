/*
 * Finds the desktop to the left or right of another by giving each desktop a cell in a grid and
 * searching for the cell one column over. Separately, turns swipe deltas into touch frames by
 * adding them up per device. The search keeps no state; SwipeFrames does, and needs each device's
 * events in order.
 */
#include "platform/x11/x11_switch_rules.h"

namespace ordivo::x11 {

namespace {

struct Cell {
    std::int64_t row = 0;
    std::int64_t column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Layout {
    bool vertical = false;
    std::int64_t columns = 1;
    std::int64_t rows = 1;
    std::uint32_t corner = 0;  // top left, top right, bottom right, bottom left

    // Numbers the cells from the top left, then mirrors them for the starting corner. With 3
    // columns and 2 rows, desktop 3 is at row 1, column 0; corner 1 mirrors it to column 2.
    Cell cellOf(std::int64_t desktop) const {
        Cell c = vertical ? Cell{desktop % rows, desktop / rows}
                          : Cell{desktop / columns, desktop % columns};
        if (corner == 1 || corner == 2) c.column = columns - 1 - c.column;
        if (corner == 2 || corner == 3) c.row = rows - 1 - c.row;
        return c;
    }
};

// The layout the property describes; one row of `count` without a usable one.
Layout layoutOf(const std::vector<std::uint32_t>& property, std::uint32_t count) {
    Layout one{false, std::max<std::int64_t>(count, 1), 1, 0};
    if (property.size() < 3 || property[0] > 1 || property[1] > count || property[2] > count) {
        return one;
    }
    Layout l{property[0] == 1, property[1], property[2],
             property.size() > 3 && property[3] <= 3 ? property[3] : 0u};
    if (l.columns == 0 && l.rows == 0) return one;
    // A zero dimension follows from the other.
    if (l.columns == 0) l.columns = (count + l.rows - 1) / l.rows;
    // Rounded up so that a partly filled row counts: 5 desktops in 2 columns need (5 + 1) / 2 = 3
    // rows.
    if (l.rows == 0) l.rows = (count + l.columns - 1) / l.columns;
    if (l.columns * l.rows < count) return one;
    return l;
}

}  // namespace

std::optional<std::uint32_t> neighbourDesktop(std::uint32_t current, std::uint32_t count,
                                              const std::vector<std::uint32_t>& layout,
                                              DesktopDirection direction) {
    if (current >= count) return std::nullopt;
    const Layout l = layoutOf(layout, count);
    Cell want = l.cellOf(current);
    // Signed on purpose: left of column 0 is -1, which matches no cell.
    want.column += direction == DesktopSide::right ? 1 : -1;
    // Searching real desktops also covers gaps in the grid: with 5 desktops in 3 columns, nothing
    // lies right of desktop 4.
    for (std::uint32_t d = 0; d < count; ++d) {
        if (l.cellOf(d) == want) return d;
    }
    return std::nullopt;
}

TouchFrame SwipeFrames::frame(const SwipeGesture& gesture) {
    TouchFrame f;
    f.device = gesture.device;
    f.timestamp = gesture.time;
    if (gesture.phase == SwipeGesture::Phase::End) {
        position_.remove(gesture.device);
        return f;
    }
    Point& at = position_[gesture.device];
    // The reset comes before the deltas are added, so motion carried by the Begin event itself
    // counts: a dx of 400 gives x = 0.5 + 0.1 = 0.6.
    if (gesture.phase == SwipeGesture::Phase::Begin) at = Point{0.5, 0.5};
    at.x += gesture.dx / kPadWidth;
    at.y += gesture.dy / kPadHeight;
    for (std::uint32_t i = 0; i < gesture.fingers; ++i) f.points.append(at);
    return f;
}

}  // namespace ordivo::x11
