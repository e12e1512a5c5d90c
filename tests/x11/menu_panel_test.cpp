// The way into the menu panel on a real X desktop without a system tray: a
// click on the status panel at the top right opens the menu panel under it.
#include <xcb/xtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include "app/app_state.h"
#include "app/entry/ordivo_app.h"
#include "app/entry/status_item.h"
#include "menu/menu_panel.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

class MenuPanelX11Test : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }

    void fake(std::uint8_t type, std::uint8_t detail, const QPoint& at = QPoint()) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
        x.sync();
    }
    // A click as a user makes it: the pointer comes, is seen, presses, lets go.
    void click(QWidget* target, const QPoint& at) {
        fake(XCB_MOTION_NOTIFY, 0, at);
        ASSERT_TRUE(waitUntil([&] { return target->underMouse(); }));
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
    }
};

TEST_F(MenuPanelX11Test, AClickOnTheStatusPanelOpensTheMenuPanelUnderIt) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test server has no tray";
    AppState state;
    OrdivoApp entry(state, {QStringLiteral("ordivo")});
    StatusPanel* item = entry.statusPanel();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(waitUntil([&] { return item->isVisible() && item->geometry().width() > 1; }));
    ASSERT_FALSE(entry.menuPanel()->isVisible());

    // Give the window manager a moment to map the item where it was placed.
    const QRect itemFrame = item->geometry();
    ASSERT_TRUE(waitUntil([&] { return x.clientRect(std::uint32_t(item->winId())).has_value(); }));
    QWidget* face = item->contentView()->rootView();
    ASSERT_NO_FATAL_FAILURE(click(face, itemFrame.center()));
    ASSERT_TRUE(waitUntil([&] { return entry.menuPanel()->isVisible(); }));

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Under load the first configure notice the panel hears may still carry
    // the size its window was made with (640); what counts is where it ends.
    EXPECT_TRUE(waitUntil([&] {
        return entry.menuPanel()->geometry().width() == MenuPanel::panelWidth;
    })) << "width "
        << entry.menuPanel()->geometry().width();
    const QRect panel = entry.menuPanel()->geometry();
    EXPECT_TRUE(area.contains(panel)) << "the panel stays on the item's screen";
    EXPECT_GT(panel.top(), itemFrame.bottom()) << "it opens under the item";
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Rect> shown = x.clientRect(std::uint32_t(entry.menuPanel()->winId()));
        return shown && shown->width() == MenuPanel::panelWidth;
    }));

    // The item closes it again.
    fake(XCB_MOTION_NOTIFY, 0, QPoint(10, 10));
    ASSERT_NO_FATAL_FAILURE(click(face, itemFrame.center()));
    EXPECT_TRUE(waitUntil([&] { return !entry.menuPanel()->isVisible(); }));
}

}  // namespace
}  // namespace ordivo::x11test
