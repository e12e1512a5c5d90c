// The window list, the EWMH desktops, running applications and hit testing.
#include "platform/x11/x11_services.h"

#include <unistd.h>

#include <QUuid>
#include <algorithm>

#include "platform/window_layers.h"
#include "platform/x11/x11_internal.h"

namespace ordivo::x11 {

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFFu;

// Desktop ids are their index + 1; uuids come from the names when the names
// tell the desktops apart (they survive managers that renumber desktops).
QVariantMap desktopMap(int index, const QStringList& names, bool namesUsable) {
    // The namespace must stay as it is: the same key then gives the same uuid in every run.
    // Without usable names the key is the position, "desktop-1" for index 0.
    static const QUuid ns(QStringLiteral("{5d1f5a8e-3c1e-4f55-9d0b-7e3c2a1b6f40}"));
    const QString key = namesUsable ? names[index] : QStringLiteral("desktop-%1").arg(index + 1);
    QVariantMap map;
    map.insert(QStringLiteral("type"), qlonglong(0));
    map.insert(QStringLiteral("ManagedSpaceID"), qlonglong(index + 1));
    map.insert(QStringLiteral("uuid"), QUuid::createUuidV5(ns, key).toString(QUuid::WithoutBraces));
    return map;
}

bool isStandardType(const ClientInfo& info) {
    return info.type == WindowType::Normal || info.type == WindowType::None;
}

}  // namespace

// --- applications -------------------------------------------------------------

ClientFacts factsFrom(const ClientInfo& info, const Connection& connection) {
    ClientFacts facts;
    facts.pid = info.pid;
    facts.classHints = info.classHints;
    // A transient window does not count as standard even when it declares the normal type, so
    // dialogs are kept apart from main windows.
    facts.standard = isStandardType(info) && !info.transientFor;
    facts.skipTaskbar = info.has(connection.atom(Atom::NetWmStateSkipTaskbar));
    return facts;
}

RunningApplication describeApplication(Backend& backend, std::int32_t pid,
                                       const QList<ClientFacts>& facts) {
    RunningApplication app;
    app.pid = pid;
    // The starting point, raised to Regular by a single regular window below. A process without
    // any facts stays an accessory with no name.
    app.activationPolicy = ActivationPolicy::Accessory;
    bool named = false;
    for (const ClientFacts& window : facts) {
        if (window.pid != pid) continue;
        const WindowClassHints& hints = window.classHints;
        // The first window with a class or instance names the application. The loop still goes on,
        // because a later window can make it regular.
        if (!named && !(hints.className.isEmpty() && hints.instance.isEmpty())) {
            DesktopEntryInfo entry;
            app.bundleIdentifier = applicationIdentity(hints, installedDesktopEntries(), &entry);
            app.localizedName = entry.name.isEmpty() ? hints.className : entry.name;
            app.bundleLocation = entry.path;
            named = true;
        }
        if (window.regular()) app.activationPolicy = ActivationPolicy::Regular;
    }
    app.hidden = backend.isHidden(pid);
    const xcb_window_t active = backend.activeWindowSeen();
    // Zero stands for no active window, and then no application is reported as active.
    app.active = active != 0 && backend.pidOf(active) == pid;
    app.terminated = !processExists(pid);
    return app;
}

RunningApplication describeApplication(Backend& backend, std::int32_t pid,
                                       const QList<xcb_window_t>& windows,
                                       const QList<ClientInfo>& infos) {
    QList<ClientFacts> facts;
    // The two lists run in parallel: infos[i] describes windows[i]. Windows that are gone by now
    // add no facts.
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (infos[i].exists) facts.append(factsFrom(infos[i], backend.request()));
    }
    return describeApplication(backend, pid, facts);
}

RunningApplication describeApplication(Backend& backend, std::int32_t pid) {
    return describeApplication(backend, pid, backend.factsOf(pid));
}

bool activateApplication(Backend& backend, std::int32_t pid) {
    // Bottom to top, so that their order among themselves stays.
    QList<xcb_window_t> mine;
    for (xcb_window_t w : backend.stacking()) {
        // The stacking list runs from top to bottom, so prepending turns it round. With A above B
        // above C, the raises go C, B, A and A ends on top again.
        if (backend.pidOf(w) == pid) mine.prepend(w);
    }
    if (mine.isEmpty()) return false;
    for (xcb_window_t w : mine) backend.raise(w);
    // The window this application last had active gets the focus, even if another of its windows
    // is higher. Without such a record it is the last one raised, the topmost.
    const xcb_window_t focus = backend.lastActiveOf(pid).value_or(mine.last());
    backend.noteActive(pid, focus);
    backend.activate(focus);
    return true;
}

QList<RunningApplication> X11Applications::running() const {
    QList<RunningApplication> out{currentProcess()};
    // The client list is the window manager's: one that quit takes it along
    // (or leaves it stale) while the applications go on running.
    if (!b_->windowManagerPresent()) return out + b_->knownApplications();
    const QList<xcb_window_t> windows = b_->clients();
    const QList<ClientInfo> infos = b_->clientInfo(windows);
    // Starting with our own pid keeps our windows from adding a second entry for this process.
    // Clients without a pid are dropped, as nothing could be looked up for them.
    QList<std::int32_t> pids{out.first().pid};
    for (const ClientInfo& info : infos) {
        if (!info.exists || info.pid <= 0 || pids.contains(info.pid)) continue;
        pids.append(info.pid);
        // The full lists are passed, not just this window, since the activation policy depends on
        // all windows of the process.
        out.append(describeApplication(*b_, info.pid, windows, infos));
    }
    return out;
}

std::optional<RunningApplication> X11Applications::byPid(std::int32_t pid) const {
    // Answered before the window facts are asked for, so this process is found even when it has no
    // window.
    if (pid == currentProcess().pid) return currentProcess();
    const QList<ClientFacts> facts = b_->factsOf(pid);
    // Facts alone are not enough: a process that has ended is not returned, even if facts about
    // its windows are still held.
    if (facts.isEmpty() || !processExists(pid)) return std::nullopt;
    return describeApplication(*b_, pid, facts);
}

std::optional<RunningApplication> X11Applications::frontmost() const {
    const xcb_window_t active = b_->activeWindow();
    if (!active) return std::nullopt;
    // Goes through byPid, so an active window whose pid is unknown or has ended gives no
    // application.
    return byPid(b_->pidOf(active));
}

bool X11Applications::activate(std::int32_t pid) {
    return activateApplication(*b_, pid);
}

bool X11Applications::hide(std::int32_t pid) {
    return processExists(pid) && b_->hideApplication(pid);
}

bool X11Applications::unhide(std::int32_t pid) {
    return processExists(pid) && b_->unhideApplication(pid);
}

// --- window list ----------------------------------------------------------------

bool X11WindowServer::available() const {
    // Both conditions are checked on each call and nothing is kept here, so the answer can change
    // while the program runs.
    return !b_->request().hasError() && b_->windowManagerPresent();
}

QString X11WindowServer::managerName() const {
    return b_->managerName();
}

QList<WindowInfo> X11WindowServer::windowList(bool onScreenOnly) const {
    const QList<xcb_window_t> stacking = b_->stacking();
    const QList<ClientInfo> infos = b_->clientInfo(stacking);
    const std::uint32_t current = b_->currentDesktop();
    const QPoint origin = b_->origin();
    Connection& c = b_->request();
    QList<WindowInfo> out;
    for (qsizetype i = 0; i < stacking.size(); ++i) {
        const ClientInfo& info = infos[i];
        if (!info.exists || info.type == WindowType::Desktop) continue;
        // A window that names no desktop counts as being on the current one, as does one shown on
        // all desktops.
        const bool onDesktop =
            !info.desktop || *info.desktop == current || *info.desktop == kAllDesktops;
        WindowInfo w;
        // All four conditions must hold. Windows iconified by this backend are asked about
        // separately, so they count as off screen whatever their state property says.
        w.onScreen = info.viewable && onDesktop && !info.has(c.atom(Atom::NetWmStateHidden)) &&
                     !b_->iconifiedByBackend(stacking[i]);
        if (onScreenOnly && !w.onScreen) continue;
        w.number = stacking[i];
        w.ownerPid = info.pid;
        DesktopEntryInfo entry;
        const QString id = applicationIdentity(info.classHints, installedDesktopEntries(), &entry);
        w.ownerName = entry.name.isEmpty() ? id : entry.name;
        w.bounds = [&] {
            // outer() is in root coordinates, so the origin is taken off: with an origin of (1920,
            // 0), a root x of 2000 is reported as 80. elementAtPosition adds the same origin back.
            const QRect outer = b_->frameOf(stacking[i]).value_or(info.outer().translated(-origin));
            return Rect(outer.x(), outer.y(), outer.width(), outer.height());
        }();
        // Docks are tested first, so a dock that is also kept above others still gets the panel
        // layer. Windows matching neither branch keep the default layer of WindowInfo.
        if (info.type == WindowType::Dock) {
            w.layer = WindowLayers::desktopPanel;
        } else if (info.has(c.atom(Atom::NetWmStateAbove)) || info.type == WindowType::Utility ||
                   info.type == WindowType::Toolbar) {
            w.layer = 3;
        }
        w.name = info.title;
        w.alpha = info.alpha;
        out.append(w);
    }
    return out;
}

// --- desktops ---------------------------------------------------------------------

bool X11Desktops::has(Function function) const {
    // Placing windows on desktops needs only the per-window property. The other functions need
    // both the number of desktops and the current one.
    if (function == Function::SpacesForWindows) return b_->supports(Atom::NetWmDesktop);
    return b_->supports(Atom::NetNumberOfDesktops) && b_->supports(Atom::NetCurrentDesktop);
}

QVariant X11Desktops::copyManagedDisplaySpaces(std::int32_t) const {
    if (!has(Function::ManagedDisplaySpaces)) return {};
    Connection& c = b_->request();
    std::vector<std::uint32_t> count;
    QByteArray rawNames;
    {
        std::lock_guard lock(b_->mutex());
        count = c.cardinals(c.root(), c.atom(Atom::NetNumberOfDesktops), XCB_ATOM_CARDINAL);
        rawNames = c.bytes(c.root(), c.atom(Atom::NetDesktopNames), c.atom(Atom::Utf8String));
    }
    const int n = count.empty() ? 0 : int(count[0]);
    if (n <= 0) return {};
    QStringList names;
    // The names are separated by NUL, and a closing NUL adds an empty string at the end: "A", "B"
    // and a terminator split into three. More names than desktops is therefore fine, and only the
    // first n are looked at.
    for (const QByteArray& name : rawNames.split('\0')) names.append(QString::fromUtf8(name));
    bool usable = names.size() >= n;
    for (int i = 0; usable && i < n; ++i) {
        // indexOf returns the first position, so a repeated name fails: in Work, Web, Work the
        // third is found at 0. One empty or repeated name puts every desktop on position keys, so
        // the two kinds are never mixed.
        usable = !names[i].isEmpty() && names.indexOf(names[i]) == i;
    }
    QVariantList spaces;
    for (int i = 0; i < n; ++i) spaces.append(desktopMap(i, names, usable));
    // The count and the current desktop are read at different moments. If the count was 3 and the
    // current index is already 3, this picks index 2 instead of reading past the list.
    const int current = std::min(int(b_->currentDesktop()), n - 1);
    QVariantMap display;
    // The desktops are reported under a single display, as EWMH desktops span the whole root
    // window.
    display.insert(QStringLiteral("Display Identifier"), QStringLiteral("Main"));
    display.insert(QStringLiteral("Spaces"), spaces);
    display.insert(QStringLiteral("Current Space"), spaces[current]);
    return QVariantList{display};
}

QVariant X11Desktops::copySpacesForWindows(std::int32_t, int,
                                           const QList<std::uint32_t>& windows) const {
    if (!has(Function::SpacesForWindows)) return {};
    QList<xcb_window_t> ids(windows.begin(), windows.end());
    const QList<ClientInfo> infos = b_->clientInfo(ids);
    const std::uint32_t current = b_->currentDesktop();
    Connection& c = b_->request();
    std::vector<std::uint32_t> count;
    {
        std::lock_guard lock(b_->mutex());
        count = c.cardinals(c.root(), c.atom(Atom::NetNumberOfDesktops), XCB_ATOM_CARDINAL);
    }
    // Without a count one desktop is assumed; a window on all desktops still gets the current id.
    const qlonglong n = count.empty() ? 1 : qlonglong(count[0]);
    QVariantList out;
    for (const ClientInfo& info : infos) {
        if (!info.exists || !info.desktop) continue;
        if (*info.desktop != kAllDesktops) {
            // Ids are the index plus one, matching ManagedSpaceID in desktopMap. The result is one
            // merged list for all the windows, not a list per window: windows on desktops 2, 0 and
            // 2 give 3, 1.
            if (!out.contains(qlonglong(*info.desktop) + 1))
                out.append(qlonglong(*info.desktop) + 1);
            continue;
        }
        // On every desktop: the current one first.
        QVariantList all{qlonglong(current) + 1};
        // With current index 1 and three desktops the order becomes 2, 1, 3.
        for (qlonglong id = 1; id <= n; ++id) {
            if (id != qlonglong(current) + 1) all.append(id);
        }
        for (const QVariant& id : all) {
            if (!out.contains(id)) out.append(id);
        }
    }
    return out;
}

std::optional<QString> X11Desktops::mainDisplayUUID() const {
    return b_->mainDisplayUUID();
}

// --- hit testing -------------------------------------------------------------------

AXResult<AXElement> X11Accessibility::elementAtPosition(const AXElement& root, Point point) const {
    const QPoint origin = b_->origin();
    // Floor rounds down on both sides of zero: -0.5 becomes -1, where a plain cast would give 0
    // and hit the neighbouring pixel.
    const QPoint p(int(std::floor(point.x)) + origin.x(), int(std::floor(point.y)) + origin.y());
    if (root.kind() == AXElement::Kind::Application) {
        // The elements inside the window where the application shows them on
        // the accessibility bus; otherwise the window itself.
        QString why;
        if (const auto inner = inner_->elementAt(root.ownerPid(), p, &why)) {
            {
                std::lock_guard lock(notesMutex_);
                notes_.remove(root.ownerPid());
            }
            // The two lowest bits of an element id tell its source: 0 for an element from the
            // accessibility bus, 2 for a client's own area, 3 for a top-level window with no
            // listed client. The shift makes room for them.
            return AXResult<AXElement>::ok(
                AXElement(AXElement::Kind::Other, root.ownerPid(), *inner << 2));
        }
        {
            std::lock_guard lock(notesMutex_);
            // The reason for falling back is kept per process until a later lookup on the bus
            // succeeds and removes it.
            notes_.insert(root.ownerPid(), why);
        }
        const QList<xcb_window_t> stacking = b_->stacking();
        const QList<ClientInfo> infos = b_->clientInfo(stacking);
        // From top to bottom, so the first hit is this application's topmost window there. Windows
        // of other applications covering the point are not considered.
        for (qsizetype i = 0; i < stacking.size(); ++i) {
            if (infos[i].exists && infos[i].pid == root.ownerPid() && infos[i].viewable &&
                infos[i].outer().contains(p)) {
                return AXResult<AXElement>::ok(b_->windowElement(stacking[i], root.ownerPid()));
            }
        }
        return AXResult<AXElement>::error(AXError::noValue);
    }
    if (root.kind() != AXElement::Kind::SystemWide) {
        return AXResult<AXElement>::error(AXError::illegalArgument);
    }
    // The top-level windows bottom to top: the last one under the point wins.
    xcb_window_t top = 0;
    {
        // Held for the tree and the geometry together, and released before the client lookups
        // below.
        std::lock_guard lock(b_->mutex());
        xcb_connection_t* c = b_->request().raw();
        // xcb allocates replies with malloc, so they are released with free. The children pointer
        // points into the reply, which must outlive the copy made below.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, b_->request().root()), nullptr), &std::free);
        if (!tree) return AXResult<AXElement>::error(AXError::cannotComplete);
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const QList<xcb_window_t> all(children,
                                      children + xcb_query_tree_children_length(tree.get()));
        const QList<ClientInfo> geometry = b_->request().geometry(all);
        // The root's children include window manager frames and windows no manager lists, such as
        // menus, so these can cover a client here.
        for (qsizetype i = all.size() - 1; i >= 0 && !top; --i) {
            if (geometry[i].exists && geometry[i].viewable && geometry[i].client.contains(p)) {
                top = all[i];
            }
        }
    }
    if (!top) return AXResult<AXElement>::error(AXError::noValue);
    for (xcb_window_t client : b_->clients()) {
        // A window manager usually puts the client inside a frame, and then `top` is the frame and
        // the client is found through its top-level window. Without a frame the two are the same.
        if (client != top && b_->request().topLevelOf(client) != top) continue;
        const std::int32_t pid = b_->pidOf(client);
        const AXElement window = b_->windowElement(client, pid);
        // Both heights are in root coordinates: with the client at y 130, a point at 110 gives the
        // window and one at 140 its inner area. A client that vanished meanwhile also gives the
        // window.
        const std::optional<ClientInfo> info = b_->clientInfo(client);
        // Above the client's own area is the title bar: the window itself.
        if (!info || p.y() < info->client.y()) return AXResult<AXElement>::ok(window);
        return AXResult<AXElement>::ok(
            AXElement(AXElement::Kind::Other, pid, (window.id() << 2) | 2));
    }
    // No listed client belongs to this top-level window, so its own pid is used and the id is
    // built from the X window itself: window 5 gives (5 << 2) | 3 = 23.
    const std::int32_t pid = b_->pidOf(top);
    return AXResult<AXElement>::ok(
        AXElement(AXElement::Kind::Other, pid, (std::uint64_t(top) << 2) | 3));
}

}  // namespace ordivo::x11
