#pragma once

#include <QRect>
#include <QtGlobal>

namespace ordivo {

// Lets only `area` of one of our own panels (in the window's own
// coordinates) take the pointer, and the window manager's frame around it
// too: clicks elsewhere in the window reach the windows below. A null area
// gives the whole window back. A no-op where no window system backend
// handles it.
void setPanelInputArea(quintptr nativeWindowId, const QRect& area);

}  // namespace ordivo
