// The clip fan on a real window manager: Ctrl+Alt+V opens it over a real
// terminal and takes the keyboard, and Return pastes the picked clip into
// the terminal, which then holds the front again.
#include <xcb/xtest.h>

#include <QProcess>
#include <memory>

#include "app/app_state.h"
#include "app/hotkey.h"
#include "app/panels/floating_panel.h"
#include "clipboard/clip_deck_controller.h"
#include "clipboard/clip_history.h"
#include "platform/x11/x11_keymap.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

// Mac key codes, at their evdev positions in Xvfb's default map.
constexpr int kControl = 59, kOption = 58, kV = 9, kReturn = 36;

// The terminal runs a shell that waits for one line and puts it in the
// window's title; Ctrl+V pastes the clipboard there.
const QString kTerminalScript = QStringLiteral(
    "printf '\\033]2;listo\\007'; IFS= read -r line; printf '\\033]2;leido:%s\\007' \"$line\"; "
    "sleep 120");

class ClipDeckX11Test : public X11StateTest {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable("ORDIVO_TEST_WM") == QLatin1String("fluxbox")) {
            GTEST_SKIP() << "fluxbox may pass the focus on after we take it";
        }
        ASSERT_NO_FATAL_FAILURE(X11StateTest::SetUp());
        terminal = TestClient::startProgram(
            QStringLiteral("xterm"),
            {QStringLiteral("-geometry"), QStringLiteral("80x10+40+40"), QStringLiteral("-xrm"),
             QStringLiteral("XTerm*VT100.translations: #override Ctrl<Key>v: "
                            "insert-selection(CLIPBOARD)"),
             QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), kTerminalScript});
        ASSERT_NE(terminal, nullptr) << "xterm did not start (scripts/setup.sh installs it)";
        ASSERT_TRUE(waitUntil([&] { return (window = windowTitled(QStringLiteral("listo"))); }))
            << "the terminal's shell never set its title";
        state = std::make_unique<AppState>();
        state->refreshScreens();
        state->clipHistory().refresh();
        Hotkey::registerKeys();
        x.activate(window);
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }));
    }
    void TearDown() override {
        terminal.reset();
        X11StateTest::TearDown();
    }

    std::uint32_t activeWindow() { return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0); }
    std::uint32_t inputFocus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr), &std::free);
        return reply ? reply->focus : 0;
    }
    QString title(std::uint32_t w) {
        for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(x.raw(),
                                       xcb_get_property(x.raw(), 0, w, x.atom(name),
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                       nullptr),
                &std::free);
            if (!reply || xcb_get_property_value_length(reply.get()) == 0) continue;
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
        }
        return {};
    }
    std::uint32_t windowTitled(const QString& wanted) {
        for (std::uint32_t w : x.cardinals(x.root(), "_NET_CLIENT_LIST")) {
            if (title(w) == wanted) return w;
        }
        return 0;
    }
    void chord(std::initializer_list<int> held, int code) { x.chord(held, code); }

    std::unique_ptr<TestClient> terminal;
    std::uint32_t window = 0;
};

TEST_F(ClipDeckX11Test, ReturnPastesThePickedClipIntoTheTerminal) {
    Pasteboard& board = Platform::current().pasteboard();
    board.clearContents();
    ASSERT_TRUE(board.setString(QStringLiteral("hola desde el abanico\n")));
    ASSERT_TRUE(waitUntil([&] { return !state->clipHistory().items().isEmpty(); }));
    // Something else on the clipboard: the pick must put the clip back.
    board.clearContents();
    board.setString(QStringLiteral("otra cosa"));

    ClipDeckController& deck = state->clipDeck();
    chord({kControl, kOption}, kV);
    ASSERT_TRUE(waitUntil([&] { return deck.isOpen() && inputFocus() == deck.panel()->winId(); }))
        << "open " << deck.isOpen() << ", focus " << inputFocus();
    ASSERT_TRUE(deck.target());
    EXPECT_EQ(deck.target()->pid, terminal->pid());
    shoot("fan-open");

    chord({}, kReturn);
    EXPECT_TRUE(waitUntil([&] { return !deck.isOpen(); }));
    EXPECT_TRUE(waitUntil([&] {
        return title(window) == QStringLiteral("leido:hola desde el abanico");
    })) << "title "
        << title(window).toStdString();
    EXPECT_EQ(activeWindow(), window);
}

}  // namespace
}  // namespace ordivo::x11test
