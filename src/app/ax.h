#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/platform.h"

// Small functions over the accessibility service that every feature shares.
// Frames are in accessibility coordinates (origin top-left of the first
// screen, y down). Every failure of the service is swallowed: reads give none
// or an empty list, writes are fire-and-forget. They keep no state, so any
// thread may call them. Frames are compared with `Rect::roughlyEquals`.
namespace ordivo::AX {

// One attribute read and checked against the requested type: AXElementList,
// QString, bool, double, Point, Size, AXElement or QUrl; AXValue gives the
// raw value unchecked.
template <typename T>
std::optional<T> attribute(const AXElement& element, const QString& name) {
    AXResult<AXValue> read = Platform::current().ax().copyAttribute(element, name);
    if (!read.succeeded()) return std::nullopt;
    if constexpr (std::is_same_v<T, AXValue>) {
        return std::move(read.value);
    } else {
        if (T* v = std::get_if<T>(&*read.value)) return std::move(*v);
        return std::nullopt;
    }
}

// The element is a standard window that is not minimised. An unreadable
// minimised state counts as not minimised.
bool isStandardWindow(const AXElement& element);

// The application's standard windows that are not minimised, in the order
// the application lists them.
AXElementList windows(std::int32_t pid);

// The window's frame; none when its position or size cannot be read.
std::optional<Rect> frame(const AXElement& element);

// Moves and resizes a window of process `pid`: position, size, position
// again, with the application's enhanced user interface switched off for the
// time of the move when it was on.
void setFrame(const AXElement& element, const Rect& frame, std::int32_t pid);

struct FocusedWindow {
    AXElement el;
    std::int32_t pid = 0;
};
// The focused window of the frontmost application and its process id.
std::optional<FocusedWindow> focusedWindow();

}  // namespace ordivo::AX
