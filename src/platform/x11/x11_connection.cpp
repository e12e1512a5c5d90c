/*
 * Wraps an xcb connection: it looks up the atoms once, then answers questions about windows, the
 * window manager and process ids. The main path is the batched read, which sends the requests for
 * all windows first, keeps their cookies and collects the replies afterwards, so that many windows
 * cost about one round trip. Property replies pass through small helpers that turn an absent,
 * failed or oddly formatted one into an empty value, so a window that disappears midway is an
 * ordinary case. Climbing to top-level windows exists for one window and, level by level, for
 * many.
 */
#include "platform/x11/x11_connection.h"

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>

namespace ordivo::x11 {

namespace {

// A name's position here is the slot its id takes in atoms_, so the order has to be that of the
// Atom enumerators. The assert below compares the counts alone: two names in swapped places would
// still compile and give wrong ids.
constexpr const char* kAtomNames[] = {
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_NUMBER_OF_DESKTOPS",
    "_NET_DESKTOP_NAMES",
    "_NET_WM_DESKTOP",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_MOVERESIZE_WINDOW",
    "_NET_RESTACK_WINDOW",
    "_NET_CLOSE_WINDOW",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_MOVE",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_CLOSE",
    "_NET_WM_WINDOW_OPACITY",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "WM_PROTOCOLS",
    "_GTK_APPLICATION_ID",
    "CLIPBOARD",
};
static_assert(std::size(kAtomNames) == static_cast<std::size_t>(Atom::Count));

// Copies the 32-bit values out, so the result outlives the reply. The length comes in bytes: 12
// bytes make 3 values. A null reply, an absent property (format 0) and one of another format all
// give an empty list.
std::vector<std::uint32_t> words(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

// The same for text, which has format 8; the bytes may contain zeros, as WM_CLASS does.
QByteArray rawBytes(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply));
}

// `longs` counts units of 4 bytes, so the default 64 allows 64 atoms or 256 bytes of text, and
// anything longer is cut off there. A property of a type other than `type` comes back without a
// value and so reads as empty.
xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                              xcb_atom_t type, std::uint32_t longs = 64) {
    return xcb_get_property_unchecked(c, 0, w, property, type, 0, longs);
}

}  // namespace

std::unique_ptr<Connection> Connection::open(QString* error) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        // xcb_connect reports failure through an object that still has to be disconnected, so this
        // path releases it too.
        if (c) xcb_disconnect(c);
        if (error) *error = QStringLiteral("no se pudo abrir la pantalla X11");
        return nullptr;
    }
    std::unique_ptr<Connection> conn(new Connection());
    conn->c_ = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Screens come as a list without random access; the number wanted is the one the display name
    // selects.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    conn->root_ = it.data->root;
    std::array<xcb_intern_atom_cookie_t, std::size(kAtomNames)> cookies{};
    // All names are sent before the first answer is awaited, so the whole table costs about one
    // round trip and not one for each name.
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        cookies[i] =
            xcb_intern_atom(c, 0, std::uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        // The request creates unknown atoms, so a missing answer means an error. The slot then
        // holds XCB_ATOM_NONE.
        conn->atoms_[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    if (res && res->present) {
        Reply<xcb_res_query_version_reply_t> version(
            xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
        // Asking for client ids came with version 1.2 of the extension. Thus 1.1 is refused while
        // 1.2 and 2.0 pass. When refused, process ids come from the _NET_WM_PID property alone.
        conn->res_ = version && (version->server_major > 1 ||
                                 (version->server_major == 1 && version->server_minor >= 2));
    }
    return conn;
}

Connection::~Connection() {
    if (c_) xcb_disconnect(c_);
}

// Gives the check window of a manager that is running now, or nothing. It takes two round trips,
// one to the root and one to the window named there.
std::optional<xcb_window_t> Connection::windowManagerCheck() const {
    const xcb_atom_t check = atom(Atom::NetSupportingWmCheck);
    const std::vector<std::uint32_t> onRoot = cardinals(root_, check, XCB_ATOM_WINDOW);
    if (onRoot.empty() || onRoot[0] == 0) return std::nullopt;
    // A dead manager leaves the root's property behind: the window it names
    // must name itself.
    const std::vector<std::uint32_t> onSelf = cardinals(onRoot[0], check, XCB_ATOM_WINDOW);
    if (onSelf.empty() || onSelf[0] != onRoot[0]) return std::nullopt;
    return onRoot[0];
}

// Empty both when no manager answers and when the manager gives no name, so it cannot tell the two
// apart; windowManagerCheck can.
QString Connection::windowManagerName() const {
    const std::optional<xcb_window_t> check = windowManagerCheck();
    if (!check) return {};
    return QString::fromUtf8(bytes(*check, atom(Atom::NetWmName), atom(Atom::Utf8String)));
}

// Reads up to 4096 values and waits for the answer. Callers must check for an empty list before
// taking the first element: a dead window, an absent property and an empty one look alike here.
std::vector<std::uint32_t> Connection::cardinals(xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type) const {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c_, ask(c_, window, property, type, 4096), nullptr));
    return words(reply.get());
}

// Here the limit of 4096 units means 16384 bytes.
QByteArray Connection::bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c_, ask(c_, window, property, type, 4096), nullptr));
    return rawBytes(reply.get());
}

// Keeps the order in which the root's property lists the windows, which matters for the stacking
// list.
QList<xcb_window_t> Connection::windowList(Atom which) const {
    QList<xcb_window_t> out;
    for (std::uint32_t w : cardinals(root_, atom(which), XCB_ATOM_WINDOW)) out.append(w);
    return out;
}

// A client lists its types by preference, so the first one known here wins: an unknown type
// followed by a dialog gives Dialog. None means that no type was set, Other that there were some
// but none is in the table. The several menu-like types are all reported as Menu.
WindowType Connection::typeOf(const std::vector<std::uint32_t>& types) const {
    static constexpr std::pair<Atom, WindowType> known[] = {
        {Atom::TypeNormal, WindowType::Normal},
        {Atom::TypeDialog, WindowType::Dialog},
        {Atom::TypeUtility, WindowType::Utility},
        {Atom::TypeToolbar, WindowType::Toolbar},
        {Atom::TypeDesktop, WindowType::Desktop},
        {Atom::TypeDock, WindowType::Dock},
        {Atom::TypeSplash, WindowType::Splash},
        {Atom::TypeNotification, WindowType::Notification},
        {Atom::TypeTooltip, WindowType::Tooltip},
        {Atom::TypeMenu, WindowType::Menu},
        {Atom::TypeDropdownMenu, WindowType::Menu},
        {Atom::TypePopupMenu, WindowType::Menu},
        {Atom::TypeCombo, WindowType::Menu},
        {Atom::TypeDnd, WindowType::Menu},
    };
    for (std::uint32_t t : types) {
        for (const auto& [a, type] : known) {
            if (atom(a) == t) return type;
        }
    }
    return types.empty() ? WindowType::None : WindowType::Other;
}

// The short read: place, frame extents, states and mapping. Title, type, process id and the other
// details keep the defaults of ClientInfo, which must not be taken for values read from the
// window.
QList<ClientInfo> Connection::geometry(const QList<xcb_window_t>& windows) const {
    return read(windows, false);
}

QList<ClientInfo> Connection::clientInfo(const QList<xcb_window_t>& windows) const {
    return read(windows, true);
}

namespace {

// The requests under way for one window. A cookie may be collected only if its request was sent:
// the second group only in a full read, and `res` only when the extension is there as well.
struct Cookies {
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t frame, gtk, state;
    // Only for a full read.
    xcb_get_property_cookie_t type, transient, desktop, netName, name, wmClass, pid, opacity,
        actions, hints, gtkId;
    xcb_res_query_client_ids_cookie_t res;
};

// Takes the first entry that carries a process id and has at least one word of data. 0 means
// unknown, which callers take as the sign to try _NET_WM_PID.
std::int32_t resPid(xcb_res_query_client_ids_reply_t* reply) {
    if (!reply) return 0;
    xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply);
    for (; it.rem; xcb_res_client_id_value_next(&it)) {
        const auto& [id, length] = *it.data;
        if ((id.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1) {
            return std::int32_t(*xcb_res_client_id_value_value(it.data));
        }
    }
    return 0;
}

QString text(xcb_get_property_reply_t* reply, bool utf8) {
    const QByteArray raw = rawBytes(reply);
    return utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

// The returned owner frees the reply. Where it is a temporary inside a call, it lives until the
// end of the whole expression, long enough for `words` or `rawBytes` to copy the contents.
Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
}

// Collects the second group of cookies that `read` sent for a full read. Each one sent must be
// collected here, also where its value ends up unused, or its reply would stay queued in the
// connection.
void readDetails(const Connection& conn, Cookies& k, ClientInfo& info) {
    xcb_connection_t* c = conn.raw();
    info.type = conn.typeOf(words(property(c, k.type).get()));
    const std::vector<std::uint32_t> transient = words(property(c, k.transient).get());
    info.transientFor = !transient.empty() && transient[0] != 0;
    const std::vector<std::uint32_t> desktop = words(property(c, k.desktop).get());
    // Without the property the field keeps its default, so a window that has no desktop set is not
    // mistaken for one on desktop 0 by this line.
    if (!desktop.empty()) info.desktop = desktop[0];
    const QString netName = text(property(c, k.netName).get(), true);
    Reply<xcb_get_property_reply_t> name = property(c, k.name);
    // WM_NAME was asked for with any type, so the decoding follows the type that came back:
    // UTF8_STRING as UTF-8, everything else as Latin-1. It serves only when _NET_WM_NAME is empty.
    const bool nameIsUtf8 = name && name->type == conn.atom(Atom::Utf8String);
    info.title = netName.isEmpty() ? text(name.get(), nameIsUtf8) : netName;
    // WM_CLASS holds two strings, each ended by a zero byte. "xterm", zero, "XTerm", zero splits
    // into three parts, the last one empty; the first is the instance and the second the class. An
    // absent property splits into one empty part.
    const QList<QByteArray> classes = rawBytes(property(c, k.wmClass).get()).split('\0');
    if (classes.size() >= 1) info.classHints.instance = QString::fromLatin1(classes[0]);
    if (classes.size() >= 2) info.classHints.className = QString::fromLatin1(classes[1]);
    info.classHints.gtkApplicationId = text(property(c, k.gtkId).get(), true);
    const std::vector<std::uint32_t> pid = words(property(c, k.pid).get());
    const std::vector<std::uint32_t> opacity = words(property(c, k.opacity).get());
    // The property covers the full 32-bit range: 0xFFFFFFFF gives 1.0 and 0x80000000 about 0.5.
    // Without it alpha keeps its default.
    if (!opacity.empty()) info.alpha = double(opacity[0]) / double(0xFFFFFFFFu);
    Reply<xcb_get_property_reply_t> actions = property(c, k.actions);
    // Separates an absent property from an empty one. Absent leaves allowedActions untouched; an
    // empty list is stored as such and says that no action is allowed.
    if (actions && actions->type != XCB_ATOM_NONE) {
        QList<xcb_atom_t> list;
        for (std::uint32_t a : words(actions.get())) list.append(a);
        info.allowedActions = list;
    }
    info.fixedSize = fixedSizeFrom(words(property(c, k.hints).get()));
    if (conn.hasResExtension()) {
        Reply<xcb_res_query_client_ids_reply_t> res(
            xcb_res_query_client_ids_reply(c, k.res, nullptr));
        info.pid = resPid(res.get());
    }
    // The server's own answer goes first, because _NET_WM_PID is written by the client and can be
    // wrong or missing. The property is the fallback when the extension is lacking or gave 0.
    if (info.pid == 0) info.pid = pidFrom(pid);
}

}  // namespace

// Tells whether a change of this property can alter what `read` returns. A property added to the
// requests there has to be added here as well. The first group has ids fixed by the X protocol and
// fits a switch; the others get theirs at run time and must be compared one by one.
bool Connection::readsProperty(xcb_atom_t property) const {
    switch (property) {
        case XCB_ATOM_WM_TRANSIENT_FOR:
        case XCB_ATOM_WM_NAME:
        case XCB_ATOM_WM_CLASS:
        case XCB_ATOM_WM_NORMAL_HINTS:
            return true;
        default:
            break;
    }
    for (Atom a : {Atom::NetFrameExtents, Atom::GtkFrameExtents, Atom::NetWmState,
                   Atom::NetWmWindowType, Atom::NetWmDesktop, Atom::NetWmName, Atom::NetWmPid,
                   Atom::NetWmWindowOpacity, Atom::NetWmAllowedActions, Atom::GtkApplicationId}) {
        if (property == atom(a)) return true;
    }
    return false;
}

// Each property asked for here is one `readsProperty` names.
QList<ClientInfo> Connection::read(const QList<xcb_window_t>& windows, bool everything) const {
    // Counts batches and not windows, so a call for 50 windows adds 1, and so does a call with an
    // empty list.
    ++reads;
    std::vector<Cookies> cookies(std::size_t(windows.size()));
    const xcb_atom_t cardinal = XCB_ATOM_CARDINAL;
    const xcb_atom_t utf8 = atom(Atom::Utf8String);
    // Sends everything before any reply is awaited. Waiting inside this loop would bring back a
    // round trip for each window.
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const xcb_window_t w = windows[i];
        Cookies& k = cookies[std::size_t(i)];
        k.geometry = xcb_get_geometry_unchecked(c_, w);
        k.origin = xcb_translate_coordinates_unchecked(c_, w, root_, 0, 0);
        k.attributes = xcb_get_window_attributes_unchecked(c_, w);
        k.frame = ask(c_, w, atom(Atom::NetFrameExtents), cardinal, 4);
        k.gtk = ask(c_, w, atom(Atom::GtkFrameExtents), cardinal, 4);
        k.state = ask(c_, w, atom(Atom::NetWmState), XCB_ATOM_ATOM);
        if (!everything) continue;
        k.type = ask(c_, w, atom(Atom::NetWmWindowType), XCB_ATOM_ATOM);
        k.transient = ask(c_, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        k.desktop = ask(c_, w, atom(Atom::NetWmDesktop), cardinal, 1);
        k.netName = ask(c_, w, atom(Atom::NetWmName), utf8, 1024);
        k.name = ask(c_, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024);
        k.wmClass = ask(c_, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        k.pid = ask(c_, w, atom(Atom::NetWmPid), cardinal, 1);
        k.opacity = ask(c_, w, atom(Atom::NetWmWindowOpacity), cardinal, 1);
        k.actions = ask(c_, w, atom(Atom::NetWmAllowedActions), XCB_ATOM_ATOM);
        k.hints = ask(c_, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
        k.gtkId = ask(c_, w, atom(Atom::GtkApplicationId), utf8, 256);
        if (res_) {
            xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            k.res = xcb_res_query_client_ids_unchecked(c_, 1, &wanted);
        }
    }
    QList<ClientInfo> out;
    out.reserve(windows.size());
    // Collects in the order of sending and adds one entry for each window, even a vanished one, so
    // out[i] belongs to windows[i]. Callers can match by index and must look at `exists` before
    // using the geometry.
    for (Cookies& k : cookies) {
        ClientInfo info;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, k.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c_, k.origin, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c_, k.attributes, nullptr));
        info.frameExtents = extentsFrom(words(property(c_, k.frame).get()));
        const std::vector<std::uint32_t> gtk = words(property(c_, k.gtk).get());
        for (std::uint32_t a : words(property(c_, k.state).get())) info.states.append(a);
        // All three replies are needed, since the window may go between any two of the requests.
        info.exists = geometry && origin && attributes;
        if (info.exists) {
            // The position comes from the translation to the root, because the geometry reply
            // gives x and y relative to the parent, which is usually the manager's frame. Only the
            // size is taken from the geometry.
            info.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            info.gtkExtents = clientSideExtentsFrom(gtk, info.client.size());
            info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            info.overrideRedirect = attributes->override_redirect;
        }
        if (everything) readDetails(*this, k, info);
        out.append(info);
    }
    return out;
}
// For a single window, with its own round trips: one when the extension knows the process, a
// second when the property has to be asked.
std::int32_t Connection::pidOf(xcb_window_t window) const {
    if (res_) {
        xcb_res_client_id_spec_t wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        Reply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c_, xcb_res_query_client_ids(c_, 1, &wanted), nullptr));
        if (const std::int32_t pid = resPid(reply.get())) return pid;
    }
    return pidFrom(cardinals(window, atom(Atom::NetWmPid), XCB_ATOM_CARDINAL));
}

// XCB_WINDOW_NONE covers both a selection without an owner and a failed request.
xcb_window_t Connection::selectionOwner(Atom selection) const {
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom(selection)), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// Goes from parent to parent until the next one is the root, one round trip a level. A window
// without a frame is its own top-level. If a query fails, or after 8 levels, the window reached so
// far is returned, so the result is not proof of a direct child of the root.
xcb_window_t Connection::topLevelOf(xcb_window_t window) const {
    xcb_window_t current = window;
    for (int depth = 0; depth < 8; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, current), nullptr));
        if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) return current;
        current = tree->parent;
    }
    return current;
}

// Gives the same answers as topLevelOf but asks for a whole level at once. With one unframed
// window and two that have a frame, the first pass sends three queries and the second two: two
// round trips where single climbs would take five.
QList<xcb_window_t> Connection::topLevelsOf(const QList<xcb_window_t>& windows) const {
    QList<xcb_window_t> current = windows;
    QList<qsizetype> climbing;  // the windows whose top-level is not yet found
    for (qsizetype i = 0; i < windows.size(); ++i) climbing.append(i);
    for (int depth = 0; depth < 8 && !climbing.isEmpty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(std::size_t(climbing.size()));
        for (qsizetype i : std::as_const(climbing))
            cookies.push_back(xcb_query_tree(c_, current[i]));
        QList<qsizetype> next;
        for (std::size_t k = 0; k < cookies.size(); ++k) {
            const qsizetype i = climbing[qsizetype(k)];
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, cookies[k], nullptr));
            // This window is done and current[i] already holds its answer. The list carries
            // indexes and not window ids, so the result stays in the caller's order and a window
            // listed twice is resolved in both places.
            if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) continue;
            current[i] = tree->parent;
            next.append(i);
        }
        climbing = next;
    }
    return current;
}

void Connection::sendToRoot(xcb_window_t window, Atom type, std::array<std::uint32_t, 5> data) {
    sendClientMessageToRoot(c_, root_, window, atom(type), data);
}

// Sends a request to the window manager in the form EWMH asks for: a message to the root, with
// `window` naming the window meant. The meaning of the five values depends on `type`. The event
// only enters xcb's output buffer, so it leaves with the next flush or the next wait for a reply.
void sendClientMessageToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                             xcb_atom_t type, std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
    // The substructure masks are what carries the event to the manager, which selects them on the
    // root. xcb copies the event, so a local variable is enough.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

}  // namespace ordivo::x11
