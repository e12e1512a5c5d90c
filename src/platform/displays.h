#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/geometry.h"

namespace ordivo {

// One monitor as the system lists it now.
struct DisplayInfo {
    // The system's display number; none when the system gives none.
    std::optional<std::uint32_t> number;
    // Screen coordinates: origin at the bottom-left corner of the first
    // screen of the list, y growing upwards.
    Rect frame;
    // The frame without the menu bar, the Dock and panels that reserve space.
    Rect visibleFrame;
    QString localizedName;
    // The display's UUID as upper-case text; none when the system cannot
    // make one for it.
    std::optional<QString> uuid;
    double scale = 1;
};

// The monitors.
//
// Linux mapping: QGuiApplication::screens(), the primary screen first (its
// bottom-left corner is the origin); geometry() flipped into y-up screen
// coordinates is the frame, availableGeometry() the visible frame, name() or
// model() the localized name, devicePixelRatio() the scale; the UUID is made
// from the EDID serial number where Qt gives one. Under X11 the RandR output
// id is the display number and _NET_WORKAREA the visible frame.
class Displays {
  public:
    virtual ~Displays() = default;

    // In the system's order; the first one holds the origin.
    virtual QList<DisplayInfo> screens() const = 0;
    // The number of the main display (the one with the menu bar); none when
    // there is no display.
    virtual std::optional<std::uint32_t> mainDisplay() const = 0;
    // The UUID text of a display by number; none when it has none.
    virtual std::optional<QString> uuid(std::uint32_t display) const = 0;
    // A display's bounds in global coordinates (origin at the top-left
    // corner of the main display, y down); an empty rectangle when unknown.
    virtual Rect displayBounds(std::uint32_t display) const = 0;

    // The screen a panel opened at `point` (screen coordinates) goes to: the
    // first one whose frame contains it, else the main one; none without
    // either.
    std::optional<DisplayInfo> screenAt(const Point& point) const {
        const QList<DisplayInfo> all = screens();
        for (const DisplayInfo& display : all) {
            if (display.frame.contains(point)) return display;
        }
        const std::optional<std::uint32_t> main = mainDisplay();
        for (const DisplayInfo& display : all) {
            if (main && display.number == main) return display;
        }
        return std::nullopt;
    }
};

}  // namespace ordivo
