/*
 * Opens a short-lived X connection, checks that a window manager is running, and copies its name
 * and any published configuration path into a value that outlives the connection.
 */
#include "platform/x11/x11_window_manager.h"

#include <cstring>

#include "platform/x11/x11_connection.h"

namespace ordivo::x11 {

std::optional<WindowManagerIdentity> readWindowManagerIdentity() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return std::nullopt;
    const std::unique_ptr<Connection> c = Connection::open(nullptr);
    if (!c) return std::nullopt;
    if (!c->windowManagerCheck()) return std::nullopt;
    const xcb_atom_t utf8 = c->atom(Atom::Utf8String);
    WindowManagerIdentity identity;
    identity.name = c->windowManagerName();
    // Openbox names the configuration it loaded (--config-file included).
    static const char kConfigFile[] = "_OB_CONFIG_FILE";
    // The argument 1 means only-if-exists: when nobody has interned the name, the server answers
    // with no atom and configFile keeps its default.
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c->raw(), xcb_intern_atom(c->raw(), 1, std::strlen(kConfigFile), kConfigFile), nullptr));
    if (atom && atom->atom != XCB_ATOM_NONE) {
        identity.configFile = QString::fromUtf8(c->bytes(c->root(), atom->atom, utf8));
    }
    return identity;
}

}  // namespace ordivo::x11
