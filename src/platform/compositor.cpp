/*
 * Answers whether a compositing manager is running and signals when that changes. The base class
 * caches the last check, and refresh() replaces it. On X11 a check asks the server who owns a
 * selection, while a socket notifier turns XFixes events on a private connection into calls of
 * refresh(). Other platforms get a fixed answer chosen from the platform name.
 */
#include "platform/compositor.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>

namespace ordivo {

bool Compositor::composited() const {
    if (!answer_) answer_ = check();
    return *answer_;
}

// The first check is stored without a signal, as there is no earlier answer to differ from. The
// new answer is stored before emitting, so a slot that calls composited() already sees it.
void Compositor::refresh() {
    const bool now = check();
    const bool moved = answer_ && *answer_ != now;
    answer_ = now;
    if (moved) Q_EMIT changed(now);
}

void FixedCompositor::setComposited(bool composited) {
    value_ = composited;
    refresh();
}

namespace {

// The X11 answer, on a connection of its own: the events it asks for never
// reach Qt's connection, and Qt's never reach it. The connection goes to the
// display named by DISPLAY, as Qt's does unless told otherwise.
class XcbCompositor final : public Compositor {
  public:
    XcbCompositor() {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        // xcb_connect returns an object even on failure, and that object must still be
        // disconnected. The null pointer left behind makes check() answer no.
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        // Screen 0 gives "_NET_WM_CM_S0".
        selection_ = internAtom("_NET_WM_CM_S" + QByteArray::number(screenNumber));
        watchOwner(rootOf(screenNumber));
    }

    ~XcbCompositor() override {
        // The notifier watches the connection's descriptor, so it must go before the disconnect
        // closes it.
        delete notifier_;
        if (connection_) xcb_disconnect(connection_);
    }

  protected:
    bool check() const override {
        if (!connection_ || selection_ == XCB_ATOM_NONE) return false;
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return owned;
    }

  private:
    xcb_atom_t internAtom(const QByteArray& name) const {
        // The 0 creates the atom if it does not exist yet, so the selection can be watched before
        // any manager has claimed it.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_window_t rootOf(int screenNumber) const {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
        return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Asks XFixes to tell whenever the selection changes owner (a
    // compositing manager starts, quits or crashes). Without XFixes the
    // answer is still checked whenever someone refreshes it.
    void watchOwner(xcb_window_t root) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection_, &xcb_xfixes_id);
        if (!extension || !extension->present || root == XCB_WINDOW_NONE) return;
        // XFixes expects a client to negotiate a version before its other requests; only the
        // exchange matters, not the reply's content.
        std::free(xcb_xfixes_query_version_reply(
            connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(
            connection_, root, selection_,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // xcb buffers requests, and nothing after this would send the subscription.
        xcb_flush(connection_);
        // The server assigns extension event numbers at run time, so the code is an offset from
        // first_event.
        ownerEvent_ = std::uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        notifier_ =
            new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    }

    void readEvents() {
        bool ownerMoved = false;
        // One activation can cover several events, so the queue is emptied and at most one refresh
        // follows.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks events sent by another client; masking it turns 0xD7 into 0x57.
            if ((event->response_type & 0x7f) == ownerEvent_) ownerMoved = true;
            std::free(event);
        }
        if (ownerMoved) refresh();
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    std::uint8_t ownerEvent_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace

std::unique_ptr<Compositor> makeSystemCompositor() {
    const QString platform = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::platformName()
                                 : QString();
    if (platform == QLatin1String("xcb")) return std::make_unique<XcbCompositor>();
    // The prefix also matches names such as "wayland-egl".
    return std::make_unique<FixedCompositor>(platform.startsWith(QLatin1String("wayland")));
}

}  // namespace ordivo
