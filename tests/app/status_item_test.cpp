/*
 * Checks the geometry of the status item's menu panel and of the small status panel, using plain
 * rectangles and no window. The menu panel is placed from its item's rectangle and the usable
 * areas of the screens. The status panel goes through three steps: it is placed in an area, the
 * bottom of the band it reserves is worked out, and that band is then discounted when the area is
 * read again.
 */
#include "app/entry/status_item.h"

#include <gtest/gtest.h>

#include <ostream>

// Google Test finds this by the namespace of its argument, so it has to stay outside ordivo::test,
// in QRect's own global namespace.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << "×" << r.height() << ")";
}

namespace ordivo::test {
namespace {

// Qt coordinates. The left screen: 1920×1080 with a 28 px bar on top; the
// right one beside it, 1280×1024 with nothing taken.
const QRect kLeftScreen(0, 28, 1920, 1052);
const QRect kRightScreen(1920, 0, 1280, 1024);

TEST(MenuPanelPlacement, StaysOnTheScreenOfItsItem) {
    const QSize panel(340, 220);
    // Centred under the item with a 4 px gap: x = 950 + 12 - 170 = 792, y = 2 + 24 + 4 = 30. Near
    // the right edge 1732 is held back to 1920 - 340 = 1580. With no room below, it goes above:
    // 900 - 4 - 220 = 676.
    const struct {
        const char* what;
        QRect anchor;
        // An item in the top bar lies outside its own screen's area, which starts at y = 28, so
        // containment alone cannot choose the screen.
        QList<QRect> areas;
        QRect expected;
    } cases[] = {
        {"item in the top bar, mid screen",
         QRect(950, 2, 24, 24),
         {kLeftScreen, kRightScreen},
         QRect(792, 30, 340, 220)},
        {"item near the right edge",
         QRect(1890, 2, 24, 24),
         {kLeftScreen, kRightScreen},
         QRect(1580, 30, 340, 220)},
        {"item near the left edge",
         QRect(4, 2, 24, 24),
         {kLeftScreen, kRightScreen},
         QRect(0, 30, 340, 220)},
        {"item low on its screen opens upwards",
         QRect(1000, 900, 24, 24),
         {kLeftScreen, kRightScreen},
         QRect(842, 676, 340, 220)},
        {"item in a bottom panel opens upwards",
         QRect(1000, 1050, 24, 24),
         {QRect(0, 0, 1920, 1040)},
         QRect(842, 820, 340, 220)},
        {"second screen, at its left edge: not spilling onto the first",
         QRect(1925, 2, 24, 24),
         {kLeftScreen, kRightScreen},
         QRect(1920, 30, 340, 220)},
        {"second screen, bottom right corner",
         QRect(3170, 1000, 24, 24),
         {kLeftScreen, QRect(1920, 0, 1280, 990)},
         QRect(2860, 770, 340, 220)},
        {"screen lower than the panel: its top edge shows",
         QRect(950, 2, 24, 24),
         {QRect(0, 28, 1920, 200)},
         QRect(792, 28, 340, 220)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menuPanelPlacement(c.anchor, panel, c.areas), c.expected) << c.what;
    }
}

TEST(StatusPanelPlacement, TopRightOfTheArea) {
    // The margin is 6 px. QRect's right edge is x + width - 1, hence 1920 - 6 - 1 = 1913.
    EXPECT_EQ(statusPanelPlacement(QSize(60, 26), kLeftScreen).topRight(), QPoint(1913, 34));
    EXPECT_EQ(statusPanelPlacement(QSize(60, 26), kRightScreen).topRight(), QPoint(3193, 6));
}

// The panel reserves the top edge down to 6 px under itself; that band must
// not push it down, while another panel's band must.
TEST(StatusPanelPlacement, ItsOwnBandDoesNotMoveIt) {
    const QRect placed = statusPanelPlacement(QSize(60, 26), kLeftScreen);
    const int band = statusPanelReservedBottom(placed);
    EXPECT_EQ(band, 28 + 6 + 26 + 6);
    const QRect underBand(0, band, 1920, 1080 - band);
    const struct {
        const char* what;
        QRect available;
        std::optional<int> reserved;
        QRect expected;
    } cases[] = {
        {"nothing reserved yet", kLeftScreen, std::nullopt, kLeftScreen},
        {"the band not applied yet", kLeftScreen, band, kLeftScreen},
        {"the area starts under its own band", underBand, band, kLeftScreen},
        {"another panel reaches lower", QRect(0, 80, 1920, 1000), band, QRect(0, 80, 1920, 1000)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusPanelArea(c.available, c.reserved, kLeftScreen.top()), c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace ordivo::test
