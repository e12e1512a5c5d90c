/*
 * Switches virtual desktops on X11 and turns key presses and touchpad swipes into callbacks. Keys
 * come through grabs on the shared hub, while desktop requests and swipes use a second connection
 * that is opened on demand and then kept. Its socket notifier drains the event queue, and each
 * swipe event passes through the swipe state to the frame handler. Code that waits for a reply on
 * that connection can pull swipes into the queue too, so a desktop switch drains it as well.
 */
#include "platform/x11/x11_desktop_switching.h"

#include <xcb/xinput.h>

#include <algorithm>

#include "platform/hotkeys.h"
#include "platform/x11/x11_connection.h"

namespace ordivo::x11 {

namespace {

// Signed 16.16 fixed point: the low 16 bits are the fraction, so 98304 gives 1.5 and -32768 gives
// -0.5.
double fromFixed(xcb_input_fp1616_t v) {
    return double(v) / 65536.0;
}

// The event types of the swipe gestures, as XInput numbers them.
constexpr int kSwipeBegin = XCB_INPUT_GESTURE_SWIPE_BEGIN;
constexpr int kSwipeUpdate = XCB_INPUT_GESTURE_SWIPE_UPDATE;
constexpr int kSwipeEnd = XCB_INPUT_GESTURE_SWIPE_END;

}  // namespace

X11DesktopSwitching::X11DesktopSwitching(std::shared_ptr<InputHub> hub) : hub_(std::move(hub)) {}

X11DesktopSwitching::~X11DesktopSwitching() {
    // The hub is shared and may live on, so the grabs are taken back here.
    for (const std::shared_ptr<Grab>& g : std::as_const(grabs_)) hub_->ungrab(g);
    notifier_.reset();
}

// Later calls only report the state of the first successful opening: a connection that broke is
// not replaced, and the result stays false.
bool X11DesktopSwitching::openGestureConnection() {
    if (conn_) return !conn_->hasError();
    conn_ = Connection::open(nullptr);
    if (!conn_) return false;
    xcb_connection_t* c = conn_->raw();
    // The 19 is the length of the name, which the protocol sends without a terminator.
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 19, "_NET_DESKTOP_LAYOUT"), nullptr));
    if (atom) desktopLayout_ = atom->atom;
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (xi && xi->present) {
        Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 4), nullptr));
        // Swipe events exist from XInput 2.4 on: an answer of 2.3 leaves the opcode at 0, which
        // keeps gestures off while desktop switching still works.
        if (version && (version->major_version > 2 ||
                        (version->major_version == 2 && version->minor_version >= 4))) {
            xiOpcode_ = xi->major_opcode;
        }
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        readGestures();
        if (conn_->hasError()) notifier_->setEnabled(false);
    });
    return !conn_->hasError();
}

// True means that the request was sent, not that the window manager followed it.
bool X11DesktopSwitching::postSwitch(DesktopDirection direction) {
    if (!openGestureConnection()) return false;
    const xcb_window_t root = conn_->root();
    const std::vector<std::uint32_t> current =
        conn_->cardinals(root, conn_->atom(Atom::NetCurrentDesktop), XCB_ATOM_CARDINAL);
    const std::vector<std::uint32_t> count =
        conn_->cardinals(root, conn_->atom(Atom::NetNumberOfDesktops), XCB_ATOM_CARDINAL);
    const std::vector<std::uint32_t> layout =
        desktopLayout_ ? conn_->cardinals(root, desktopLayout_, XCB_ATOM_CARDINAL)
                       : std::vector<std::uint32_t>();
    // Replies may have brought gestures along: they wait in the queue.
    readGestures();
    // An unset property reads as empty; without both numbers no neighbour can be worked out.
    if (current.empty() || count.empty()) return false;
    const std::optional<std::uint32_t> target =
        neighbourDesktop(current[0], count[0], layout, direction);
    if (!target) return false;
    conn_->sendToRoot(root, Atom::NetCurrentDesktop, {*target, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(conn_->raw());
    return true;
}

// The handler is stored inside the shared object that the grabs refer to, so combinations set
// before this call reach it too. A handler already in place is kept.
bool X11DesktopSwitching::installKeySource(const QString&, KeyHandler handler) {
    // The grabs report on the main loop's thread: no thread of our own.
    if (!*keyHandler_) *keyHandler_ = std::move(handler);
    return true;
}

void X11DesktopSwitching::setKeyCombinations(const QList<KeyCombination>& keys) {
    // Old grabs go first, so a combination that is in both the old and the new list can be grabbed
    // again.
    for (const std::shared_ptr<Grab>& g : std::as_const(grabs_)) hub_->ungrab(g);
    grabs_.clear();
    const std::weak_ptr<KeyHandler> weak = keyHandler_;
    const InputHub* hub = hub_.get();
    for (const KeyCombination& k : keys) {
        auto grab = std::make_shared<Grab>();
        grab->kind = Grab::Kind::Key;
        grab->keyCode = k.keyCode;
        grab->flags = k.modifierFlags;
        // Asked before the press goes anywhere: a press passed on is
        // replayed to the window with the focus.
        grab->sync = true;
        const int keyCode = k.keyCode;
        grab->handler = [weak, hub, keyCode](const GrabEvent& e) {
            const std::shared_ptr<KeyHandler> handler = weak.lock();
            // The result is the handler's answer inverted, so a missing handler counts like one
            // that returned false.
            if (!handler || !*handler) return true;
            InputEvent event;
            event.type = e.released ? EventType::KeyUp : EventType::KeyDown;
            event.keyCode = keyCode;
            event.modifierFlags = flagsOfMask(e.state, hub->keyMap().bits());
            return !(*handler)(event);
        };
        // A combination another client holds stays with it.
        if (hub_->grab(grab) == HotKeyStatus::ok) grabs_.append(grab);
    }
}

bool X11DesktopSwitching::installGestureSource(const QString&, GestureHandler) {
    // Installs, but the session's own swipe never reaches us (see the header).
    gestureSource_ = true;
    return true;
}

// Needs the connection to be open already. A failed query gives an empty list, the same as having
// no such device.
QList<std::uint16_t> X11DesktopSwitching::gestureDevices() {
    QList<std::uint16_t> out;
    xcb_connection_t* c = conn_->raw();
    Reply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
        c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply) return out;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) continue;
        for (auto cl = xcb_input_xi_device_info_classes_iterator(it.data); cl.rem;
             xcb_input_device_class_next(&cl)) {
            if (cl.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_GESTURE) {
                out.append(it.data->deviceid);
                // One gesture class is enough; going on could list the device twice.
                break;
            }
        }
    }
    return out;
}

void X11DesktopSwitching::selectGestures(bool on) {
    // The request reads the mask words directly behind the head, so both must lie together in one
    // struct. Two words are needed because the swipe types straddle them: begin is 30, bit 30 of
    // the first word, and end is 32, bit 0 of the second.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits[2];
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 2;
    if (on) {
        for (int type : {kSwipeBegin, kSwipeUpdate, kSwipeEnd}) {
            mask.bits[type / 32] |= 1u << (type % 32);
        }
    }
    // With no bits set this replaces the earlier selection and ends the events.
    xcb_input_xi_select_events(conn_->raw(), conn_->root(), 1, &mask.head);
    xcb_flush(conn_->raw());
}

bool X11DesktopSwitching::startTouchFrames(FrameHandler handler) {
    stopTouchFrames();
    // The order matters: the device query uses the connection that the first test opens. On
    // failure an earlier handler is already gone.
    if (!openGestureConnection() || !xiOpcode_ || gestureDevices().isEmpty()) return false;
    frames_ = std::move(handler);
    selectGestures(true);
    return true;
}

void X11DesktopSwitching::stopTouchFrames() {
    // A set handler implies an open connection; without this test, a stop before any start would
    // use a null one.
    if (!frames_) return;
    frames_ = nullptr;
    // A swipe cut off halfway must not carry over into the next start.
    swipes_ = SwipeFrames();
    selectGestures(false);
}

// Empties the queue even while nobody listens, so swipes left over after a stop are freed and
// dropped here.
void X11DesktopSwitching::readGestures() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_->raw())) {
        const Reply<xcb_generic_event_t> owned(e);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((e->response_type & 0x7F) != XCB_GE_GENERIC || !xiOpcode_ || !frames_) continue;
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
        // Generic events are shared by extensions, and their type numbers mean something only
        // together with the opcode.
        if (ge->extension != xiOpcode_) continue;
        const int type = ge->event_type;
        if (type != kSwipeBegin && type != kSwipeUpdate && type != kSwipeEnd) continue;
        // The three swipe events have the same layout, so the begin struct reads them all.
        const auto* g = reinterpret_cast<const xcb_input_gesture_swipe_begin_event_t*>(e);
        SwipeGesture gesture;
        gesture.phase = type == kSwipeBegin    ? SwipeGesture::Phase::Begin
                        : type == kSwipeUpdate ? SwipeGesture::Phase::Update
                                               : SwipeGesture::Phase::End;
        // The selection is on master devices; the source id names the physical device behind the
        // event.
        gesture.device = g->sourceid;
        gesture.fingers = g->detail;
        // Server time is in milliseconds: 1500 becomes 1.5 seconds.
        gesture.time = g->time / 1000.0;
        gesture.dx = fromFixed(g->delta_unaccel_x);
        gesture.dy = fromFixed(g->delta_unaccel_y);
        frames_(swipes_.frame(gesture));
    }
}

}  // namespace ordivo::x11
