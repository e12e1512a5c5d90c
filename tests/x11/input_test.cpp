// Hot keys, monitors, the wheel tap and pointer barriers on a real X server
// with openbox. Input comes from XTest on the test's own connection, as a
// device would send it.
#include <xcb/xtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWindow>
#include <array>
#include <cstdlib>
#include <optional>

#include "platform/hotkeys.h"
#include "platform/input.h"
#include "platform/window_layers.h"
#include "platform/window_server.h"
#include "platform/x11/x11_keymap.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

// Xvfb's default map puts keys at their evdev positions.
const std::uint8_t kControl = *positionalKeycode(59);
const std::uint8_t kOption = *positionalKeycode(58);
// The argument is the same key number the tests hand to registerHotKey (5 here, 4 and 17 for the
// next two); the result is the X keycode that XTest and xcb_grab_key want instead.
const std::uint8_t kG = *positionalKeycode(5);
const std::uint8_t kH = *positionalKeycode(4);
const std::uint8_t kT = *positionalKeycode(17);
// Already an X keycode, so unlike the keys above it does not go through positionalKeycode.
constexpr std::uint8_t kNumLock = 77;
constexpr std::uint16_t kControlMask = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kOptionMask = XCB_MOD_MASK_1;
constexpr std::uint16_t kNumLockMask = XCB_MOD_MASK_2;
// The combination as registerHotKey takes it; kControlMask | kOptionMask is the same one as the X
// server sees it.
constexpr std::uint32_t kControlOption = HotKeyModifier::control | HotKeyModifier::option;

// xcb hands out replies and errors allocated with malloc, and the caller owns them, so a
// unique_ptr holding one must call free and not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Two clients of one X server meet here: the test drives the keyboard and pointer through its own
// connection x, while the platform under test listens on its side. Nothing orders the two, so
// tests wait with waitUntil for what the platform reports before they judge it.
class InputTest : public X11Test {
  protected:
    // The macro makes a failed start fatal for SetUp too, and googletest then skips the test body,
    // which would otherwise use a platform that is not there.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }

    HotKeys& hotKeys() { return Platform::current().hotKeys(); }
    Input& input() { return Platform::current().input(); }

    // What detail means depends on type: a keycode for keys, a button number for buttons, and for
    // motion 0 for absolute or 1 for relative. px and py matter only for motion.
    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(px),
                            std::int16_t(py), 0);
        // xcb only queues requests, so without this the event could still sit in the client's
        // buffer while the test waits for its effect.
        x.sync();
    }
    void key(std::uint8_t code, bool down) { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code); }
    void moveTo(int px, int py) { fake(XCB_MOTION_NOTIFY, 0, px, py); }
    // X reports a wheel notch as a button press and release, so click(4) is one notch up and
    // click(1) a left click.
    void click(std::uint8_t button) {
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }

    struct PointerState {
        int x = 0, y = 0;
        std::uint16_t mask = 0;
    };
    // The mask holds the modifiers and locks as well as the buttons, which is how a test learns
    // whether Num Lock is on. A failed query gives all zeros.
    PointerState pointer() {
        std::unique_ptr<xcb_query_pointer_reply_t, FreeDeleter> r(
            xcb_query_pointer_reply(x.raw(), xcb_query_pointer(x.raw(), x.root()), nullptr));
        return r ? PointerState{r->root_x, r->root_y, r->mask} : PointerState{};
    }

    // Whether the test's connection may grab the combination now.
    bool canGrab(std::uint8_t code, std::uint16_t mods) {
        // The server refuses a passive grab when another client holds the same key with exactly
        // the same modifiers, so the combination with Num Lock added counts as a different one. A
        // grab held by x itself does not get in the way: this tells only about other clients.
        xcb_void_cookie_t cookie = xcb_grab_key_checked(x.raw(), 1, x.root(), mods, code,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(x.raw(), cookie));
        // A probe must leave nothing behind, or the platform's own later grab of the combination
        // would be refused.
        if (!error) xcb_ungrab_key(x.raw(), code, x.root(), mods);
        x.sync();
        return !error;
    }
};

TEST_F(InputTest, HeldHotKeyGivesOnePressAndOneReleaseWithNumLockOnAndOff) {
    // Each entry is the hot key's id and whether this was its release.
    QList<QPair<std::uint32_t, bool>> got;
    hotKeys().setHandler([&](std::uint32_t id, bool released) { got.append({id, released}); });
    const HotKeyRegistration g = hotKeys().registerHotKey(1, 5, kControlOption);
    ASSERT_EQ(g.status, HotKeyStatus::ok);
    // A second key pressed after each round: once it arrives, everything
    // the first one caused has arrived too.
    ASSERT_EQ(hotKeys().registerHotKey(2, 4, kControlOption).status, HotKeyStatus::ok);
    // Registering the same combination again is refused.
    EXPECT_EQ(hotKeys().registerHotKey(3, 5, kControlOption).status, HotKeyStatus::taken);

    // A grab matches the modifier state exactly, locks included, so a hot key grabbed without its
    // Num Lock variant would pass the first round and stay silent in the second.
    for (const bool numLock : {false, true}) {
        SCOPED_TRACE(numLock ? "num lock on" : "num lock off");
        // Num Lock toggles on each press, so it is tapped only when its state differs from the one
        // this round needs.
        if (bool(pointer().mask & kNumLockMask) != numLock) {
            key(kNumLock, true);
            key(kNumLock, false);
        }
        ASSERT_EQ(bool(pointer().mask & kNumLockMask), numLock);
        got.clear();
        key(kControl, true);
        key(kOption, true);
        // Held: the device repeats the press.
        for (int i = 0; i < 4; ++i) key(kG, true);
        // The modifiers go up before the key.
        key(kOption, false);
        // From here the modifiers no longer match the combination, yet the release of the key
        // below must still be reported as the hot key's release.
        key(kControl, false);
        key(kG, false);
        key(kControl, true);
        key(kOption, true);
        key(kH, true);
        key(kH, false);
        key(kOption, false);
        key(kControl, false);
        // Four entries are two from each key. A reported repeat would fill one of these places, so
        // the comparison below would fail even though the count is reached.
        ASSERT_TRUE(waitUntil([&] { return got.size() >= 4; }));
        const QList<QPair<std::uint32_t, bool>> expected = {
            {1, false}, {1, true}, {2, false}, {2, true}};
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(hotKeys().unregisterHotKey(*g.ref), HotKeyStatus::ok);
    // Another client can have the combination only if unregistering really gave up the grab.
    EXPECT_TRUE(canGrab(kG, kControlMask | kOptionMask));
}

TEST_F(InputTest, CombinationHeldByAnotherClientIsTakenAndLeavesNothingGrabbed) {
    // Shows that nobody holds the combination yet, so the refusal below can come only from the
    // grab made next.
    ASSERT_TRUE(canGrab(kT, kControlMask | kOptionMask));
    xcb_grab_key(x.raw(), 1, x.root(), kControlMask | kOptionMask, kT, XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    x.sync();
    const HotKeyRegistration r = hotKeys().registerHotKey(1, 17, kControlOption);
    EXPECT_EQ(r.status, HotKeyStatus::taken);
    EXPECT_FALSE(r.ref);
    // The lock variants that were granted before the refusal are let go.
    XConnection other;
    // Only the Num Lock variant is tried, since x still holds the plain combination and would make
    // that fail in any case.
    xcb_void_cookie_t cookie = xcb_grab_key_checked(other.raw(), 1, other.root(),
                                                    kControlMask | kOptionMask | kNumLockMask, kT,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(other.raw(), cookie));
    EXPECT_FALSE(error);
}

TEST_F(InputTest, KeyboardMapChangeMovesTheGrabToTheKeyThatNowCarriesTheSymbol) {
    ASSERT_EQ(hotKeys().registerHotKey(1, 5, kControlOption).status, HotKeyStatus::ok);
    // Proves that the grab sits on the original key first; otherwise finding that key free at the
    // end would say nothing.
    ASSERT_FALSE(canGrab(kG, kControlMask | kOptionMask));
    // As xmodmap would: "g" leaves its key for a spare one.
    constexpr std::uint8_t kSpare = 250;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> map(
        xcb_get_keyboard_mapping_reply(x.raw(), xcb_get_keyboard_mapping(x.raw(), kG, 1), nullptr));
    ASSERT_TRUE(map);
    // The new rows must have as many keysyms for each key as the call below announces, so the
    // width is taken from the map in use and unused places stay 0.
    const std::uint8_t width = map->keysyms_per_keycode;
    QList<xcb_keysym_t> none(width, 0);
    QList<xcb_keysym_t> g(width, 0);
    // For Latin letters the keysym equals the character code. The first place is the plain symbol,
    // the second the one with Shift.
    g[0] = 'g';
    if (width > 1) g[1] = 'G';
    // The old key is emptied first and the spare one filled second, so "g" is never on two keys at
    // once.
    for (auto [code, syms] : {std::pair(kG, &none), std::pair(kSpare, &g)}) {
        std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(
            x.raw(),
            xcb_change_keyboard_mapping_checked(x.raw(), 1, code, width, syms->constData())));
        ASSERT_FALSE(error) << int(error->error_code);
    }
    EXPECT_TRUE(waitUntil([&] { return !canGrab(kSpare, kControlMask | kOptionMask); }));
    // Checked without waiting: by the time the new key is held, the old one must already have been
    // let go.
    EXPECT_TRUE(canGrab(kG, kControlMask | kOptionMask));
}

TEST_F(InputTest, GlobalMonitorSeesATitleBarDragTheWindowManagerPerforms) {
    std::unique_ptr<TestClient> client =
        TestClient::start({QStringLiteral("--pos"), QStringLiteral("200,200"),
                           QStringLiteral("--size"), QStringLiteral("300x200")});
    ASSERT_TRUE(client);
    // The click below lands 8 pixels above the client's top edge, so the window must first be
    // placed with room for its title bar there.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Rect> r = x.clientRect(client->window());
        return r && r->origin.y > 10;
    }));
    const Rect before = *x.clientRect(client->window());
    QList<InputEvent> seen;
    const EventMask mask =
        eventMask({EventType::LeftMouseDown, EventType::LeftMouseDragged, EventType::LeftMouseUp});
    const Input::MonitorToken token =
        input().addGlobalMonitor(mask, [&](const InputEvent& e) { seen.append(e); });
    // The middle of the title bar, above the client's top edge.
    const int startX = int(before.origin.x) + 100;
    const int startY = int(before.origin.y) - 8;
    // Each step waits for its event: raw events carry no position, so the
    // monitor reads it when the event comes in.
    moveTo(startX, startY);
    fake(XCB_BUTTON_PRESS, 1);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    for (int step = 1; step <= 5; ++step) {
        // Five steps of 20 across and 10 down end at startX + 100, startY + 50, the offset that
        // the release and the moved window are checked against.
        moveTo(startX + 20 * step, startY + 10 * step);
        ASSERT_TRUE(waitUntil([&] { return seen.size() == 1 + step; }));
    }
    fake(XCB_BUTTON_RELEASE, 1);
    // One press, five drags and one release.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 7; }));
    input().removeMonitor(token);
    EXPECT_EQ(seen.first().type, EventType::LeftMouseDown);
    EXPECT_EQ(seen.first().globalLocation, (Point{double(startX), double(startY)}));
    // The two positions differ in direction: globalLocation counts y down from the top, location
    // counts it up from the bottom of the 800 pixel high screen. A startY of 192 would give 608.
    EXPECT_EQ(seen.first().location, (Point{double(startX), 800.0 - startY}));
    // The bounds leave out the first and last entries, the press and the release.
    for (qsizetype i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].type, EventType::LeftMouseDragged) << i;
    }
    EXPECT_EQ(seen.last().type, EventType::LeftMouseUp);
    EXPECT_EQ(seen.last().globalLocation, (Point{startX + 100.0, startY + 50.0}));
    // Openbox moved the window meanwhile.
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Rect> r = x.clientRect(client->window());
        return r && r->origin == Point{before.origin.x + 100, before.origin.y + 50};
    })) << describe(x.clientRect(client->window()));
}

TEST_F(InputTest, GlobalMonitorMapsKeysBackToKeyCodesAndModifierKeysToFlags) {
    QList<InputEvent> seen;
    input().addGlobalMonitor(
        eventMask({EventType::KeyDown, EventType::KeyUp, EventType::FlagsChanged}),
        [&](const InputEvent& e) { seen.append(e); });
    const std::uint8_t shift = *positionalKeycode(56);
    // Each key waits for its events: the modifiers are read when they come.
    const struct {
        std::uint8_t code;
        bool down;
    } steps[] = {{shift, true}, {kG, true}, {kG, false}, {shift, false}};
    for (const auto& step : steps) {
        const qsizetype before = seen.size();
        key(step.code, step.down);
        // A modifier key gives two events, its own and FlagsChanged, so the comparison adds 1 for
        // shift. The totals waited for are 2, 3, 4 and 6.
        ASSERT_TRUE(waitUntil([&] { return seen.size() >= before + 1 + (step.code == shift); }));
    }
    struct Seen {
        EventType type;
        int keyCode;
        std::uint64_t flags;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> got;
    for (const InputEvent& e : seen) got.append({e.type, e.keyCode, e.modifierFlags});
    // The flags are those in force after the key's own change: the press of shift already carries
    // the shift flag and its release no longer does.
    const QList<Seen> expected = {
        {EventType::KeyDown, 56, ModifierFlag::shift},
        {EventType::FlagsChanged, 56, ModifierFlag::shift},
        {EventType::KeyDown, 5, ModifierFlag::shift},
        {EventType::KeyUp, 5, ModifierFlag::shift},
        {EventType::KeyUp, 56, 0},
        {EventType::FlagsChanged, 56, 0},
    };
    EXPECT_TRUE(got == expected);
}

// A held key: the server repeats the press without releases, and raw
// events carry no repeat flag, so the monitor marks every press after the
// first. Keys typed into our own focused window reach only the local
// monitors.
TEST_F(InputTest, HeldKeyRepeatsAreMarkedAndOurFocusedWindowsKeysStayLocal) {
    struct Seen {
        EventType type;
        int keyCode;
        bool repeat;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> global;
    QList<Seen> local;
    const EventMask keys = eventMask({EventType::KeyDown, EventType::KeyUp});
    input().addGlobalMonitor(keys, [&](const InputEvent& e) {
        global.append({e.type, e.keyCode, e.isRepeat});
    });
    // Returning the event passes it on to the window; an empty optional would swallow it.
    input().addLocalMonitor(keys, [&](const InputEvent& e) {
        local.append({e.type, e.keyCode, e.isRepeat});
        return std::optional(e);
    });
    // Three presses without a release between them are one held key; only the second and third
    // count as repeats.
    for (bool down : {true, true, true, false}) key(kG, down);
    ASSERT_TRUE(waitUntil([&] { return global.size() == 4; }));
    EXPECT_TRUE(global == (QList<Seen>{{EventType::KeyDown, 5, false},
                                       {EventType::KeyDown, 5, true},
                                       {EventType::KeyDown, 5, true},
                                       {EventType::KeyUp, 5, false}}));

    QWindow window;
    window.setGeometry(300, 300, 200, 150);
    window.show();
    window.requestActivate();
    // Until the window has the focus, its keys would not count as our own and would go to the
    // global monitor.
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &window; }));
    key(kH, true);
    key(kH, false);
    ASSERT_TRUE(waitUntil([&] { return local.size() == 2; }));
    window.hide();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == nullptr; }));
    key(kT, true);
    // The H typed into the window must not have been counted. Had it reached the global monitor,
    // it would have come before T and been the fifth entry, and the check of the last entry would
    // fail.
    ASSERT_TRUE(waitUntil([&] { return global.size() == 5; }));
    EXPECT_EQ(global.last(), (Seen{EventType::KeyDown, 17, false}));
    // A key pressed through XTest stays down on the server until it is released.
    key(kT, false);
}

TEST_F(InputTest, WheelTapSwallowsOverOneRegionAndPassesOnOverTheOther) {
    // The windows lie on either side of x = 640, where the tap's handler divides the screen: one
    // spans about 100 to 400, the other 800 to 1100.
    const QStringList report = {QStringLiteral("--report-buttons"), QStringLiteral("--size"),
                                QStringLiteral("300x200")};
    std::unique_ptr<TestClient> left =
        TestClient::start(report + QStringList{QStringLiteral("--pos"), QStringLiteral("100,100")});
    std::unique_ptr<TestClient> right =
        TestClient::start(report + QStringList{QStringLiteral("--pos"), QStringLiteral("800,100")});
    ASSERT_TRUE(left && right);
    const std::optional<Rect> l = x.clientRect(left->window());
    const std::optional<Rect> r = x.clientRect(right->window());
    ASSERT_TRUE(l && r);

    EventTapOptions options;
    options.mask = eventMaskBit(EventType::ScrollWheel);
    // Limits the tap to wheel turns made with both modifiers held; a plain turn must not reach the
    // handler.
    options.wheelModifiers = ModifierFlag::control | ModifierFlag::option;
    QList<InputEvent> tapped;
    std::unique_ptr<EventTap> tap = input().createEventTap(options, [&](const InputEvent& e) {
        tapped.append(e);
        // An empty result swallows the event, one holding the event passes it on.
        return e.globalLocation.x < 640 ? TapResult() : TapResult(e);
    });
    ASSERT_TRUE(tap);
    // The tap just made can swallow the wheel, but this answers for events in general, which
    // cannot be swallowed here.
    EXPECT_FALSE(input().canSwallowEvents());

    const int ly = int(l->origin.y) + 50, lx = int(l->origin.x) + 50;
    const int rx = int(r->origin.x) + 50;
    // Each click waits for the tap: a frozen pointer would otherwise replay
    // the next click after the modifiers' release.
    key(kControl, true);
    key(kOption, true);
    moveTo(lx, ly);
    click(4);
    ASSERT_TRUE(waitUntil([&] { return tapped.size() == 1; }));
    moveTo(rx, ly);
    click(4);
    ASSERT_TRUE(waitUntil([&] { return tapped.size() == 2; }));
    key(kOption, false);
    key(kControl, false);
    // The notch over the right window was passed on, so that client must have received it although
    // the tap saw it first.
    ASSERT_TRUE(waitUntil([&] { return right->output().contains(QStringLiteral("button 4")); }));
    // Without the modifiers the wheel is nobody's business; a click closes
    // the left client's list.
    moveTo(lx, ly);
    click(4);
    click(1);
    ASSERT_TRUE(waitUntil([&] { return left->output().contains(QStringLiteral("button 1")); }));
    // The single "button 4" is the plain notch just sent. Had the swallowed one leaked through,
    // the list would hold two.
    EXPECT_EQ(left->output(),
              (QStringList{QStringLiteral("button 4"), QStringLiteral("button 1")}));
    ASSERT_EQ(tapped.size(), 2);
    for (const InputEvent& e : tapped) {
        EXPECT_EQ(e.type, EventType::ScrollWheel);
        EXPECT_EQ(e.scrollDeltaY, 1);
        // Only the bits in combinationFlags are compared, so other bits in the event's flags do
        // not matter.
        EXPECT_EQ(e.modifierFlags & combinationFlags, *options.wheelModifiers);
    }
    EXPECT_EQ(tapped[0].globalLocation, (Point{double(lx), double(ly)}));

    // Taps X11 cannot make are refused, so that callers fall back.
    EventTapOptions swallowAll;
    // One type besides the wheel is enough for the whole tap to be refused, and the result is
    // null.
    swallowAll.mask = eventMask({EventType::LeftMouseDown, EventType::ScrollWheel});
    EXPECT_FALSE(input().createEventTap(swallowAll, [](const InputEvent& e) { return e; }));
}

TEST_F(InputTest, LocalMonitorSeesOurOwnWindowsEventsAndMaySwallowThem) {
    class Window : public QWindow {
      public:
        int presses = 0;

      protected:
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } window;
    window.setGeometry(300, 300, 200, 150);
    window.show();
    // A click sent before the window is on screen would go to whatever lies beneath it.
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
    QList<InputEvent> seen;
    // The monitor captures this by reference, so changing it between the clicks changes what the
    // same monitor returns.
    bool swallow = false;
    input().addLocalMonitor(eventMaskBit(EventType::LeftMouseDown),
                            [&](const InputEvent& e) -> std::optional<InputEvent> {
                                seen.append(e);
                                return swallow ? std::nullopt : std::optional(e);
                            });
    const QPoint center = window.mapToGlobal(QPoint(100, 75));
    moveTo(center.x(), center.y());
    click(1);
    ASSERT_TRUE(waitUntil([&] { return window.presses == 1; }));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].globalLocation, (Point{double(center.x()), double(center.y())}));
    swallow = true;
    click(1);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    // The window would have had it in the same turn.
    EXPECT_EQ(window.presses, 1);
}

// A dock-type window of the test's connection reserving `strut` (left,
// right, top, bottom) of the screen, once the window manager has taken it
// in; gone with the connection or destroyed.
xcb_window_t makeDock(XConnection& x, std::array<std::uint32_t, 4> strut) {
    const xcb_window_t dock = xcb_generate_id(x.raw());
    xcb_create_window(x.raw(), XCB_COPY_FROM_PARENT, dock, x.root(), 0, 770, 1280, 30, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Type and strut are set before the window is mapped, because a window manager reads them when
    // it takes the window in.
    const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, dock, x.atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, dock, x.atom("_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut.data());
    xcb_map_window(x.raw(), dock);
    x.sync();
    // Managed once the window manager lists it.
    EXPECT_TRUE(waitUntil(
        [&] { return x.cardinals(x.root(), "_NET_CLIENT_LIST").contains(std::uint32_t(dock)); }));
    // The wait above uses EXPECT because googletest's ASSERT macros cannot return from a function
    // with a result. After a timeout the test is marked failed but goes on with this id.
    return dock;
}

// Barriers are set only while a dock reserves the bottom of the screen:
// without one the pointer reaches every bottom edge.
TEST_F(InputTest, BarriersNeedADockAtTheBottom) {
    const PointerBarrier barrier{500, 0, 1280};
    // Starts above the barrier at y = 500 with an absolute move, then goes down 40 by relative
    // motion: 520 when nothing is in the way, 499 when the barrier stops the pointer on the last
    // row above it.
    auto downFrom480 = [&] {
        moveTo(400, 480);
        fake(XCB_MOTION_NOTIFY, 1, 0, 40);
        return pointer().y;
    };
    const struct {
        const char* name;
        std::optional<std::array<std::uint32_t, 4>> strut;
        int reached;
    } cases[] = {
        {"no dock", std::nullopt, 520},
        {"a dock at the top", std::array<std::uint32_t, 4>{0, 0, 30, 0}, 520},
        {"a dock at the bottom", std::array<std::uint32_t, 4>{0, 0, 0, 30}, 499},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const xcb_window_t dock = c.strut ? makeDock(x, *c.strut) : XCB_NONE;
        // Success is expected in each case, also where no dock at the bottom means that no barrier
        // is set.
        EXPECT_TRUE(input().setPointerBarriers({barrier}));
        EXPECT_EQ(downFrom480(), c.reached);
        // The dock has to go before the next round, or its strut would still count there.
        if (dock != XCB_NONE) xcb_destroy_window(x.raw(), dock);
        x.sync();
    }
    // The dock is gone: the next list sets none again.
    EXPECT_TRUE(input().setPointerBarriers({barrier}));
    EXPECT_EQ(downFrom480(), 520);
}

// The window list tells the desktop's docks and panels from other windows.
TEST_F(InputTest, ListsADockTypeWindowAsADock) {
    const xcb_window_t dock = makeDock(x, {0, 0, 0, 30});
    std::optional<WindowInfo> listed;
    for (const WindowInfo& w : Platform::current().windowServer().windowList(false)) {
        if (w.number == dock) {
            listed = w;
        } else {
            // Guards the other direction: a window that is not this dock must not be put in the
            // panel layer.
            EXPECT_NE(w.layer, WindowLayers::desktopPanel) << w.name.toStdString();
        }
    }
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->layer, WindowLayers::desktopPanel);
}

TEST_F(InputTest, BarrierHoldsRelativeMotionAboveItButNotWarps) {
    makeDock(x, {0, 0, 0, 30});
    const PointerBarrier barrier{500, 0, 1280};
    ASSERT_TRUE(input().setPointerBarriers({barrier}));
    auto relative = [&](int dy) { fake(XCB_MOTION_NOTIFY, 1, 0, dy); };
    moveTo(400, 480);
    relative(40);
    EXPECT_EQ(pointer().y, 499);
    // A barrier stops only motion that comes from a device; a warp sets the position outright and
    // so lands below it.
    input().warpCursor(Point{400, 520});
    x.sync();
    EXPECT_EQ(pointer().y, 520);
    // mouseLocation counts y from the bottom, so 520 on the screen reads as 280.
    EXPECT_EQ(input().mouseLocation(), (Point{400, 800 - 520}));
    // Posted motion is absolute: it passes too.
    input().warpCursor(Point{400, 480});
    InputEvent move;
    move.location = Point{400, 800 - 530};
    input().postEvent(move);
    // The posted location is 270 from the bottom, which is 530 on the screen, also beyond the
    // barrier.
    EXPECT_EQ(input().mouseLocation(), move.location);
    // Upwards it lets the pointer through.
    input().warpCursor(Point{400, 520});
    relative(-40);
    EXPECT_EQ(pointer().y, 480);
    // An empty list takes the barriers away. The dock is still there, so the move to 520 below
    // shows that it was the list that freed the pointer.
    ASSERT_TRUE(input().setPointerBarriers({}));
    relative(40);
    EXPECT_EQ(pointer().y, 520);
}

}  // namespace
}  // namespace ordivo::x11test
