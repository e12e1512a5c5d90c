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
#include <span>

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

// Clients write the properties below on their own windows, any 32-bit
// value they like. Their readers keep every length to what an X screen can
// hold (coordinates and sizes are 16-bit on the wire), so that the frame
// arithmetic on them stays far inside int.
inline constexpr int kLargestScreenLength = 32767;
// The kernel never hands out a larger process id (PID_MAX_LIMIT).
inline constexpr std::int32_t kLargestPid = 1 << 22;

// _NET_FRAME_EXTENTS as stored, each side kept to [0, kLargestScreenLength];
// zeros when there are fewer than four words.
Extents extentsFrom(std::span<const std::uint32_t> words);
// _GTK_FRAME_EXTENTS of a client window of `window` size, kept like the
// above; zeros when the invisible margins would leave nothing of the window.
Extents clientSideExtentsFrom(std::span<const std::uint32_t> words, QSize window);
// _NET_WM_PID; 0 (unknown) when absent or no process id at all.
std::int32_t pidFrom(std::span<const std::uint32_t> words);
// WM_NORMAL_HINTS: whether the client asks for one size only (its minimum
// and maximum, both present, are equal once kept to a screen's lengths).
bool fixedSizeFrom(std::span<const std::uint32_t> hints);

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
