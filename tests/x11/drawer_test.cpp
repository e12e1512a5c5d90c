// The window drawer and the Alt+Tab switcher beside a real window manager:
// the pointer resting on the screen's right edge opens the drawer there and
// wandering off closes it, giving the keyboard back; Ctrl+Alt+W opens one
// that takes the typing until Escape; a quick Alt+Tab tap
// brings the second window forward; held, Alt+Tab shows the panel without
// taking the keyboard, and letting go of Alt commits; a manager that holds
// Alt+Tab keeps it.
// Input comes from XTest on the test's own connection. The 1280 × 800
// screen has no panels: the drawer rests at (802, 8) at 470 × 784.
#include <xcb/xtest.h>

#include <QFile>
#include <QLineEdit>
#include <cstdlib>

#include "app/app_state.h"
#include "app/hotkey.h"
#include "app/log.h"
#include "finding/drawer_controller.h"
#include "finding/switcher_controller.h"
#include "finding/window_catalog.h"
#include "finding/window_drawer_view.h"
#include "finding/window_grid.h"
#include "platform/x11/x11_keymap.h"
#include "support/log_lines.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

// Keys are named by position and turned into the X keycodes that XTest and the key grab below
// take. kOption is the key the tests hold as Alt.
const std::uint8_t kOption = *positionalKeycode(58);
const std::uint8_t kTab = *positionalKeycode(48);
const std::uint8_t kControl = *positionalKeycode(59);
const std::uint8_t kW = *positionalKeycode(13);
const std::uint8_t kEscape = *positionalKeycode(53);
// "dos", key by key.
const std::uint8_t kTyped[] = {*positionalKeycode(2), *positionalKeycode(31),
                               *positionalKeycode(1)};

// The three clients share one place and size, so only their order tells them apart. Activated as
// "uno", "dos", "tres", they read front to back as "tres", "dos", "uno": order[0] is clients[2]
// and order[1] is clients[1].
class DrawerX11Test : public X11StateTest {
  protected:
    std::vector<std::unique_ptr<TestClient>> clients;

    // Three clients, activated in turn: the last one is in front.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(X11StateTest::SetUp());
        for (const char* title : {"uno", "dos", "tres"}) {
            clients.push_back(TestClient::start(
                {QStringLiteral("--title"), QString::fromUtf8(title), QStringLiteral("--pos"),
                 QStringLiteral("200,150"), QStringLiteral("--size"), QStringLiteral("500x400")}));
            ASSERT_NE(clients.back(), nullptr);
            const std::uint32_t window = clients.back()->window();
            x.activate(window);
            // Each client must be active before the next one starts, or the order the tests count
            // on would be left to chance.
            ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }));
        }
        // The middle of the screen, so that a pointer left at an edge by an earlier test cannot
        // open a drawer.
        moveTo(640, 400);
    }
    void TearDown() override {
        // The base fixture is torn down while the clients still run; they are stopped only
        // afterwards.
        X11StateTest::TearDown();
        clients.clear();
    }

    // The state over the running clients, with the catalog listing them.
    void startState() {
        state = std::make_unique<AppState>();
        state->refreshScreens();
        ASSERT_FALSE(state->screens().isEmpty());
        state->catalog().refresh();
        // The tests index the catalog's order up to 2, so all three windows must be listed first.
        // A failed assertion leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitUntil([&] { return state->catalog().items().size() == 3; }));
    }

    // For a motion event a detail of 0 means that px and py are absolute positions on the root
    // window; key events leave them at 0.
    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(px),
                            std::int16_t(py), 0);
        x.sync();
    }
    void moveTo(int px, int py) { fake(XCB_MOTION_NOTIFY, 0, px, py); }
    void key(std::uint8_t code, bool down) { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code); }
    // Modifiers already held stay down, so a tap between the press and release of Alt makes a
    // chord.
    void tap(std::uint8_t code) {
        key(code, true);
        key(code, false);
    }

    // The window the manager declares active, or 0 when the property is missing or empty.
    std::uint32_t activeWindow() { return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0); }
    // Where the server really sends the keys. This can differ from activeWindow(), so the tests
    // check the two separately.
    std::uint32_t inputFocus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr), &std::free);
        return reply ? reply->focus : 0;
    }
    std::string log() const { return test::logLines().join(QLatin1Char('\n')).toStdString(); }
};

TEST_F(DrawerX11Test, RestingOnTheRightEdgeOpensTheDrawerAndLeavingClosesIt) {
    ASSERT_NO_FATAL_FAILURE(startState());
    DrawerController& drawer = state->drawer();
    // Only this test calls start(), as it opens the drawer with the pointer; the next one opens it
    // with the key.
    drawer.start();
    const std::uint32_t front = clients.back()->window();

    // 1279 is the last column of a screen 1280 wide.
    moveTo(1279, 400);
    ASSERT_TRUE(waitUntil([&] { return drawer.panel() != nullptr; })) << "no drawer opened";
    const std::uint32_t panel = std::uint32_t(drawer.panel()->winId());
    EXPECT_TRUE(drawer.closesOnLeave());
    std::optional<Rect> shown;
    // Polled until the panel has its resting place: 802 + 470 = 1272 and 8 + 784 = 792, which
    // leaves 8 free at the right and at the bottom. The last rectangle read is kept for the
    // failure message.
    EXPECT_TRUE(waitUntil([&] {
        shown = x.clientRect(panel);
        return shown == Rect(802, 8, 470, 784);
    })) << describe(shown);
    EXPECT_TRUE(waitUntil([&] { return inputFocus() == panel; }))
        << "the drawer's search field never got the keyboard";

    // Within 40 points of it the drawer stays; further off it goes.
    moveTo(780, 400);
    // The drawer's left edge is at 802: the step to 780 was 22 away, inside the 40, and this one
    // is 502 away.
    moveTo(300, 400);
    ASSERT_TRUE(waitUntil([&] { return drawer.panel() == nullptr; })) << "the drawer stayed";
    // The controller can drop its panel before the manager has taken the window off its list, so
    // that is waited for separately.
    EXPECT_TRUE(waitUntil([&] {
        const QList<std::uint32_t> order = x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING");
        return !order.contains(panel);
    }));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == front; }))
        << "the keyboard did not go back to the window in front";
}

TEST_F(DrawerX11Test, TheKeyOpensADrawerThatTakesTheTypingAndEscapeGivesTheKeyboardBack) {
    ASSERT_NO_FATAL_FAILURE(startState());
    Hotkey::registerKeys();
    const std::uint32_t front = clients.back()->window();
    DrawerController& drawer = state->drawer();

    // Left of the middle at 640, so the drawer should rest on the left side.
    moveTo(200, 400);
    key(kControl, true);
    key(kOption, true);
    tap(kW);
    // Both modifiers are let go before any typing, or the letters would arrive as chords.
    key(kOption, false);
    key(kControl, false);
    ASSERT_TRUE(waitUntil([&] { return drawer.panel() != nullptr; })) << "no drawer opened";
    // A drawer opened by the key does not depend on the pointer, unlike one opened from the edge.
    EXPECT_FALSE(drawer.closesOnLeave());
    EXPECT_EQ(drawer.restingFrame().x(), 8) << "the pointer is on the left half";
    const std::uint32_t panel = std::uint32_t(drawer.panel()->winId());
    ASSERT_TRUE(waitUntil([&] { return inputFocus() == panel; }))
        << "the drawer never got the keyboard";

    // XTest keys go to whichever window has the focus, so typing before the wait above succeeded
    // could end up in the client in front.
    for (std::uint8_t code : kTyped) tap(code);
    WindowGrid* grid = drawer.view()->grid();
    EXPECT_TRUE(waitUntil([&] { return grid->searchField()->text() == QLatin1String("dos"); }))
        << grid->searchField()->text().toStdString();
    // Of the three titles only "dos" matches the typed text, which leaves one card.
    EXPECT_TRUE(waitUntil([&] { return grid->cards().size() == 1; }));
    shoot("drawer");

    tap(kEscape);
    ASSERT_TRUE(waitUntil([&] { return drawer.panel() == nullptr; })) << "Escape left it open";
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == front; }))
        << "the keyboard did not go back to the window in front";
}

TEST_F(DrawerX11Test, AQuickAltTabTapBringsTheSecondWindowForward) {
    ASSERT_NO_FATAL_FAILURE(startState());
    Hotkey::registerKeys();
    // Entry 0 is Alt+Tab and entry 1 is Alt+Shift+Tab; an entry has a value only when its key
    // could be registered.
    ASSERT_EQ(Hotkey::switcherRefs().size(), 2);
    ASSERT_TRUE(Hotkey::switcherRefs()[0].has_value()) << log();
    // Taken before the keys are pressed, because the switch itself changes the order.
    const QList<WindowIndex::Item> order = state->catalog().frontToBack();
    ASSERT_EQ(order.size(), 3);
    ASSERT_EQ(order[0].id, clients[2]->window());

    // Nothing is waited for between these four events: a pause with Alt held would let the panel
    // come up, which the last check rules out.
    key(kOption, true);
    key(kTab, true);
    key(kTab, false);
    key(kOption, false);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == order[1].id; }))
        << "the active window is " << activeWindow();
    EXPECT_FALSE(state->switcher().active());
    EXPECT_EQ(state->switcher().panel(), nullptr) << "a tap draws nothing";
}

// Alt let go while Tab is still down: Tab's release closes the switcher and
// brings the chosen window forward, with or without its panel up.
TEST_F(DrawerX11Test, AltLetGoBeforeTabCommitsOnTabsRelease) {
    ASSERT_NO_FATAL_FAILURE(startState());
    Hotkey::registerKeys();
    ASSERT_TRUE(Hotkey::switcherRefs().value(0).has_value()) << log();
    SwitcherController& switcher = state->switcher();
    // Each pass starts from the order the last one left. The first brings "dos" forward, giving
    // "dos", "tres", "uno", so the second should bring "tres".
    for (const bool panelUp : {false, true}) {
        SCOPED_TRACE(panelUp ? "panel up" : "quick");
        const QList<WindowIndex::Item> order = state->catalog().frontToBack();
        ASSERT_EQ(order.size(), 3);
        key(kOption, true);
        key(kTab, true);
        // The switcher must have seen Alt+Tab before the releases, so that what is tested is how
        // it ends and not how it opens.
        ASSERT_TRUE(waitUntil([&] { return switcher.active(); })) << "the switcher never opened";
        if (panelUp) {
            ASSERT_TRUE(waitUntil([&] { return switcher.panel() != nullptr; }))
                << "no panel came up";
        }
        // Alt goes up first here, the reverse of the quick tap.
        key(kOption, false);
        key(kTab, false);
        EXPECT_TRUE(waitUntil([&] { return !switcher.active() && !switcher.panel(); }))
            << "the switcher stayed open";
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == order[1].id; }))
            << "the active window is " << activeWindow();
        // Without a fresh catalog the next pass would read the old order and expect the window
        // that is already in front.
        state->catalog().refresh();
        ASSERT_TRUE(waitUntil([&] {
            const QList<WindowIndex::Item> now = state->catalog().frontToBack();
            return !now.isEmpty() && now.front().id == order[1].id;
        }));
    }
}

TEST_F(DrawerX11Test, HoldingAltShowsThePanelWithoutTakingTheKeyboardAndLettingGoCommits) {
    ASSERT_NO_FATAL_FAILURE(startState());
    Hotkey::registerKeys();
    ASSERT_TRUE(Hotkey::switcherRefs().value(0).has_value()) << log();
    const QList<WindowIndex::Item> order = state->catalog().frontToBack();
    ASSERT_EQ(order.size(), 3);
    const std::uint32_t front = activeWindow();

    key(kOption, true);
    key(kTab, true);
    // Tab is released but Alt stays down, which keeps the switcher open until its panel shows.
    key(kTab, false);
    SwitcherController& switcher = state->switcher();
    ASSERT_TRUE(waitUntil([&] { return switcher.panel() != nullptr; })) << "no panel came up";
    const std::uint32_t panel = std::uint32_t(switcher.panel()->winId());
    // Once the manager lists the panel it has dealt with the window, so the focus checks below
    // cannot pass merely because it was not there yet.
    ASSERT_TRUE(waitUntil(
        [&] { return x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING").contains(panel); }));
    key(kTab, true);
    key(kTab, false);
    // The first Tab chose entry 1, the second moves on to entry 2: with "tres", "dos", "uno" that
    // is "uno".
    ASSERT_TRUE(waitUntil([&] { return switcher.model().selected() == 2; }));
    shoot("switcher");
    // Checked with Alt still held, both as the manager's active window and as the server's focus.
    EXPECT_EQ(activeWindow(), front) << "the panel took the focus";
    EXPECT_NE(inputFocus(), panel);

    key(kOption, false);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == order[2].id; }))
        << "the active window is " << activeWindow();
    EXPECT_FALSE(switcher.active());
    EXPECT_EQ(switcher.panel(), nullptr);
}

TEST_F(DrawerX11Test, AnAltTabTheManagerHoldsIsLeftToIt) {
    // Another client holds Alt+Tab, as a window manager's own switcher does.
    XConnection manager;
    // The server lets one client hold a given key and modifier combination on a window and refuses
    // a second. The grab is for Alt alone, so Alt+Shift+Tab is another combination and stays free.
    xcb_grab_key(manager.raw(), 1, manager.root(), XCB_MOD_MASK_1, kTab, XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    // The grab must be in place before registerKeys() asks for the same key. It lasts until this
    // connection closes at the end of the test.
    manager.sync();
    ASSERT_NO_FATAL_FAILURE(startState());
    Hotkey::registerKeys();
    ASSERT_EQ(Hotkey::switcherRefs().size(), 2);
    EXPECT_FALSE(Hotkey::switcherRefs()[0].has_value());
    EXPECT_TRUE(Hotkey::switcherRefs()[1].has_value()) << "Alt+Shift+Tab is free";
    const QStringList lines = test::logLines();
    // contains() on a string list compares whole entries, so both messages, the one for the single
    // key and the summary after it, must match the log word for word.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("atajo 40 no se pudo registrar (-9878): otra app lo "
                                      "tiene")))
        << log();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("atajos: no se pudo registrar Alt+Tab (lo tiene "
                                      "otra app o el gestor de ventanas)")))
        << log();
}

}  // namespace
}  // namespace ordivo::x11test
