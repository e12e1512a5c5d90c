#pragma once

// One xcb connection with the atoms the backend uses and batched reads of
// the properties of client windows. Internal to src/platform/x11/.

#include <xcb/xcb.h>

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/x11/x11_protocol.h"

namespace ordivo::x11 {

// Replies and errors of xcb are malloc'd: freed with free().
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Whether a checked request failed; waits for its answer.
inline bool failed(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return error != nullptr;
}

enum class Atom {
    NetSupported,
    NetSupportingWmCheck,
    NetClientList,
    NetClientListStacking,
    NetActiveWindow,
    NetCurrentDesktop,
    NetNumberOfDesktops,
    NetDesktopNames,
    NetWmDesktop,
    NetWmName,
    Utf8String,
    NetWmPid,
    NetWmState,
    NetWmStateHidden,
    NetWmStateMaximizedVert,
    NetWmStateMaximizedHorz,
    NetWmStateFullscreen,
    NetWmStateAbove,
    NetWmStateSticky,
    NetWmStateSkipTaskbar,
    NetWmStateSkipPager,
    NetWmStateModal,
    NetWmWindowType,
    TypeNormal,
    TypeDialog,
    TypeUtility,
    TypeToolbar,
    TypeDesktop,
    TypeDock,
    TypeSplash,
    TypeNotification,
    TypeTooltip,
    TypeMenu,
    TypeDropdownMenu,
    TypePopupMenu,
    TypeCombo,
    TypeDnd,
    NetFrameExtents,
    GtkFrameExtents,
    NetRequestFrameExtents,
    NetMoveResizeWindow,
    NetRestackWindow,
    NetCloseWindow,
    NetWmAllowedActions,
    ActionMove,
    ActionResize,
    ActionClose,
    NetWmWindowOpacity,
    WmChangeState,
    WmState,
    WmProtocols,
    GtkApplicationId,
    Clipboard,
    Count
};

// What the backend reads of one client in one batch.
struct ClientInfo {
    bool exists = false;
    QRect client;  // root coordinates
    Extents frameExtents;
    Extents gtkExtents;
    bool viewable = false;
    bool overrideRedirect = false;
    QList<xcb_atom_t> states;
    WindowType type = WindowType::None;
    bool transientFor = false;
    std::optional<std::uint32_t> desktop;
    QString title;
    WindowClassHints classHints;
    std::int32_t pid = 0;
    double alpha = 1;
    std::optional<QList<xcb_atom_t>> allowedActions;
    bool fixedSize = false;

    QRect outer() const { return outerFrame(client, frameExtents, gtkExtents); }
    bool has(xcb_atom_t state) const { return states.contains(state); }
};

class Connection {
  public:
    // Opens a connection to the display in $DISPLAY; none with the reason.
    static std::unique_ptr<Connection> open(QString* error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* raw() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(Atom a) const { return atoms_[static_cast<std::size_t>(a)]; }
    bool hasError() const { return xcb_connection_has_error(c_) != 0; }
    bool hasResExtension() const { return res_; }

    // The window whose _NET_SUPPORTING_WM_CHECK points to itself, as the
    // root names it; none without a live EWMH window manager.
    std::optional<xcb_window_t> windowManagerCheck() const;
    // The live manager's own name (_NET_WM_NAME of its check window); empty
    // without one.
    QString windowManagerName() const;

    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type) const;
    QByteArray bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
    // _NET_CLIENT_LIST or _NET_CLIENT_LIST_STACKING of the root.
    QList<xcb_window_t> windowList(Atom which) const;

    // Reads the clients in one round trip.
    QList<ClientInfo> clientInfo(const QList<xcb_window_t>& windows) const;
    // Whether a change of this property of a client changes what
    // `clientInfo` reads of it.
    bool readsProperty(xcb_atom_t property) const;
    // Only the geometry (client rectangle, extents, viewable) and the states.
    QList<ClientInfo> geometry(const QList<xcb_window_t>& windows) const;
    // The pid of the client that made `window`: the X resource extension's
    // answer (true even for sandboxed clients), else _NET_WM_PID.
    std::int32_t pidOf(xcb_window_t window) const;
    // The window that owns a selection; none (0) while nobody does.
    xcb_window_t selectionOwner(Atom selection) const;
    // The top-level ancestor of a client (its window-manager frame, or the
    // client itself on a non-reparenting manager).
    xcb_window_t topLevelOf(xcb_window_t window) const;
    // The same for several windows, one round trip per level of nesting.
    QList<xcb_window_t> topLevelsOf(const QList<xcb_window_t>& windows) const;

    // Batched reads of clients made so far (`clientInfo`, `geometry`).
    mutable std::atomic<std::uint64_t> reads{0};

    // A 32-bit client message to the root as a pager sends it.
    void sendToRoot(xcb_window_t window, Atom type, std::array<std::uint32_t, 5> data);
    WindowType typeOf(const std::vector<std::uint32_t>& types) const;

  private:
    Connection() = default;
    QList<ClientInfo> read(const QList<xcb_window_t>& windows, bool everything) const;

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    std::array<xcb_atom_t, static_cast<std::size_t>(Atom::Count)> atoms_{};
    bool res_ = false;
};

// A 32-bit client message to the root window, as the window manager
// expects requests about a client (EWMH).
void sendClientMessageToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                             xcb_atom_t type, std::array<std::uint32_t, 5> data);

}  // namespace ordivo::x11
