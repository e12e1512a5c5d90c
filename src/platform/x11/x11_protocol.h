#pragma once

// The pure parts of the X11 window protocol the backend speaks: the outer
// frame of a client from the extents, the fields of a move/resize message,
// the subrole of a window type and the desktop-entry identity of a window.
// No X11 header: these are unit-tested without a server.

#include <QList>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>

namespace ordivo::x11 {

// Left, right, top, bottom, as _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS
// store them.
struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    friend bool operator==(const Extents&, const Extents&) = default;
};

// The outer frame (decoration included, invisible client-side shadows
// excluded) of a client whose window covers `client` in root coordinates.
QRect outerFrame(const QRect& client, const Extents& frame, const Extents& gtk);

// The five data words of a _NET_MOVERESIZE_WINDOW message that puts the
// outer frame at `outer` (NorthWest gravity, from a pager-like tool). Only
// the position or only the size is sent when the other is not asked for.
std::array<std::uint32_t, 5> moveResizeData(const QRect& outer, const Extents& frame,
                                            const Extents& gtk, bool position, bool size);

// The window types a client can declare, in the order they are checked.
enum class WindowType {
    None,
    Normal,
    Dialog,
    Utility,
    Toolbar,
    Desktop,
    Dock,
    Splash,
    Notification,
    Tooltip,
    Menu,
    Other
};

// The accessibility subrole of a client: standard, dialog, floating or
// unknown. `type` is the first type of the client's list this backend knows.
QString subroleFor(WindowType type, bool transientFor, bool modal);

// Types that are never application windows (wallpaper, docks, menus, ...).
bool isNeverListed(WindowType type);

// What a window says about the application that made it.
struct WindowClassHints {
    QString gtkApplicationId;
    QString instance;   // WM_CLASS, first string
    QString className;  // WM_CLASS, second string
};

// One installed desktop entry, as far as identity needs it.
struct DesktopEntryInfo {
    QString id;  // the file name without ".desktop"
    QString startupWMClass;
    QString name;
    QString path;
};

// The application id of a window: the id of the desktop entry that matches
// it (its GTK application id, an entry's StartupWMClass equal to the class
// or the instance, or an entry named like the instance or the class, in that
// order), otherwise the WM_CLASS class. `entry` receives the matching entry
// when there is one.
QString applicationIdentity(const WindowClassHints& hints, const QList<DesktopEntryInfo>& entries,
                            DesktopEntryInfo* entry = nullptr);

// Every installed desktop entry of the XDG application folders, read once.
const QList<DesktopEntryInfo>& installedDesktopEntries();

}  // namespace ordivo::x11
