#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/displays.h"
#include "platform/geometry.h"

namespace ordivo {

// One monitor as listed now, identified by `key`: its display UUID, or
// "display-" and its number when it has none, with "#1", "#2", ... added to
// the later monitors of one listing that share a key.
struct Screen {
    QString key;
    QString name;
    // The platform's description of the monitor, for its frames.
    DisplayInfo display;
    // The uuid of the desktop the monitor shows now; none when not known.
    std::optional<QString> space;

    Rect frame() const { return display.frame; }
    Rect visibleFrame() const { return display.visibleFrame; }

    // The key under which layouts of this monitor and desktop are stored:
    // key "@" space, or the bare key while the desktop is unknown.
    QString layoutKey() const;

    // A slot's fractional rectangle (origin top-left) as a frame on this
    // monitor in screen coordinates, `gap` points from its neighbours and
    // from the visible frame's edges. Rounded outward as the last step.
    Rect appKitFrame(const Rect& rect, double gap) const;
};

namespace Screens {

// The monitors, left to right, with the desktop each one shows.
QList<Screen> current();

// Flips a rectangle between screen coordinates (origin bottom-left of the
// first screen, y up) and accessibility coordinates (origin top-left of the
// first screen, y down). Its own inverse.
Rect toAX(const Rect& rect);

}  // namespace Screens

}  // namespace ordivo
