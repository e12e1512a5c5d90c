// Our floating panels on a real window manager, which raises what is clicked.
#include <xcb/xtest.h>

#include <QPainter>

#include "app/panels/floating_panel.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

// Paints itself opaque and counts the presses it gets.
class Opaque : public QWidget {
  public:
    int presses = 0;

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkBlue); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class PanelsTest : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }

    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(px),
                            std::int16_t(py), 0);
        x.sync();
    }
    // Whether `upper` is stacked above `lower` among the managed windows.
    bool above(std::uint32_t upper, std::uint32_t lower) {
        const QList<std::uint32_t> order = x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING");
        return order.contains(upper) && order.contains(lower) &&
               order.indexOf(upper) > order.indexOf(lower);
    }
};

TEST_F(PanelsTest, AClickOnAPanelLeavesTheHigherLevelsAboveIt) {
    auto* gridContent = new Opaque;
    FloatingPanel grid(Rect(0, 0, 600, 500), QStringLiteral("Grid"), 3,
                       FloatingPanel::allDesktopsBehavior);
    grid.setContentView(new FirstMouseHostingView(gridContent));
    FloatingPanel bar(Rect(100, 20, 300, 60), QStringLiteral("Barra"), 4,
                      FloatingPanel::allDesktopsBehavior);
    bar.setContentView(new FirstMouseHostingView(new Opaque));
    grid.orderFrontRegardless();
    bar.orderFrontRegardless();
    const auto g = std::uint32_t(grid.winId()), b = std::uint32_t(bar.winId());
    ASSERT_TRUE(waitUntil([&] { return above(b, g); }));

    // The grid's middle, away from the bar (root coordinates, y down).
    const QRect inRoot = grid.geometry();
    fake(XCB_MOTION_NOTIFY, 0, inRoot.center().x(), inRoot.top() + 60);
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    ASSERT_TRUE(waitUntil([&] { return gridContent->presses == 1; }));
    EXPECT_TRUE(waitUntil([&] { return above(b, g); }, 3000)) << "the clicked grid stayed on top";
}

}  // namespace
}  // namespace ordivo::x11test
