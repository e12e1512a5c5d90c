// The clip fan on a real window manager: Ctrl+Alt+V opens it over a real
// terminal and takes the keyboard, and Return pastes the picked clip into
// the terminal (a stock xterm, where Ctrl+V pastes nothing), which then
// holds the front again; the same into a GTK text field.
#include <xcb/xtest.h>

#include <QProcess>
#include <memory>

#include "app/app_state.h"
#include "app/hotkey.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "clipboard/clip_deck_controller.h"
#include "clipboard/clip_deck_view.h"
#include "clipboard/clip_history.h"
#include "platform/x11/x11_keymap.h"
#include "x11/shadow_room.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

using keys::kControl;
using keys::kOption;
using keys::kReturn;
using keys::kV;

// The terminal runs a shell that waits for one line and puts it in the
// window's title.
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
        // The terminal's own keys, no extra binding.
        terminal = TestClient::startProgram(
            QStringLiteral("xterm"),
            {QStringLiteral("-geometry"), QStringLiteral("80x10+40+40"), QStringLiteral("-e"),
             QStringLiteral("sh"), QStringLiteral("-c"), kTerminalScript});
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

TEST_F(ClipDeckX11Test, ReturnPastesThePickedClipIntoAGtkField) {
    // Debian's own Python, where python3-gi is installed; no accessibility
    // bus to wait for.
    qputenv("NO_AT_BRIDGE", "1");
    const std::unique_ptr<TestClient> gtk = TestClient::startProgram(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORDIVO_GTK_FIELD)});
    qunsetenv("NO_AT_BRIDGE");
    ASSERT_NE(gtk, nullptr);
    std::uint32_t field = 0;
    ASSERT_TRUE(waitUntil([&] { return (field = windowTitled(QStringLiteral("campo"))); }, 20000))
        << "the GTK field did not come up (python3-gi and gir1.2-gtk-3.0 are needed)";
    x.activate(field);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == field; }));

    Pasteboard& board = Platform::current().pasteboard();
    board.clearContents();
    ASSERT_TRUE(board.setString(QStringLiteral("hola campo")));
    ASSERT_TRUE(waitUntil([&] {
        const QList<Clip> items = state->clipHistory().items();
        return !items.isEmpty() && items.first().text == QStringLiteral("hola campo");
    }));
    board.clearContents();

    ClipDeckController& deck = state->clipDeck();
    chord({kControl, kOption}, kV);
    ASSERT_TRUE(waitUntil([&] { return deck.isOpen() && inputFocus() == deck.panel()->winId(); }))
        << "open " << deck.isOpen() << ", focus " << inputFocus();
    ASSERT_TRUE(deck.target());
    EXPECT_EQ(deck.target()->pid, gtk->pid());
    chord({}, kReturn);
    EXPECT_TRUE(waitUntil([&] { return title(field) == QStringLiteral("campo:hola campo"); }))
        << "title " << title(field).toStdString();
    EXPECT_EQ(activeWindow(), field);
}

// A full fan over a window of four colours, its older cards fanned out to
// the right over the green quarter: where a compositor shows the room
// around the fan's frame, the outermost card shows past the frame, and
// nothing of the cards or their shadows is left where the panel's window
// ends; without one the window is cut to the frame.
TEST_F(ClipDeckX11Test, TheCardsPastTheFrameFadeOutBeforeTheWindowsEdge) {
    Pasteboard& board = Platform::current().pasteboard();
    const qsizetype kept = state->clipHistory().items().size();
    for (int i = 0; i < 6; ++i) {
        board.clearContents();
        board.setString(QStringLiteral("recorte %1").arg(i));
        ASSERT_TRUE(waitUntil([&] { return state->clipHistory().items().size() == kept + i + 1; }))
            << "copied " << i + 1 << ", kept " << state->clipHistory().items().size() - kept;
    }
    const std::unique_ptr<TestClient> behind = startPattern();
    ASSERT_TRUE(behind);
    x.activate(behind->window());
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == behind->window(); }));
    const QImage before = patternOnScreen();
    ASSERT_FALSE(before.isNull()) << "the window behind was never painted";
    // High on the right: the fan stands against the top of the screen, its
    // cards over the green quarter.
    const QPoint pointer(900, 100);
    xcb_test_fake_input(x.raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(),
                        std::int16_t(pointer.x()), std::int16_t(pointer.y()), 0);
    x.sync();

    ClipDeckController& deck = state->clipDeck();
    chord({kControl, kOption}, kV);
    ASSERT_TRUE(waitUntil([&] { return deck.isOpen() && inputFocus() == deck.panel()->winId(); }))
        << "open " << deck.isOpen() << ", focus " << inputFocus();
    const QRect window = ScreenSpace::toQt(deck.panel()->frame());
    const QRect fan = window.marginsRemoved(ClipDeckView::cardsRoom);
    const bool room = !deck.panel()->shadowMargins().isNull();

    // On the window's right, bottom and left edges the screen is as before
    // (below the title bar of the window behind, which changes as it loses
    // the keyboard); just past the frame on the right the outermost card
    // shows.
    QList<QPoint> edges;
    for (int y = fan.top() + 40; y <= window.bottom(); y += 8) {
        edges.append({window.left(), y});
        edges.append({window.right(), y});
    }
    for (int x = window.left(); x <= window.right(); x += 8) edges.append({x, window.bottom()});
    const auto same = [&](const QImage& screen, QPoint at) {
        const QColor now = screen.pixelColor(at), was = before.pixelColor(at);
        return std::abs(now.red() - was.red()) <= 12 && std::abs(now.green() - was.green()) <= 12 &&
               std::abs(now.blue() - was.blue()) <= 12;
    };
    const auto cardPastFrame = [&](const QImage& screen) {
        for (int y = fan.top(); y <= fan.bottom(); ++y) {
            if (!same(screen, {fan.right() + 12, y})) return true;
        }
        return false;
    };
    const auto fits = [&](const QImage& screen) {
        return std::all_of(edges.cbegin(), edges.cend(),
                           [&](QPoint at) { return same(screen, at); }) &&
               (!room || cardPastFrame(screen));
    };
    // The fan on the screen first: until then everything is as before.
    QImage screen;
    ASSERT_TRUE(waitUntil([&] {
        screen = grabScreen();
        return screen.pixelColor(fan.center()) != before.pixelColor(fan.center());
    })) << "the fan never showed";
    waitUntil([&] {
        screen = grabScreen();
        return fits(screen);
    });
    for (const QPoint& at : std::as_const(edges)) {
        EXPECT_TRUE(same(screen, at)) << "the window's edge at " << at.x() << "," << at.y() << ": "
                                      << screen.pixelColor(at).name().toStdString() << " over "
                                      << before.pixelColor(at).name().toStdString();
    }
    if (room) {
        EXPECT_TRUE(cardPastFrame(screen)) << "no card shows past the fan's frame";
    }
    shoot("fan-full");
}

}  // namespace
}  // namespace ordivo::x11test
