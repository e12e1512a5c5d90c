// The palette on a real window manager: Ctrl+Alt+K opens it over three
// client windows, typing reaches its search field, and Return gives the
// focus to the window chosen; Escape gives it back to the one that had it.
#include <xcb/xtest.h>

#include <QLineEdit>
#include <QProcess>

#include "app/app_state.h"
#include "app/hotkey.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "finding/palette_controller.h"
#include "finding/palette_view.h"
#include "platform/x11/x11_keymap.h"
#include "x11/shadow_room.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

using keys::kControl;
using keys::kEscape;
using keys::kK;
using keys::kOption;
using keys::kReturn;

class PaletteX11Test : public X11StateTest {
  protected:
    void SetUp() override {
        // fluxbox now and then hands the keyboard on again after a panel
        // took it (see the editor's keyboard test): a known gap there.
        if (qEnvironmentVariable("ORDIVO_TEST_WM") == QLatin1String("fluxbox")) {
            GTEST_SKIP() << "fluxbox may pass the focus on after we take it";
        }
        ASSERT_NO_FATAL_FAILURE(X11StateTest::SetUp());
        for (const char* title : {"informe-anual", "presupuesto-2027", "agenda"}) {
            clients.push_back(
                TestClient::start({QStringLiteral("--title"), QString::fromUtf8(title),
                                   QStringLiteral("--size"), QStringLiteral("400x300")}));
            ASSERT_NE(clients.back(), nullptr) << title;
        }
        state = std::make_unique<AppState>();
        state->refreshScreens();
        ASSERT_FALSE(state->screens().isEmpty());
        Hotkey::registerKeys();
        focus(clients.back()->window());
    }
    void TearDown() override {
        clients.clear();
        X11StateTest::TearDown();
    }

    PaletteController& palette() { return state->palette(); }
    std::uint32_t activeWindow() { return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0); }
    std::uint32_t inputFocus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr), &std::free);
        return reply ? reply->focus : 0;
    }
    void focus(std::uint32_t window) {
        x.activate(window);
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }));
    }

    void key(int code, bool down) {
        xcb_test_fake_input(x.raw(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                            *positionalKeycode(code), XCB_CURRENT_TIME, x.root(), 0, 0, 0);
        x.sync();
    }
    void tap(int code) {
        key(code, true);
        key(code, false);
    }
    void controlOptionK() {
        key(kControl, true);
        key(kOption, true);
        tap(kK);
        key(kOption, false);
        key(kControl, false);
    }
    // Types lower-case letters through the keyboard.
    void type(const char* letters) {
        // Mac key codes of the letters a to z.
        static constexpr int codes[] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                        45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
        for (const char* c = letters; *c; ++c) tap(codes[*c - 'a']);
    }

    // Opens the palette with its keys and waits until it has the keyboard.
    void openWithKeys() {
        controlOptionK();
        ASSERT_TRUE(waitUntil([&] {
            return palette().isOpen() && inputFocus() == palette().panel()->winId();
        })) << "the palette never got the keyboard: open "
            << palette().isOpen() << ", focus " << inputFocus() << ", active " << activeWindow()
            << ", panel " << (palette().panel() ? palette().panel()->winId() : 0);
    }
    QString firstShown() {
        const auto& filtered = palette().view()->model().filtered();
        return filtered.isEmpty() ? QString() : filtered.constFirst()->title;
    }

    std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(PaletteX11Test, ReturnFocusesTheWindowWhoseTitleWasTyped) {
    ASSERT_NO_FATAL_FAILURE(openWithKeys());
    type("presu");
    ASSERT_TRUE(waitUntil([&] { return firstShown() == QStringLiteral("presupuesto-2027"); }))
        << "typed: " << palette().view()->searchField()->text().toStdString() << ", first shown "
        << firstShown().toStdString();
    EXPECT_EQ(palette().view()->searchField()->text(), QStringLiteral("presu"));
    // A picture to look at, once the window manager has shown the panel.
    if (const QByteArray shot = qgetenv("ORDIVO_X11_SHOT"); !shot.isEmpty()) {
        waitUntil([] { return false; }, 1000);
        QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QString::fromLocal8Bit(shot)});
    }

    tap(kReturn);
    EXPECT_TRUE(waitUntil([&] { return !palette().isOpen(); }));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == clients[1]->window(); }))
        << "active: " << activeWindow();
}

TEST_F(PaletteX11Test, EscapeAndTheHotKeyGiveTheFocusBack) {
    for (const bool byHotKey : {false, true}) {
        SCOPED_TRACE(byHotKey ? "Ctrl+Alt+K" : "Escape");
        ASSERT_NO_FATAL_FAILURE(openWithKeys());
        type("inf");
        if (byHotKey) {
            controlOptionK();
        } else {
            tap(kEscape);
        }
        EXPECT_TRUE(waitUntil([&] { return !palette().isOpen(); }));
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == clients[2]->window(); }))
            << "the keyboard stayed away from the window that had it";
    }
}

// The room around the glass is for its shadow alone: the window behind the
// palette shows through it, darker near the glass, and the shadow has faded
// out where the panel's window ends, with or without a compositing manager.
TEST_F(PaletteX11Test, TheWindowBehindShowsAroundTheGlass) {
    const std::unique_ptr<TestClient> behind = startPattern();
    ASSERT_TRUE(behind);
    focus(behind->window());
    const QImage before = patternOnScreen();
    ASSERT_FALSE(before.isNull()) << "the window behind was never painted";
    ASSERT_NO_FATAL_FAILURE(openWithKeys());
    const QRect frame = ScreenSpace::toQt(palette().panel()->frame());
    expectWholeShadowRoom(before, frame, frame.marginsRemoved(PaletteView::shadowRoom()));
    shoot("palette-over-window");
}

}  // namespace
}  // namespace ordivo::x11test
