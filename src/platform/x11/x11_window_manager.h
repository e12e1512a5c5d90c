#pragma once

// Who the running window manager is, read on a connection of its own so
// that any thread may ask. No X11 header.

#include <optional>

#include "platform/desktop_bindings.h"

namespace ordivo::x11 {

// The manager of the display in $DISPLAY; none without a display or
// without a live EWMH manager.
std::optional<WindowManagerIdentity> readWindowManagerIdentity();

}  // namespace ordivo::x11
