#pragma once

// The input connection of the X11 backend: a connection of its own (main
// thread) that holds the passive key and button grabs of hot keys and taps,
// reads the XInput2 raw events of the global monitors, follows the keyboard
// map and owns the pointer barriers. Internal to src/platform/x11/.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>

#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_keymap.h"

namespace ordivo::x11 {

class Backend;

// The server's keyboard map: the keycodes of a key code and back.
class KeyMap {
  public:
    explicit KeyMap(xcb_connection_t* c);
    ~KeyMap();
    KeyMap(const KeyMap&) = delete;
    KeyMap& operator=(const KeyMap&) = delete;

    // Reads the map again (after the keyboard or its layout changed).
    void reload();
    // The keys that carry the key code's symbol in the active layout; the
    // key at the code's position when none does; empty for unknown codes.
    QList<xcb_keycode_t> keycodes(int keyCode) const;
    // The key code of a key, by its unshifted symbol, else its position.
    std::optional<int> keyCode(xcb_keycode_t keycode) const;
    const ModifierBits& bits() const { return bits_; }

  private:
    void readModifiers();

    xcb_connection_t* c_;
    xcb_key_symbols_t* symbols_ = nullptr;
    ModifierBits bits_;
};

// A press or release that a grab brought us.
struct GrabEvent {
    bool released = false;
    std::uint8_t detail = 0;  // keycode, or button for wheel and click grabs
    std::uint16_t state = 0;  // modifiers and buttons before the event
    QPoint root;              // the pointer, root coordinates
};

// One passive grab, renewed by the hub when the keyboard map changes.
struct Grab {
    enum class Kind { Key, Wheel, Click };
    Kind kind = Kind::Key;
    int keyCode = 0;  // Key: the positional key code
    // ModifierFlag bits: the X mask follows the keyboard's modifier map.
    std::uint64_t flags = 0;
    // Synchronous: the handler's answer to a press decides whether the
    // event goes on to the window it was meant for (true) or is swallowed.
    bool sync = false;
    std::function<bool(const GrabEvent&)> handler;
    // (keycode or button, modifiers with a lock variant) grabbed now.
    QList<QPair<std::uint8_t, std::uint16_t>> held;
};

class InputHub : public std::enable_shared_from_this<InputHub> {
  public:
    // None when the connection cannot be opened.
    static std::shared_ptr<InputHub> create(std::shared_ptr<Backend> backend);
    ~InputHub();

    Connection& conn() { return *conn_; }
    MainLoop& loop() const;
    const KeyMap& keyMap() const { return *keyMap_; }

    // HotKeyStatus::ok; taken when another client (or another of our grabs)
    // holds one of the combinations, with nothing left grabbed; unavailable
    // for a key the keyboard does not have.
    int grab(const std::shared_ptr<Grab>& grab);
    void ungrab(const std::shared_ptr<Grab>& grab);

    // XInput2 raw events for the global monitors: `handler` gets each one,
    // `drained` runs once the queue is empty. Null handlers deselect them.
    using RawHandler = std::function<void(const xcb_generic_event_t*)>;
    bool selectRawEvents(RawHandler handler, std::function<void()> drained);
    std::uint8_t xinputOpcode() const { return xiOpcode_; }

    struct Pointer {
        QPoint root;
        std::uint16_t mask = 0;  // modifiers and buttons
    };
    std::optional<Pointer> queryPointer();
    // Root coordinates <-> global (origin top-left of the main display) and
    // screen coordinates (origin bottom-left of the first screen, y up).
    Point globalOf(QPoint root) const;
    Point screenOf(QPoint root) const;
    QPoint rootOfGlobal(Point global) const;
    QPoint rootOfScreen(Point screen) const;

    // Waits until the server has handled every request sent so far.
    void sync();

    // Replaces the XFixes pointer barriers; false without XFixes 5.
    bool setBarriers(const QList<PointerBarrier>& barriers);
    // A dock-type window reserves space at the bottom of the screen
    // (_NET_WM_STRUT_PARTIAL or _NET_WM_STRUT), listed or a child of the root.
    bool hasBottomDock();

  private:
    explicit InputHub(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}
    bool setUp();
    void dispatch();
    void drainLater();
    void keyEvent(const xcb_key_press_event_t* e, bool released);
    void buttonPress(const xcb_button_press_event_t* e);
    void buttonRelease(const xcb_button_release_event_t* e);
    void keymapChanged();
    // Sends the grab requests of `grab` and checks them; false (with
    // nothing held) when one of them was refused.
    bool acquire(Grab& grab);
    void release(Grab& grab);
    std::shared_ptr<Grab> grabHolding(Grab::Kind kind, std::uint8_t detail,
                                      std::uint16_t state) const;
    void allow(std::uint8_t mode, xcb_timestamp_t time);

    std::shared_ptr<Backend> backend_;
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<KeyMap> keyMap_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint8_t xkbEvent_ = 0;  // the XKB extension's event code; 0 without it
    std::uint8_t xiOpcode_ = 0;  // 0 without XInput 2.2
    bool xfixes_ = false;
    QList<std::shared_ptr<Grab>> grabs_;
    // Keys pressed through a grab, until their release.
    QHash<xcb_keycode_t, std::weak_ptr<Grab>> down_;
    // The click grab whose press was swallowed, until the button's release.
    std::weak_ptr<Grab> clickDown_;
    RawHandler raw_;
    std::function<void()> drained_;
    QList<std::uint32_t> barriers_;
    bool drainPosted_ = false;
};

}  // namespace ordivo::x11
