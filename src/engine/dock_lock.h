#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "app/screens.h"
#include "platform/geometry.h"
#include "platform/input.h"

namespace ordivo {

// Keeps the Dock on the monitor chosen in "dockScreen": the pointer is held
// a few points above the bottom edge of every other monitor, so the system
// never sees the push that would move the Dock there. Works only while the
// Dock sits at the bottom.
//
// Where the platform's input lets a tap change events, a tap moves each
// pointer event that reaches into a blocked band; where it does not (X11),
// pointer barriers just above each blocked edge hold relative motion back
// to the same line, while the desktop has a dock at the bottom that the
// pointer could push (Input::setPointerBarriers). Either is made once, when
// the process is trusted, and kept for the rest of the run; an empty list of
// edges then blocks nothing.
//
// Global display coordinates throughout: origin at the top-left corner of
// the main display, y down.
class DockLock final {
  public:
    // The bottom edge `y` of one monitor that does not hold the Dock, from
    // its left edge to its right edge minus 1 point (both ends included).
    struct Edge {
        double left = 0;
        double right = 0;
        double y = 0;
        friend bool operator==(const Edge&, const Edge&) = default;
    };
    // A monitor as the lock sees it: its screen key and display bounds.
    struct Monitor {
        QString key;
        Rect bounds;
    };

    // The edges to block for the Dock's orientation and the chosen monitor.
    // None when no lock applies (the Dock on a side, no monitor chosen, or
    // the chosen one not connected); an empty list when one applies but
    // every other edge leads onto a monitor below it.
    static std::optional<QList<Edge>> blockedEdges(const QList<Monitor>& monitors,
                                                   const QString& dockScreen,
                                                   const QString& orientation);
    // Where the pointer at `global` goes: right above the first blocked edge
    // whose band (edge − 2 up to, not including, edge + 1) holds it; none
    // when it may stay where it is.
    static std::optional<Point> clamp(Point global, const QList<Edge>& blocked);
    // One barrier 2 points above each edge: relative motion then stops 3
    // points above it, where `clamp` would put the pointer.
    static QList<PointerBarrier> barriers(const QList<Edge>& blocked);

    DockLock();
    ~DockLock();
    DockLock(const DockLock&) = delete;
    DockLock& operator=(const DockLock&) = delete;

    // Recomputes the blocked edges from the screens (as AppState lists
    // them, left to right) and installs the lock when one applies.
    void refresh(const QList<Screen>& screens);

    const QList<Edge>& blocked() const { return blocked_; }
    // The tap or the barriers are in place.
    bool installed() const { return tap_ || barriers_; }
    // The tap, when the platform lets one move the pointer.
    const EventTap* tap() const { return tap_.get(); }

  private:
    void install();
    TapResult handle(const InputEvent& event);
    // Sets the barriers for the edges now; false when the session refuses them.
    bool applyBarriers();

    QList<Edge> blocked_;
    std::unique_ptr<EventTap> tap_;
    bool barriers_ = false;
};

}  // namespace ordivo
