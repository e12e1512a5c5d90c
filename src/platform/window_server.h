#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "platform/geometry.h"

namespace ordivo {

// One window as the window server lists it.
struct WindowInfo {
    std::uint32_t number = 0;
    std::int32_t ownerPid = 0;
    QString ownerName;
    // Global coordinates: origin at the top-left corner of the main display,
    // y growing downwards.
    Rect bounds;
    // 0 for ordinary application windows; higher for panels, menus, the Dock.
    int layer = 0;
    QString name;
    bool onScreen = false;
    double alpha = 1;
};

// The window server's list of every window of the session. Safe from any
// thread.
//
// X11 mapping: _NET_CLIENT_LIST_STACKING read backwards gives front to back;
// the client's pid (resource extension, else _NET_WM_PID) the owner, WM_CLASS or the process name
// the owner name, _NET_WM_NAME the name, XGetGeometry + XTranslateCoordinates the bounds; the layer
// is 0 for normal windows and 25 for docks and panels
// (_NET_WM_WINDOW_TYPE); on screen means mapped and on the current desktop.
class WindowServer {
  public:
    virtual ~WindowServer() = default;

    virtual bool available() const = 0;
    // Front to back. Desktop elements (the wallpaper, desktop icons) are
    // never listed; off-screen windows only when asked for.
    virtual QList<WindowInfo> windowList(bool onScreenOnly) const = 0;
    // The window manager's own name, for the user to read; empty when it
    // gives none.
    virtual QString managerName() const { return {}; }
};

class UnavailableWindowServer final : public WindowServer {
  public:
    bool available() const override { return false; }
    QList<WindowInfo> windowList(bool) const override { return {}; }
};

}  // namespace ordivo
