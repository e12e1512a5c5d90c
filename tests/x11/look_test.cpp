// Our panels' looks and places on a real window manager: the status panel
// keeps other windows clear of itself.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/editor/grid_canvas.h"
#include "app/editor/overlay_controller.h"
#include "app/entry/status_item.h"
#include "app/panels/floating_panel.h"
#include "app/panels/focus_border.h"
#include "app/panels/screen_space.h"
#include "app/screens.h"
#include "style/glass_menu.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

class LookTest : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }
    // Our test client, painted in four coloured quarters, at `position`.
    static std::unique_ptr<TestClient> patterned(const char* position, const char* size) {
        return TestClient::start({QStringLiteral("--pos"), QLatin1String(position),
                                  QStringLiteral("--size"), QLatin1String(size),
                                  QStringLiteral("--pattern")});
    }
};

// The top of the work area the window manager publishes.
int workAreaTop(XConnection& x) {
    const QList<std::uint32_t> area = x.cardinals(x.root(), "_NET_WORKAREA");
    return area.size() >= 4 ? int(area[1]) : -1;
}

TEST_F(LookTest, TheStatusPanelKeepsMaximisedWindowsAndTheVisibleFrameClear) {
    StatusPanel panel;
    panel.setLabel({QStringLiteral("square.grid.3x2"), QString()});
    panel.orderFrontRegardless();
    ASSERT_TRUE(waitUntil([&] { return panel.isVisible(); }));
    const QRect placed = panel.geometry();
    const int bottom = placed.bottom() + 1;

    ASSERT_TRUE(waitUntil([&] { return workAreaTop(x) >= bottom; }))
        << "work area top " << workAreaTop(x) << ", panel bottom " << bottom;
    // The window engine lays slots out in the displays' visible frame.
    ASSERT_TRUE(waitUntil([&] {
        const QList<DisplayInfo> screens = Platform::current().displays().screens();
        return !screens.isEmpty() &&
               ScreenSpace::toQt(screens.front().visibleFrame).top() >= bottom;
    }));
    // Its own band does not push the panel down.
    EXPECT_TRUE(waitUntil([&] { return panel.geometry() == placed; }, 1000))
        << describe(ScreenSpace::fromQt(panel.geometry()));
    panel.place();
    EXPECT_EQ(panel.geometry(), placed);

    const std::unique_ptr<TestClient> client =
        TestClient::start({QStringLiteral("--maximized"), QStringLiteral("--pattern"),
                           QStringLiteral("--size"), QStringLiteral("400x300")});
    ASSERT_TRUE(client);
    const AXElement window = windowElement(client->pid(), client->window());
    std::optional<Rect> frame;
    // Maximised: as wide as the screen, and below the panel.
    EXPECT_TRUE(waitUntil([&] {
        frame = AX::frame(window);
        return frame && frame->width() >= 1000 && frame->y() >= bottom;
    })) << describe(frame)
        << " panel bottom " << bottom;
    shoot("status-panel");
}

// Placing the status panel again where it stands tells the window manager
// nothing: each write of its band makes the manager work out the work area
// again.
TEST_F(LookTest, PlacingTheStatusPanelAgainWritesNoneOfItsProperties) {
    StatusPanel panel;
    panel.setLabel({QStringLiteral("square.grid.3x2"), QString()});
    panel.orderFrontRegardless();
    ASSERT_TRUE(waitUntil([&] { return panel.isVisible(); }));
    // Settled: the band of a panel shown earlier may still be in the work
    // area when this one is first placed, so it can move up once that goes.
    // Wait until the work area and the displays' visible frame both leave
    // out the panel where it stands now.
    ASSERT_TRUE(waitUntil([&] {
        const int bottom = panel.geometry().bottom() + 1;
        const QList<DisplayInfo> screens = Platform::current().displays().screens();
        return workAreaTop(x) >= bottom && !screens.isEmpty() &&
               ScreenSpace::toQt(screens.front().visibleFrame).top() >= bottom;
    })) << "work area top "
        << workAreaTop(x) << ", panel bottom " << panel.geometry().bottom() + 1;
    panel.place();

    const auto window = xcb_window_t(panel.winId());
    // Shown, it is still a dock: showing the window must not have lost its type.
    EXPECT_EQ(x.cardinals(window, "_NET_WM_WINDOW_TYPE"),
              QList<std::uint32_t>{x.atom("_NET_WM_WINDOW_TYPE_DOCK")});
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.raw(), window, XCB_CW_EVENT_MASK, &mask);
    x.sync();
    const QList<xcb_atom_t> watched = {x.atom("_NET_WM_STRUT_PARTIAL"), x.atom("_NET_WM_STRUT"),
                                       x.atom("_NET_WM_WINDOW_TYPE")};
    panel.place();
    panel.place();
    // Qt's connection carried the writes: a round trip on it, then on ours.
    auto* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(qt);
    std::free(xcb_get_input_focus_reply(qt->connection(), xcb_get_input_focus(qt->connection()),
                                        nullptr));
    x.sync();
    int written = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x.raw())) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notice = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notice->window == window && watched.contains(notice->atom)) ++written;
        }
        std::free(event);
    }
    EXPECT_EQ(written, 0);
}

// X11 frames have square corners: the focus border around one must cover
// them instead of leaving them outside its rounded corners.
TEST_F(LookTest, TheFocusBorderCoversTheSquareCornersOfTheFrame) {
    const std::unique_ptr<TestClient> client = patterned("300,200", "400x300");
    ASSERT_TRUE(client);
    const AXElement window = windowElement(client->pid(), client->window());
    ASSERT_TRUE(window.isValid());
    AppState state;
    state.refreshScreens();
    const FloatingPanel& border = state.focusBorder().panel();
    std::optional<Rect> frame;
    ASSERT_TRUE(waitUntil([&] {
        state.focusBorder().refresh();
        frame = AX::frame(window);
        return frame && border.isVisible() &&
               Screens::toAX(border.frame()) == frame->insetBy(-2, -2);
    })) << describe(frame)
        << " border " << (border.isVisible() ? "shown at " : "hidden at ")
        << describe(Screens::toAX(border.frame()));
    const QPoint corner(int(frame->x()) - 1, int(frame->y()) - 1);
    const QColor blue = QColor::fromRgbF(0.184f, 0.42f, 1.0f);
    QColor seen;
    EXPECT_TRUE(waitUntil([&] {
        seen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(corner);
        return std::abs(seen.red() - blue.red()) + std::abs(seen.green() - blue.green()) +
                   std::abs(seen.blue() - blue.blue()) <
               30;
    })) << "corner "
        << corner.x() << "," << corner.y() << " is " << seen.name().toStdString();
    shoot("focus-border");
}

// Without a compositor the window system shows only what the grid panel
// paints at half opacity or more: the windows mode's outlines must be there.
TEST_F(LookTest, TheEditorsWindowsModeShowsItsOutlinesWithoutACompositor) {
    if (qEnvironmentVariable("ORDIVO_TEST_COMPOSITOR") != QLatin1String("none")) {
        GTEST_SKIP() << "the outlines' opaque look is for desktops without a compositor";
    }
    const std::unique_ptr<TestClient> client = patterned("200,150", "500x400");
    ASSERT_TRUE(client);
    AppState state;
    state.refreshScreens();
    ASSERT_FALSE(state.screens().isEmpty());
    Workspace ws = state.library().active();
    ScreenLayout layout;
    layout.screenKey = state.screens().first().layoutKey();
    layout.slots = {Slot::fresh(Rect(0, 0, 0.5, 1)), Slot::fresh(Rect(0.5, 0, 0.5, 1))};
    ws.screens = {layout};
    state.save(ws);
    state.setMode(AppState::Mode::windows);
    ASSERT_FALSE(state.overlays().grids().empty());
    auto* canvas = qobject_cast<GridCanvas*>(
        state.overlays().grids().begin()->second->contentView()->rootView());
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(waitUntil([&] { return canvas->isVisible() && canvas->tile(layout.slots[0].id); }));
    const QRectF tile = canvas->tile(layout.slots[0].id)->targetRect();
    // The left outline, over the desktop, and the tile's middle, over the client.
    const QPoint outline = canvas->mapToGlobal(QPointF(tile.left() + 0.5, 100).toPoint());
    const QPoint middle = canvas->mapToGlobal(QPointF(tile.left() + 260, 250).toPoint());
    QImage screen;
    EXPECT_TRUE(waitUntil([&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return qGray(screen.pixel(outline)) > 40;
    })) << "outline at "
        << outline.x() << "," << outline.y() << " is "
        << screen.pixelColor(outline).name().toStdString();
    EXPECT_EQ(screen.pixelColor(middle), QColor(Qt::red)) << "the window shows through";
    shoot("windows-mode");
}

// The status item's menu over another program's window: dark glass, with
// what lies behind it held back whether or not a compositor blends it.
TEST_F(LookTest, TheItemMenuIsDarkGlassOverAnotherWindow) {
    const bool composited = qEnvironmentVariable("ORDIVO_TEST_COMPOSITOR") != QLatin1String("none");
    ASSERT_TRUE(waitUntil([&] {
        Platform::current().compositor().refresh();
        return Platform::current().compositor().composited() == composited;
    }));
    const std::unique_ptr<TestClient> calculator = TestClient::startProgram(
        QStringLiteral("xcalc"), {QStringLiteral("-geometry"), QStringLiteral("360x460+60+60")});
    ASSERT_TRUE(calculator);
    ASSERT_TRUE(windowElement(calculator->pid(), 0).isValid());
    GlassMenu menu;
    menu.addAction(QStringLiteral("Ajustes…"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Salir"));
    menu.popup(QPoint(120, 200));
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    const QPoint padding = menu.geometry().topLeft() + QPoint(4, menu.height() / 2);
    QImage screen;
    EXPECT_TRUE(waitUntil([&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return qGray(screen.pixel(padding)) < 80;
    })) << "the glass at "
        << padding.x() << "," << padding.y() << " is "
        << screen.pixelColor(padding).name().toStdString();
    shoot("item-menu");
}

}  // namespace
}  // namespace ordivo::x11test
