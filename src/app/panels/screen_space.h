#pragma once

#include <QRect>

#include "platform/geometry.h"

// Screen coordinates (origin at the bottom left of the first screen, y up)
// against Qt's window coordinates (origin at the top left of the virtual
// desktop, y down). Panels take and give frames in screen coordinates; this
// is the one place that flips them.
namespace ordivo::ScreenSpace {

// `firstScreen` is the first screen's geometry in Qt's coordinates.
QRect toQt(const Rect& screenRect, const QRect& firstScreen);
Rect fromQt(const QRect& qtRect, const QRect& firstScreen);

// The same against the first of the platform's displays now (the one the
// engine places windows against).
QRect toQt(const Rect& screenRect);
Rect fromQt(const QRect& qtRect);
// That display in Qt's coordinates; empty when the platform lists none.
QRect firstScreenGeometry();

}  // namespace ordivo::ScreenSpace
