#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/geometry.h"
#include "platform/input.h"

namespace ordivo {

// Which neighbour of the shown desktop: 0 the one on the left, 1 the one on
// the right.
using DesktopDirection = int;
namespace DesktopSide {
inline constexpr DesktopDirection left = 0;
inline constexpr DesktopDirection right = 1;
}  // namespace DesktopSide

// One frame of a trackpad: the fingers touching it now.
struct TouchFrame {
    // The device's identifier; frames of different devices are told apart.
    std::uint64_t device = 0;
    double timestamp = 0;
    // Normalised positions on the pad: x and y in 0..1.
    QList<Point> points;
    friend bool operator==(const TouchFrame&, const TouchFrame&) = default;
};

// What instant desktop switching needs of the session: moving to the
// neighbouring desktop at once, taking the system's own shortcuts for that
// move away from everyone else, keeping the system's own swipe from moving
// the desktop while our recogniser runs, and the raw frames of the trackpads.
//
// Both sources (the key source and the gesture source) are installed at
// most once per session and never removed; installing again answers true
// and keeps the handler installed first. A platform that reads a source on
// a thread of its own names the thread after `threadName`. The handlers are
// called on the thread of their source (the main thread where no thread is
// named); frames may come from any thread.
//
// X11 mapping: a switch is the window manager's desktop request (a
// _NET_CURRENT_DESKTOP client message to the root) for the neighbour in the
// row of _NET_DESKTOP_LAYOUT (one row of _NET_NUMBER_OF_DESKTOPS when it is
// not set); there is no neighbour past either end of the row, so no switch
// wraps around. The key source is a synchronous passive grab on the root of
// each combination, made once per lock modifier as the hot keys' grabs are:
// a press the handler swallows stays with us, one it passes is replayed to
// the window with the focus; the grabs follow changes of the keyboard map.
// Frames come from the XInput 2.4 swipe gestures of the server (swipe
// begin, update and end with their finger count) where the server offers
// them: each frame puts every finger at the gesture's position, its
// unaccelerated motion taken as a fraction of a typical pad's width, and
// the end of a gesture is a frame without fingers. Clients that select
// gestures on their own windows keep them. The session's own swipe cannot
// be held back on X11 (no client sees another's events before the window
// manager acts on them): the gesture source installs, but its handler never
// sees an event. Nothing works on Wayland.
class DesktopSwitching {
  public:
    // A key down or up of one of the configured combinations (a repeat is a
    // key down with `isRepeat`); true swallows it.
    using KeyHandler = std::function<bool(const InputEvent&)>;
    // A gesture or dock-control event; none swallows it.
    using GestureHandler = std::function<TapResult(const InputEvent&)>;
    using FrameHandler = std::function<void(const TouchFrame&)>;

    virtual ~DesktopSwitching() = default;

    // True when the move was asked for.
    virtual bool postSwitch(DesktopDirection direction) = 0;

    virtual bool installKeySource(const QString& threadName, KeyHandler handler) = 0;
    // The combinations the key source takes (key code, ModifierFlag bits);
    // an empty list takes none.
    virtual void setKeyCombinations(const QList<KeyCombination>& keys) = 0;

    virtual bool installGestureSource(const QString& threadName, GestureHandler handler) = 0;

    // Starts reading every trackpad; true when at least one started. Starts
    // again from scratch when already running.
    virtual bool startTouchFrames(FrameHandler handler) = 0;
    virtual void stopTouchFrames() = 0;
};

class UnavailableDesktopSwitching final : public DesktopSwitching {
  public:
    bool postSwitch(DesktopDirection) override { return false; }
    bool installKeySource(const QString&, KeyHandler) override { return false; }
    void setKeyCombinations(const QList<KeyCombination>&) override {}
    bool installGestureSource(const QString&, GestureHandler) override { return false; }
    bool startTouchFrames(FrameHandler) override { return false; }
    void stopTouchFrames() override {}
};

}  // namespace ordivo
