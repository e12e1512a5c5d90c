#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/geometry.h"

// Still pictures of other applications' windows by window number: the one
// place the system captures windows (catalog thumbnails, the agent server,
// the pointer, strip pictures). Keeps the capturable windows of the last
// listing, so that callers capturing often with stable windows need not list
// every window of the session each time. Main thread; the listing and the
// reads run off it.
namespace ordivo::WindowShots {

// Window number to picture; a window that could not be captured is absent.
using Shots = QHash<std::uint32_t, QImage>;
using ShotsHandler = std::function<void(const Shots& shots)>;

// The pictures of `windows`, at most `maxWidth` pixels wide when given (never
// larger than the main screen's scale makes them). `freshList` lists the
// capturable windows again first; a number missing from the last listing
// does so too. `done` runs on the main loop, on a later turn, once every
// picture is in. Failures are never reported: their windows are left out.
void capture(const QList<std::uint32_t>& windows, std::optional<double> maxWidth, bool freshList,
             ShotsHandler done);

// The backing scale of the main screen; 2 when there is no main screen.
double mainScale();

// How many pixels a window of `frame` points is captured at: `scale` pixels a
// point, fewer when that would pass `maxWidth`; each side truncated.
QSize pixelSize(const Size& frame, double scale, std::optional<double> maxWidth);

}  // namespace ordivo::WindowShots
