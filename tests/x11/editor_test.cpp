// The grid editor's panels on a real window manager: their stacking and the
// keyboard while editing.
#include <xcb/xtest.h>

#include "app/app_state.h"
#include "app/editor/overlay_controller.h"
#include "app/panels/floating_panel.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

using Mode = AppState::Mode;

class EditorX11Test : public X11Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startPlatform());
        state = std::make_unique<AppState>();
        state->refreshScreens();
        ASSERT_FALSE(state->screens().isEmpty());
    }
    void TearDown() override {
        state.reset();
        X11Test::TearDown();
    }

    FloatingPanel* panel(const OverlayController::Panels& panels) {
        return panels.empty() ? nullptr : panels.begin()->second.get();
    }
    FloatingPanel* grid() { return panel(state->overlays().grids()); }
    FloatingPanel* toolbar() { return panel(state->overlays().toolbars()); }
    // Whether `upper` is stacked above `lower` among the managed windows.
    bool above(const FloatingPanel* upper, const FloatingPanel* lower) {
        if (!upper || !lower) return false;
        const QList<std::uint32_t> order = x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING");
        const qsizetype u = order.indexOf(std::uint32_t(upper->winId()));
        const qsizetype l = order.indexOf(std::uint32_t(lower->winId()));
        return u >= 0 && l >= 0 && u > l;
    }
    std::uint32_t activeWindow() { return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0); }
    std::uint32_t inputFocus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr), &std::free);
        return reply ? reply->focus : 0;
    }
    void press(std::uint8_t keycode) {
        for (std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_test_fake_input(x.raw(), type, keycode, XCB_CURRENT_TIME, x.root(), 0, 0, 0);
        }
        x.sync();
    }

    std::unique_ptr<AppState> state;
};

// Whatever order the manager serves the two panels' maps and raises in, the
// toolbar ends above the overlay, each time the editor opens, also where the
// overlay fills the whole monitor.
TEST_F(EditorX11Test, TheToolbarIsStackedAboveTheOverlayEachTimeTheEditorOpens) {
    for (int opening = 0; opening < 4; ++opening) {
        SCOPED_TRACE(opening);
        state->setMode(opening % 2 ? Mode::grid : Mode::windows);
        ASSERT_TRUE(waitUntil([&] { return above(toolbar(), grid()); }))
            << "the toolbar is under the overlay";
        const auto shown = {std::uint32_t(toolbar()->winId()), std::uint32_t(grid()->winId())};
        state->setMode(Mode::off);
        ASSERT_TRUE(waitUntil([&] {
            const QList<std::uint32_t> order = x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING");
            return std::none_of(shown.begin(), shown.end(),
                                [&](std::uint32_t w) { return order.contains(w); });
        }));
    }
}

// Return goes to the editor, never to the application in front, and ends
// editing; the keyboard then goes back to that application's window.
TEST_F(EditorX11Test, ReturnEndsEditingAndTheKeyboardGoesBack) {
    // fluxbox ignores the request and takes the focus we set ourselves, but
    // on a loaded machine it now and then hands it on again to the window it
    // maps next (about 1 run in 12 in parallel runs): a known gap there.
    if (qEnvironmentVariable("ORDIVO_TEST_WM") == QLatin1String("fluxbox")) {
        GTEST_SKIP() << "fluxbox may pass the focus on after we take it";
    }
    std::unique_ptr<TestClient> front =
        TestClient::start({QStringLiteral("--title"), QStringLiteral("front")});
    ASSERT_NE(front, nullptr);
    x.activate(front->window());
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == front->window(); }));

    state->setMode(Mode::grid);
    ASSERT_TRUE(waitUntil([&] { return toolbar() && inputFocus() == toolbar()->winId(); }))
        << "the toolbar never got the keyboard";
    constexpr std::uint8_t returnKey = 36;
    press(returnKey);
    EXPECT_TRUE(waitUntil([&] { return state->mode() == Mode::off; }));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == front->window(); }))
        << "the keyboard stayed away from the window that had it";
}

}  // namespace
}  // namespace ordivo::x11test
