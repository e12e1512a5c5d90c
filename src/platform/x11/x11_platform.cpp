#include "platform/x11/x11_platform.h"

#include <xcb/shape.h>
#include <xcb/xfixes.h>
#include <QGuiApplication>

#include <QSocketNotifier>
#include <algorithm>

#include "platform/platform.h"
#include "platform/x11/x11_desktop_switching.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_services.h"

namespace ordivo::x11 {

namespace {

// Why the X11 services cannot work in this process; empty when they can.
QString unusableReason() {
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")) {
        return QStringLiteral(
            "sesión Wayland: no hay servicio de ventanas, las ventanas no se colocan");
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return QStringLiteral("sin aplicación gráfica: no hay servicio de ventanas");
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return QStringLiteral("la interfaz no corre sobre X11 (%1): no hay servicio de ventanas")
            .arg(QGuiApplication::platformName());
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return QStringLiteral("sin pantalla X11 (DISPLAY vacío): no hay servicio de ventanas");
    }
    return {};
}

std::uint32_t currentDesktopOf(const Connection& conn) {
    const std::vector<std::uint32_t> current =
        conn.cardinals(conn.root(), conn.atom(Atom::NetCurrentDesktop), XCB_ATOM_CARDINAL);
    return current.empty() ? 0 : current[0];
}

}  // namespace

std::optional<Services> makeServices(MainLoop& loop, NotificationCenter& workspace, bool fence,
                                     const QString& hiddenRecord, QString* reason) {
    QString why = unusableReason();
    std::shared_ptr<Backend> backend;
    if (why.isEmpty()) backend = Backend::create(loop, workspace, fence, hiddenRecord, &why);
    if (!backend) {
        if (reason) *reason = why;
        return std::nullopt;
    }
    Services services;
    services.ax = std::make_unique<X11Accessibility>(backend);
    services.windowServer = std::make_unique<X11WindowServer>(backend);
    services.desktops = std::make_unique<X11Desktops>(backend);
    services.apps = std::make_unique<X11Applications>(backend, loop);
    if (std::shared_ptr<InputHub> hub = InputHub::create(backend)) {
        services.hotKeys = std::make_unique<X11HotKeys>(hub, loop);
        services.input = std::make_unique<X11Input>(hub);
        services.desktopSwitching = std::make_unique<X11DesktopSwitching>(hub);
    }
    services.backend = backend;
    return services;
}

void giveBackHiddenWindows(const std::shared_ptr<void>& backend) {
    if (backend) std::static_pointer_cast<Backend>(backend)->giveBackHidden();
}

std::function<std::optional<std::int32_t>()> clipboardOwner(const std::shared_ptr<void>& backend) {
    if (!backend) return {};
    return [b = std::static_pointer_cast<Backend>(backend)]() -> std::optional<std::int32_t> {
        std::lock_guard lock(b->mutex());
        const xcb_window_t owner = b->request().selectionOwner(Atom::Clipboard);
        if (owner == XCB_WINDOW_NONE) return std::nullopt;
        const std::int32_t pid = b->request().pidOf(owner);
        if (pid <= 0) return std::nullopt;
        return pid;
    };
}

namespace {

// Keeps our own panels' hints: window managers drop _NET_WM_STATE and
// _NET_WM_DESKTOP when a window is withdrawn (hidden), and Qt writes only the
// states it knows when it shows the window again. Watching the two
// properties and the map puts back what is missing: the states before the
// next map, the desktop once the window is mapped.
class PanelHints {
  public:
    static PanelHints& instance() {
        // Never destroyed: panels may outlive the application object at exit.
        static PanelHints* hints = new PanelHints();
        return *hints;
    }

    void set(xcb_window_t window, const PanelWindowHints& hints) {
        if (!conn_ || conn_->hasError()) return;
        if (!windows_.contains(window)) {
            const std::uint32_t mask =
                XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(conn_->raw(), window, XCB_CW_EVENT_MASK, &mask);
        }
        const bool wasClickThrough = windows_.value(window).clickThrough;
        windows_.insert(window, hints);
        apply(window, hints, true);
        if (hints.clickThrough != wasClickThrough || hints.clickThrough) {
            shapeInput(window, !hints.clickThrough);
        }
    }

    // Lets only `area` of the window take the pointer (a null area: all of
    // it), and the frames the manager put around it the same part of
    // themselves, or they would catch what the window lets through. Shaped
    // again once the window is mapped: only then are its frames there.
    void setInputArea(xcb_window_t window, const QRect& area) {
        if (!conn_ || conn_->hasError()) return;
        if (area.isNull()) {
            areas_.remove(window);
        } else {
            areas_.insert(window, area);
        }
        shapeArea(window, area);
    }

    // Raises the window, then every shown panel of a higher level over it,
    // lowest level first. Qt raises on a connection of its own, which the
    // manager may serve before or after this one: the order among our
    // panels is only kept when all of it is asked for here.
    void raise(xcb_window_t window) {
        if (!conn_ || conn_->hasError()) return;
        restackOnTop(window);
        const int level = windows_.value(window).level;
        std::vector<xcb_window_t> higher;
        for (xcb_window_t w : std::as_const(mapped_)) {
            if (windows_.value(w).level > level) higher.push_back(w);
        }
        std::stable_sort(higher.begin(), higher.end(), [this](xcb_window_t a, xcb_window_t b) {
            return windows_.value(a).level < windows_.value(b).level;
        });
        for (xcb_window_t w : higher) restackOnTop(w);
        xcb_flush(conn_->raw());
    }

    // Gives the window the keyboard once it is mapped, asking as a pager
    // would: managers refuse an application's own request while another
    // application has the focus. The window that had it is kept.
    void focus(xcb_window_t window) {
        if (!conn_ || conn_->hasError()) return;
        const std::vector<std::uint32_t> active =
            conn_->cardinals(conn_->root(), conn_->atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW);
        if (!active.empty() && active[0] != XCB_NONE && !windows_.contains(active[0])) {
            previousFocus_.insert(window, active[0]);
        }
        if (mapped_.contains(window)) {
            activate(window);
        } else {
            pendingFocus_.insert(window);
        }
    }

    // Hands the keyboard back to the window that had it before `focus`.
    void returnFocus(xcb_window_t window) {
        if (!conn_ || conn_->hasError()) return;
        pendingFocus_.remove(window);
        const xcb_window_t previous = previousFocus_.take(window);
        if (!previous) return;
        const std::vector<std::uint32_t> active =
            conn_->cardinals(conn_->root(), conn_->atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW);
        // Someone else chose a window meanwhile: that choice stands.
        if (!active.empty() && active[0] != window && active[0] != XCB_NONE) return;
        activate(previous, false);
    }

  private:
    void activate(xcb_window_t window, bool ours = true) {
        // Qt's own requests (the input hint that lets the window take the
        // keyboard) must reach the manager first: one round trip on Qt's
        // connection makes sure the server has them.
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* qt = x11->connection();
            std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        }
        constexpr std::uint32_t fromPager = 2;
        conn_->sendToRoot(window, Atom::NetActiveWindow, {fromPager, XCB_CURRENT_TIME, 0, 0, 0});
        // Some managers (fluxbox) never hand the keyboard to a window that
        // asked for none when it was mapped: our own panel takes it itself.
        if (ours) {
            xcb_set_input_focus(conn_->raw(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        }
        xcb_flush(conn_->raw());
    }

    void restackOnTop(xcb_window_t window) {
        constexpr std::uint32_t fromPager = 2;
        conn_->sendToRoot(window, Atom::NetRestackWindow,
                          {fromPager, 0, XCB_STACK_MODE_ABOVE, 0, 0});
    }

    PanelHints() : conn_(Connection::open(nullptr)) {
        if (!conn_) return;
        // XFixes answers a connection only after it has said which version it speaks.
        std::free(xcb_xfixes_query_version_reply(
            conn_->raw(), xcb_xfixes_query_version(conn_->raw(), 5, 0), nullptr));
        if (const xcb_query_extension_reply_t* shape =
                xcb_get_extension_data(conn_->raw(), &xcb_shape_id);
            shape && shape->present) {
            shapeNotify_ = std::uint8_t(shape->first_event + XCB_SHAPE_NOTIFY);
        }
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn_->raw()),
                                                      QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    }

    void drain() {
        QSet<xcb_window_t> touched;
        QSet<xcb_window_t> mapped;
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn_->raw())) {
            const std::uint8_t type = e->response_type & 0x7F;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (p->atom == conn_->atom(Atom::NetWmState) ||
                    p->atom == conn_->atom(Atom::NetWmDesktop)) {
                    touched.insert(p->window);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                // Mapped: now the manager can be asked for what it may
                // have left out at the map (every desktop, for one).
                const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                touched.insert(w);
                mapped.insert(w);
                mapped_.insert(w);
            } else if (type == XCB_UNMAP_NOTIFY) {
                mapped_.remove(reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window);
            } else if (shapeNotify_ && type == shapeNotify_) {
                frameReshaped(reinterpret_cast<xcb_shape_notify_event_t*>(e));
            } else if (type == XCB_DESTROY_NOTIFY) {
                const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
                frames_.remove(w);
                windows_.remove(w);
                areas_.remove(w);
                mapped_.remove(w);
                pendingFocus_.remove(w);
                previousFocus_.remove(w);
            }
            std::free(e);
        }
        for (xcb_window_t w : touched) {
            if (windows_.contains(w)) apply(w, windows_.value(w), false);
        }
        for (xcb_window_t w : mapped) {
            if (!windows_.contains(w)) continue;
            if (windows_.value(w).clickThrough) shapeInput(w, false);
            if (areas_.contains(w)) shapeArea(w, areas_.value(w));
            keepAskedPlace(w);
            // Only now does the manager stack the window: a raise asked for
            // before the map may have been dropped, and the manager puts
            // what it maps on top, maybe over a panel of a higher level.
            raise(w);
            if (pendingFocus_.remove(w)) activate(w);
        }
    }

    // Some managers (fluxbox) place a window that is transient for its
    // application's group by their own rule, whatever position it asked for:
    // once mapped, the window is moved back to where its size hints say it
    // asked to stand. Managers that honour the position see no request.
    void keepAskedPlace(xcb_window_t window) {
        xcb_connection_t* c = conn_->raw();
        const std::vector<std::uint32_t> hints =
            conn_->cardinals(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
        constexpr std::uint32_t userPosition = 1, programPosition = 4;
        if (hints.size() < 3 || !(hints[0] & (userPosition | programPosition))) return;
        const auto askedX = std::int32_t(hints[1]), askedY = std::int32_t(hints[2]);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, window, conn_->root(), 0, 0), nullptr),
            &std::free);
        if (!at || (at->dst_x == askedX && at->dst_y == askedY)) return;
        const std::uint32_t place[] = {std::uint32_t(askedX), std::uint32_t(askedY)};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_flush(c);
    }

    // Empties the window's input shape (or gives its manager's frames their
    // whole one back). Some managers (openbox) read a client's input shape
    // only when it changes, never when they take the window in; others
    // (fluxbox, icewm) never give it to their frame. A frame with a whole
    // input shape catches every click that the window itself lets through,
    // so the shape is set again once the window is mapped, and the frames
    // around it, which our borderless panels fill, get it too.
    void shapeInput(xcb_window_t window, bool whole) {
        xcb_connection_t* c = conn_->raw();
        xcb_xfixes_region_t region = XCB_NONE;  // the default, whole shape
        if (!whole) {
            region = xcb_generate_id(c);
            xcb_xfixes_create_region(c, region, 0, nullptr);
        }
        // The window itself only when emptied: Qt gives it back its shape.
        if (!whole) xcb_xfixes_set_window_shape_region(c, window, XCB_SHAPE_SK_INPUT, 0, 0, region);
        for (xcb_window_t w = parentOf(window); w && w != conn_->root(); w = parentOf(w)) {
            xcb_xfixes_set_window_shape_region(c, w, XCB_SHAPE_SK_INPUT, 0, 0, region);
            // A manager may shape its frame again after we did (xfwm4
            // follows the client's own shape change a moment later): the
            // frame is watched, and emptied again whenever that happens.
            if (shapeNotify_) xcb_shape_select_input(c, w, whole ? 0 : 1);
            if (whole) {
                frames_.remove(w);
            } else {
                frames_.insert(w, window);
            }
        }
        if (region != XCB_NONE) xcb_xfixes_destroy_region(c, region);
        xcb_flush(c);
    }

    void shapeArea(xcb_window_t window, const QRect& area) {
        xcb_connection_t* c = conn_->raw();
        for (xcb_window_t w = window; w && w != conn_->root(); w = parentOf(w)) {
            xcb_xfixes_region_t region = XCB_NONE;  // the default, whole shape
            if (!area.isNull()) {
                // Each window in its own coordinates: a frame holds the panel
                // at some place inside it.
                std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
                    xcb_translate_coordinates_reply(
                        c, xcb_translate_coordinates(c, window, w, 0, 0), nullptr),
                    &std::free);
                if (!at) break;
                const xcb_rectangle_t rect{
                    std::int16_t(area.x() + at->dst_x), std::int16_t(area.y() + at->dst_y),
                    std::uint16_t(area.width()), std::uint16_t(area.height())};
                region = xcb_generate_id(c);
                xcb_xfixes_create_region(c, region, 1, &rect);
            }
            xcb_xfixes_set_window_shape_region(c, w, XCB_SHAPE_SK_INPUT, 0, 0, region);
            if (region != XCB_NONE) xcb_xfixes_destroy_region(c, region);
        }
        xcb_flush(c);
    }

    // A watched frame of a click-through panel took an input shape again.
    void frameReshaped(const xcb_shape_notify_event_t* e) {
        if (e->shape_kind != XCB_SHAPE_SK_INPUT || !frames_.contains(e->affected_window)) return;
        const xcb_window_t panel = frames_.value(e->affected_window);
        if (!windows_.value(panel).clickThrough) return;
        // Our own emptying comes back with no extent: nothing to do then.
        if (e->extents_width == 0 || e->extents_height == 0) return;
        xcb_connection_t* c = conn_->raw();
        const xcb_xfixes_region_t region = xcb_generate_id(c);
        xcb_xfixes_create_region(c, region, 0, nullptr);
        xcb_xfixes_set_window_shape_region(c, e->affected_window, XCB_SHAPE_SK_INPUT, 0, 0, region);
        xcb_xfixes_destroy_region(c, region);
        xcb_flush(c);
    }

    xcb_window_t parentOf(xcb_window_t window) const {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(conn_->raw(), xcb_query_tree(conn_->raw(), window), nullptr),
            &std::free);
        return tree ? tree->parent : XCB_NONE;
    }

    using States = std::vector<std::pair<Atom, bool>>;

    // `always`: write even when nothing seems missing (the hints changed).
    void apply(xcb_window_t window, const PanelWindowHints& hints, bool always) {
        xcb_connection_t* c = conn_->raw();
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
            &std::free);
        if (!attributes) return;
        const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        States states = {
            {Atom::NetWmStateAbove, hints.above},
            {Atom::NetWmStateSkipTaskbar, hints.skipTaskbar},
            {Atom::NetWmStateSkipPager, hints.skipTaskbar},
        };
        // Before the map, every desktop is asked for with the sticky state
        // alone: a _NET_WM_DESKTOP of 0xFFFFFFFF there makes some managers
        // (xfwm4) keep the window unmapped for good. Once mapped, the manager
        // is asked for that desktop, which all of them honour; the state is
        // not checked then, as not every manager keeps it.
        if (!mapped) states.push_back({Atom::NetWmStateSticky, hints.allDesktops});
        const std::vector<std::uint32_t> current =
            conn_->cardinals(window, conn_->atom(Atom::NetWmState), XCB_ATOM_ATOM);
        const std::vector<std::uint32_t> desktopNow =
            conn_->cardinals(window, conn_->atom(Atom::NetWmDesktop), XCB_ATOM_CARDINAL);
        const bool statesRight = std::all_of(states.begin(), states.end(), [&](const auto& s) {
            return has(current, s.first) == s.second;
        });
        if (!mapped) {
            if (always || !statesRight) writeStates(window, current, states);
        } else {
            const bool desktopRight =
                !hints.allDesktops || (!desktopNow.empty() && desktopNow[0] == 0xFFFFFFFFu);
            if (!always && statesRight && desktopRight) return;
            const std::uint32_t desktop =
                hints.allDesktops ? 0xFFFFFFFFu : currentDesktopOf(*conn_);
            askManager(window, current, states, always,
                       always || !desktopRight ? &desktop : nullptr);
        }
        xcb_flush(conn_->raw());
    }

    bool has(const std::vector<std::uint32_t>& current, Atom atom) const {
        return std::find(current.begin(), current.end(), conn_->atom(atom)) != current.end();
    }

    // Before the manager sees the window: the states it reads at map.
    void writeStates(xcb_window_t window, const std::vector<std::uint32_t>& current,
                     const States& states) {
        QList<std::uint32_t> list;
        for (std::uint32_t a : current) {
            if (std::none_of(states.begin(), states.end(),
                             [&](const auto& s) { return conn_->atom(s.first) == a; })) {
                list.append(a);
            }
        }
        for (const auto& [atom, on] : states) {
            if (on) list.append(conn_->atom(atom));
        }
        xcb_change_property(conn_->raw(), XCB_PROP_MODE_REPLACE, window,
                            conn_->atom(Atom::NetWmState), XCB_ATOM_ATOM, 32,
                            std::uint32_t(list.size()), list.constData());
    }

    // A managed window changes its state by asking the manager.
    void askManager(xcb_window_t window, const std::vector<std::uint32_t>& current,
                    const States& states, bool always, const std::uint32_t* desktop) {
        constexpr std::uint32_t fromApplication = 1;
        for (const auto& [atom, on] : states) {
            if (has(current, atom) == on && !always) continue;
            conn_->sendToRoot(window, Atom::NetWmState,
                              {on ? 1u : 0u, conn_->atom(atom), 0, fromApplication, 0});
        }
        if (desktop) {
            conn_->sendToRoot(window, Atom::NetWmDesktop, {*desktop, fromApplication, 0, 0, 0});
        }
    }

    std::unique_ptr<Connection> conn_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<xcb_window_t, PanelWindowHints> windows_;
    // The parts of panels that take the pointer, where not the whole window.
    QHash<xcb_window_t, QRect> areas_;
    QSet<xcb_window_t> mapped_;
    // Frames of click-through panels, each to its panel.
    QHash<xcb_window_t, xcb_window_t> frames_;
    // The SHAPE extension's notice, 0 without the extension.
    std::uint8_t shapeNotify_ = 0;
    QSet<xcb_window_t> pendingFocus_;
    QHash<xcb_window_t, xcb_window_t> previousFocus_;
};

}  // namespace

void setPanelHints(xcb_window_t window, const PanelWindowHints& hints) {
    PanelHints::instance().set(window, hints);
}

void raisePanel(xcb_window_t window) {
    PanelHints::instance().raise(window);
}

void focusPanel(xcb_window_t window) {
    PanelHints::instance().focus(window);
}

void returnPanelFocus(xcb_window_t window) {
    PanelHints::instance().returnFocus(window);
}

}  // namespace ordivo::x11

namespace ordivo {

void applyPanelWindowHints(quintptr nativeWindowId, const PanelWindowHints& hints) {
    if (!nativeWindowId || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    x11::setPanelHints(xcb_window_t(nativeWindowId), hints);
}

void setPanelInputArea(quintptr nativeWindowId, const QRect& area) {
    if (!nativeWindowId || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    x11::PanelHints::instance().setInputArea(xcb_window_t(nativeWindowId), area);
}

void raisePanelWindow(quintptr nativeWindowId) {
    if (!nativeWindowId || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    x11::raisePanel(xcb_window_t(nativeWindowId));
}

void focusPanelWindow(quintptr nativeWindowId) {
    if (!nativeWindowId || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    x11::focusPanel(xcb_window_t(nativeWindowId));
}

void returnPanelWindowFocus(quintptr nativeWindowId) {
    if (!nativeWindowId || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    x11::returnPanelFocus(xcb_window_t(nativeWindowId));
}

}  // namespace ordivo
