#pragma once

#include <QHash>
#include <QList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/geometry.h"

namespace ordivo {

// Whether the key code is one of the modifier keys (shift, control, option,
// command, caps lock; left or right). Where the desktop reports these keys'
// presses and releases as key events too (X11), they also give FlagsChanged.
inline bool isModifierKey(int keyCode) {
    return keyCode >= 54 && keyCode <= 62;
}

// Event types; the numbers are the ones the system code's event masks and
// raw tap handling use.
enum class EventType : std::uint32_t {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    Gesture = 29,
    DockControl = 30,
    // Sent to a tap's callback when the system switched the tap off.
    TapDisabledByTimeout = 0xFFFFFFFE,
    TapDisabledByUserInput = 0xFFFFFFFF,
};

using EventMask = std::uint64_t;
inline constexpr EventMask eventMaskBit(EventType type) {
    const auto t = static_cast<std::uint32_t>(type);
    return t < 64 ? (EventMask{1} << t) : 0;
}
inline constexpr EventMask eventMask(std::initializer_list<EventType> types) {
    EventMask m = 0;
    for (EventType t : types) m |= eventMaskBit(t);
    return m;
}

// Modifier flags of an event and of the keyboard state.
namespace ModifierFlag {
inline constexpr std::uint64_t capsLock = 1ull << 16;
inline constexpr std::uint64_t shift = 1ull << 17;
inline constexpr std::uint64_t control = 1ull << 18;
inline constexpr std::uint64_t option = 1ull << 19;
inline constexpr std::uint64_t command = 1ull << 20;
}  // namespace ModifierFlag

// Scroll and gesture phases.
namespace EventPhase {
inline constexpr int none = 0;
inline constexpr int began = 1;
inline constexpr int changed = 4;
inline constexpr int ended = 8;
inline constexpr int cancelled = 16;
inline constexpr int mayBegin = 32;
}  // namespace EventPhase

// One input event, as monitors and taps see it.
struct InputEvent {
    EventType type = EventType::MouseMoved;
    // Screen coordinates (origin bottom-left of the first screen, y up).
    Point location;
    // The same point in global coordinates (origin top-left of the main
    // display, y down), as taps read and change it: when a tap passes on an
    // event with a changed global location, `location` follows from it.
    Point globalLocation;
    std::uint64_t modifierFlags = 0;
    double timestamp = 0;
    // Keys.
    int keyCode = 0;
    bool isRepeat = false;
    // Mouse buttons: 0 left, 1 right, 2 and up other.
    int buttonNumber = 0;
    int clickCount = 0;
    // Scrolling.
    double scrollDeltaX = 0;
    double scrollDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    int phase = EventPhase::none;
    int momentumPhase = EventPhase::none;
    // The process that posted the event, 0 for hardware.
    std::int32_t sourcePid = 0;
    // Raw numbered fields for gesture and dock-control events.
    QHash<int, std::int64_t> integerFields;
    QHash<int, double> doubleFields;
};

// A tap's answer: the event to pass on (possibly changed), or none to
// swallow it.
using TapResult = std::optional<InputEvent>;

// An event tap that the system created. Enabled once created.
class EventTap {
  public:
    virtual ~EventTap() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// One key with its modifiers (ModifierFlag bits), as a key tap names it.
struct KeyCombination {
    int keyCode = 0;
    std::uint64_t modifierFlags = 0;
    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

struct EventTapOptions {
    enum class Location { Session, HID };
    Location location = Location::Session;
    EventMask mask = 0;
    // A listen-only tap cannot change or swallow events.
    bool listenOnly = false;
    // The two kinds of tap a session that takes events only through grabs
    // can make (see Input). With `wheelModifiers`, the tap sees only the
    // scroll-wheel events made while exactly these modifiers are held.
    std::optional<std::uint64_t> wheelModifiers;
    // When not empty, the tap sees only the key-down events of these
    // combinations, and the key-up events of the same keys (by key code
    // alone: the modifiers may be released first).
    QList<KeyCombination> keys;
    // When not empty, the tap sees only the left-button presses made while
    // exactly one of these modifier combinations is held, and the
    // left-button releases.
    QList<std::uint64_t> clickModifiers;
};

// The modifier flags that tell combinations apart (caps lock does not).
inline constexpr std::uint64_t combinationFlags =
    ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;

// Whether a tap made with `options` sees `event`.
inline bool tapSees(const EventTapOptions& options, const InputEvent& event) {
    if ((options.mask & eventMaskBit(event.type)) == 0) return false;
    const std::uint64_t held = event.modifierFlags & combinationFlags;
    if (options.wheelModifiers && event.type == EventType::ScrollWheel &&
        held != (*options.wheelModifiers & combinationFlags)) {
        return false;
    }
    if (!options.clickModifiers.isEmpty() && event.type == EventType::LeftMouseDown) {
        bool listed = false;
        for (std::uint64_t m : options.clickModifiers)
            listed = listed || (m & combinationFlags) == held;
        if (!listed) return false;
    }
    if (options.keys.isEmpty()) return true;
    if (event.type != EventType::KeyDown && event.type != EventType::KeyUp) return true;
    for (const KeyCombination& k : options.keys) {
        if (k.keyCode != event.keyCode) continue;
        if (event.type == EventType::KeyUp || (k.modifierFlags & combinationFlags) == held) {
            return true;
        }
    }
    return false;
}

// A horizontal line, in global coordinates, that the pointer's relative
// motion cannot cross going down: a pointer above it stays above it. Only
// the device's own motion is held back; warps and posted events pass.
struct PointerBarrier {
    double y = 0;
    double left = 0;
    double right = 0;
    friend bool operator==(const PointerBarrier&, const PointerBarrier&) = default;
};

// Global input: monitors that watch every event, taps that sit in the event
// path, the pointer and keyboard state, and cursor warping.
//
// X11 mapping: global monitors read XInput2 raw events on the root window
// (raw motion, button and key presses and releases, for all master
// devices); they keep arriving while another client, such as the window
// manager during a title-bar drag, holds the pointer. Raw events carry no
// position: each is completed with one QueryPointer, motion coalesced to
// one event per turn of the loop. Button 1 gives the left-button events, 3
// the right, 2, 8 and 9 the other buttons (2, 3, 4); motion with a button
// held is the matching dragged event; buttons 4-7 are one line of scroll
// wheel each (up, down, left, right), without precise deltas or phases;
// keys map back to the positional key codes, and modifier keys also give
// FlagsChanged. Raw key events carry no repeat flag: a press of a key that
// is already down is the server's automatic repeat. Keys typed while one of
// our own windows has the keyboard reach only the local monitors, which are
// Qt event filters on our own windows. Their scroll events are wheel lines,
// or precise deltas in points with Qt's phases where Qt gives pixel deltas
// (a touchpad). Posted key events carry no modifiers: post the modifier
// keys' own presses and releases around them.
// The pointer state comes from QueryPointer, warping is WarpPointer,
// posting goes through XTest (scroll as buttons 4-7) and pointer barriers
// are XFixes barriers that let the pointer through upwards only. They serve
// the Dock lock, which keeps the pointer from pushing a dock onto another
// monitor. No X11 dock says whether it follows the pointer, so barriers are
// set only while a dock-type window reserves space at the bottom of the
// screen (a bottom _NET_WM_STRUT_PARTIAL or _NET_WM_STRUT), the only kind
// that could; without one a list of barriers sets none and still succeeds,
// and the bottom edges of the other monitors stay within the pointer's
// reach. The docks are read again on every call.
//
// What X11 cannot give: a tap that swallows or rewrites arbitrary events
// (another client's events reach us only through grabs of fixed buttons or
// keys with fixed modifiers), a rewritten pointer location, momentum,
// gestures and dock control. So `canSwallowEvents` and `canModifyEvents`
// say no there, and `createEventTap` makes only:
//  * listen-only taps (from the raw events, as monitors);
//  * wheel taps (`wheelModifiers`, mask ScrollWheel): a synchronous grab of
//    buttons 4-7 with those modifiers; a callback answering none swallows
//    the event, any event lets the original through to the window under the
//    pointer, unchanged. A device with XInput 2.1 scroll valuators (a
//    touchpad) also gives precise deltas from its raw motion: 15 points per
//    scroll unit, up and left positive; phase began (no deltas) on the
//    first motion after a pause, changed for each motion, ended (no deltas)
//    after 0.1 s without one; never a momentum phase, and no mayBegin or
//    cancelled. Such a run starts only while exactly the modifiers are held
//    and goes on if they are released. The wheel buttons the server emulates
//    during a run are not given again: they are passed on or swallowed as
//    the run's last event was. A mouse wheel (no scroll class, or valuators
//    moving by whole units) stays one line per click, without precise
//    deltas or phases. Swallowing a precise event swallows only the
//    emulated clicks that reach the grab: a window under the pointer that
//    reads the valuators itself (toolkits with XInput 2.1 do) may scroll
//    too, and every click made without the modifiers (in a run, too) goes
//    on to it. Scrolls made without the modifiers are seen only as the rest
//    of a run;
//  * key taps (`keys`, mask KeyDown/KeyUp): synchronous grabs of those
//    combinations, answered the same way;
//  * click taps (`clickModifiers`, mask LeftMouseDown/LeftMouseUp): a
//    synchronous grab of button 1 with each combination (× lock variants).
//    A press the callback answers none to is swallowed and the grab stays
//    active until the button's release, which then reaches the callback
//    too and is swallowed whatever it answers; any other answer replays the
//    press to the window under the pointer, which then gets the release
//    itself. Clicks with other modifiers never reach the callback.
// Any other mask or option gives no tap, so that the caller's own
// fallback runs.
class Input {
  public:
    using MonitorToken = std::uint64_t;
    using GlobalHandler = std::function<void(const InputEvent&)>;
    // Return none to swallow the event before our own windows see it.
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;
    using TapCallback = std::function<TapResult(const InputEvent&)>;

    virtual ~Input() = default;

    // Events for other applications, on the main loop; never 0.
    virtual MonitorToken addGlobalMonitor(EventMask mask, GlobalHandler handler) = 0;
    // Events for this application's own windows, before they handle them.
    virtual MonitorToken addLocalMonitor(EventMask mask, LocalHandler handler) = 0;
    virtual void removeMonitor(MonitorToken token) = 0;

    virtual bool canCreateEventTaps() const = 0;
    virtual bool canSwallowEvents() const = 0;
    virtual bool canModifyEvents() const = 0;
    // None when the tap cannot be created (no permission, no backend).
    virtual std::unique_ptr<EventTap> createEventTap(const EventTapOptions& options,
                                                     TapCallback callback) = 0;

    // Screen coordinates.
    virtual Point mouseLocation() const = 0;
    // Bit n set while button n is down (bit 0: left).
    virtual std::uint32_t pressedMouseButtons() const = 0;
    virtual std::uint64_t modifierFlags() const = 0;
    // Global coordinates.
    virtual void warpCursor(Point global) = 0;
    virtual void associateMouseAndCursor(bool associated) = 0;
    // Sends an event into the session as if it came from a device.
    virtual void postEvent(const InputEvent& event) = 0;

    // Replaces every barrier this application set; an empty list removes
    // them. A desktop without a dock that the pointer could move (see the
    // X11 mapping above) sets none. False when the session has no pointer
    // barriers, so that a tap that moves the pointer is the only way to hold
    // it back.
    virtual bool setPointerBarriers(const QList<PointerBarrier>& barriers) {
        return barriers.isEmpty();
    }
    // Whether the desktop has a dock along a bottom edge that the pointer
    // could push onto another monitor (on X11 a window of the dock type).
    virtual bool hasBottomDock() { return true; }
};

}  // namespace ordivo
