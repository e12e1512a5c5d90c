#pragma once

// The rules of desktop switching on X11 that need no server: which desktop
// is the neighbour in the window manager's desktop layout, and how the
// server's swipe gestures become trackpad frames. No X11 header:
// unit-tested without a server.

#include <QHash>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/desktop_switching.h"

namespace ordivo::x11 {

// The desktop beside `current` in its row of the layout that
// _NET_DESKTOP_LAYOUT describes (orientation, columns, rows, starting
// corner; empty or malformed: every desktop in one row), on the side of
// `direction`; none past the end of the row.
std::optional<std::uint32_t> neighbourDesktop(std::uint32_t current, std::uint32_t count,
                                              const std::vector<std::uint32_t>& layout,
                                              DesktopDirection direction);

// One swipe gesture event of the server.
struct SwipeGesture {
    enum class Phase { Begin, Update, End };
    Phase phase = Phase::Begin;
    // The physical device.
    std::uint16_t device = 0;
    std::uint32_t fingers = 0;
    double time = 0;
    // Unaccelerated motion since the previous event.
    double dx = 0;
    double dy = 0;
};

// Follows the gestures of each device and gives the frame each event
// amounts to: every finger at the gesture's position on the pad, starting
// from its middle; no fingers once it ends.
class SwipeFrames {
  public:
    // Motion units (a 1000 dpi device's) across a typical trackpad.
    static constexpr double kPadWidth = 4000;
    static constexpr double kPadHeight = 2600;

    TouchFrame frame(const SwipeGesture& gesture);

  private:
    QHash<std::uint16_t, Point> position_;
};

}  // namespace ordivo::x11
