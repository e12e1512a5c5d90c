// Window properties of our own panels that the window manager and the
// compositing manager read: the dock type and strut of the status panel, the
// blur behind glass, and the shape of the manager's frames.
//
// Written on Qt's own connection, so they reach the server in order with
// Qt's requests for the same window (a type written before the first show is
// there when Qt maps it).
#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace ordivo {

namespace {

xcb_connection_t* qtConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Atoms are interned once per connection: each intern is a round trip.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    static xcb_connection_t* internedOn = nullptr;
    static QHash<QByteArray, xcb_atom_t> interned;
    if (internedOn != c) {
        interned.clear();
        internedOn = c;
    }
    const QByteArray key(name);
    if (const auto it = interned.constFind(key); it != interned.constEnd()) return *it;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (a != XCB_ATOM_NONE) interned.insert(key, a);
    return a;
}

void setCardinals(xcb_connection_t* c, xcb_window_t window, const char* property,
                  const QList<std::uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, property), XCB_ATOM_CARDINAL, 32,
                        std::uint32_t(values.size()), values.constData());
}

}  // namespace

void reserveTopEdgeForPanel(quintptr nativeWindowId, int bottom, int left, int right) {
    xcb_connection_t* c = qtConnection();
    if (!c || !nativeWindowId) return;
    const auto window = xcb_window_t(nativeWindowId);
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    const auto height = std::uint32_t(std::max(0, bottom));
    // left, right, top, bottom, then the start and end of each edge's band.
    setCardinals(c, window, "_NET_WM_STRUT_PARTIAL",
                 {0, 0, height, 0, 0, 0, 0, 0, std::uint32_t(std::max(0, left)),
                  std::uint32_t(std::max(0, right)), 0, 0});
    // The older form, for managers that read only it.
    setCardinals(c, window, "_NET_WM_STRUT", {0, 0, height, 0});
    xcb_flush(c);
}

void requestBlurBehindPanel(quintptr nativeWindowId) {
    xcb_connection_t* c = qtConnection();
    if (!c || !nativeWindowId) return;
    // No rectangles: the whole window. Compositors that do not blur ignore it.
    setCardinals(c, xcb_window_t(nativeWindowId), "_KDE_NET_WM_BLUR_BEHIND_REGION", {});
    xcb_flush(c);
}

bool desktopBlursBehindPanels() {
    xcb_connection_t* c = qtConnection();
    if (!c) return false;
    // A compositor with a blur-behind effect announces it by keeping a
    // property of that name on the root window. Others (picom with its blur
    // option among them) may still blur but do not say so.
    const xcb_atom_t blur = atom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    xcb_list_properties_reply_t* reply =
        xcb_list_properties_reply(c, xcb_list_properties(c, rootOf(c)), nullptr);
    bool announced = false;
    if (reply) {
        const xcb_atom_t* atoms = xcb_list_properties_atoms(reply);
        announced = std::find(atoms, atoms + xcb_list_properties_atoms_length(reply), blur) !=
                    atoms + xcb_list_properties_atoms_length(reply);
    }
    std::free(reply);
    return announced;
}

std::optional<double> windowFrameCornerRadius() {
    if (!qtConnection()) return std::nullopt;
    // The stacking managers we run beside draw square frames in their stock
    // themes, and EWMH has no property that would tell a rounded one.
    return 0.0;
}

}  // namespace ordivo
