/*
 * Serves global hot keys, click and wheel grabs, raw input, pointer queries, pointer barriers and
 * dock detection over an X connection of its own. KeyMap turns portable key codes into X keycodes
 * and modifier bits, and InputHub builds its grabs from them. Events come in when the socket turns
 * readable or through a posted drain, and dispatch() routes them to the grab whose held pairs
 * match, or to the raw handler. create() must finish setUp() before use, because the key map and
 * the extension fields are filled there. Code that waits for a reply usually calls drainLater()
 * afterwards, since the wait may have queued events without leaving the socket readable.
 */
#include "platform/x11/x11_input_hub.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>
// xkb.h names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/hotkeys.h"
#include "platform/x11/x11_internal.h"

namespace ordivo::x11 {

namespace {

// X reports wheel steps as presses of buttons 4 to 7, two for each scroll axis. Both ends are
// inclusive, so acquire() gets four targets from this range.
constexpr std::uint8_t kFirstWheelButton = 4;
constexpr std::uint8_t kLastWheelButton = 7;
constexpr std::uint8_t kLeftButton = 1;

}  // namespace

// --- KeyMap -----------------------------------------------------------------

KeyMap::KeyMap(xcb_connection_t* c) : c_(c) {
    reload();
}

KeyMap::~KeyMap() {
    if (symbols_) xcb_key_symbols_free(symbols_);
}

// The symbol table has to be replaced before the modifiers are read, because readModifiers() looks
// its keysyms up in symbols_.
void KeyMap::reload() {
    if (symbols_) xcb_key_symbols_free(symbols_);
    symbols_ = xcb_key_symbols_alloc(c_);
    readModifiers();
}

// The reply is a flat array of eight rows, one for each X modifier (Shift, Lock, Control, Mod1 to
// Mod5), with keycodes_per_modifier slots in a row. With four slots, the second key of Mod1 (row
// 3) is at 3 * 4 + 1 = 13. If the request fails, bits_ keeps what it held before.
void KeyMap::readModifiers() {
    Reply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
    if (!reply) return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    QList<QList<std::uint32_t>> keysyms(8);
    for (int m = 0; m < 8; ++m) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[m * perModifier + i];
            // Rows are padded with zeros where a modifier has fewer keys than slots, so a zero is
            // skipped rather than ending the row.
            if (code == 0) continue;
            // The first few columns: Num Lock sits on the shifted level of
            // some keypads.
            for (int col = 0; col < 4; ++col) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, col);
                if (sym != XCB_NO_SYMBOL) keysyms[m].append(sym);
            }
        }
    }
    bits_ = modifierBitsOf(keysyms);
}

// Finds the keycodes by keysym first, so a hot key follows the layout; one keysym may sit on
// several keys, and all of them are returned without duplicates. The fixed position is used only
// when the keysym gives nothing. An empty result makes grab() answer unavailable for a key.
QList<xcb_keycode_t> KeyMap::keycodes(int keyCode) const {
    QList<xcb_keycode_t> out;
    if (const std::optional<std::uint32_t> sym = keysymOfKeyCode(keyCode)) {
        if (xcb_keycode_t* list = xcb_key_symbols_get_keycode(symbols_, *sym)) {
            for (xcb_keycode_t* k = list; *k != XCB_NO_SYMBOL; ++k) {
                if (!out.contains(*k)) out.append(*k);
            }
            // The list is allocated by xcb and belongs to the caller; it ends with XCB_NO_SYMBOL,
            // which stops the loop above.
            std::free(list);
        }
    }
    if (out.isEmpty()) {
        if (const std::optional<std::uint8_t> position = positionalKeycode(keyCode)) {
            out.append(*position);
        }
    }
    return out;
}

// Reads column 0 alone, the unshifted symbol, so the answer does not depend on the modifiers held.
// A key with no symbol, or with one that has no key code, is named by its position instead.
std::optional<int> KeyMap::keyCode(xcb_keycode_t keycode) const {
    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, keycode, 0);
    if (sym != XCB_NO_SYMBOL) {
        if (const std::optional<int> code = keyCodeOfKeysym(sym)) return code;
    }
    return keyCodeAtPosition(keycode);
}

// --- InputHub ---------------------------------------------------------------

std::shared_ptr<InputHub> InputHub::create(std::shared_ptr<Backend> backend) {
    // The shared pointer must own the hub before setUp() runs, because setUp() calls
    // weak_from_this().
    std::shared_ptr<InputHub> hub(new InputHub(std::move(backend)));
    hub->conn_ = Connection::open(nullptr);
    if (!hub->conn_ || !hub->setUp()) return nullptr;
    return hub;
}

// The notifier goes first so that it stops watching the descriptor before the connection is
// closed. On a connection that never opened or has failed there is nothing left to undo on the
// server.
InputHub::~InputHub() {
    notifier_.reset();
    if (!conn_ || conn_->hasError()) return;
    for (const std::shared_ptr<Grab>& g : std::as_const(grabs_)) release(*g);
    for (std::uint32_t b : std::as_const(barriers_)) {
        xcb_xfixes_delete_pointer_barrier(conn_->raw(), b);
    }
    xcb_flush(conn_->raw());
}

// Missing extensions are not a failure: each one leaves its own feature off, and only a broken
// connection makes this return false.
bool InputHub::setUp() {
    xcb_connection_t* c = conn_->raw();
    keyMap_ = std::make_unique<KeyMap>(c);
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (xkb && xkb->present) {
        Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        if (use && use->supported) {
            xkbEvent_ = xkb->first_event;
            // A held key then repeats its press only, so a hot key gets one
            // release.
            const std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
            Reply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
                c,
                xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0,
                                         0),
                nullptr));
            const std::uint16_t events =
                XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
            // Map changes are reported only for the parts named here.
            const std::uint16_t parts = 0xFF;
            // Naming the events both as affected and as selected in full means that no detail
            // masks are needed, hence the null at the end.
            xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts,
                                  nullptr);
        }
    }
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (xi && xi->present) {
        // Raw events during another client's grab need 2.1.
        Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        // Version 2.0 leaves xiOpcode_ unset, so selectRawEvents() then returns false; 2.1, 2.2 or
        // a higher major version sets it.
        if (version && (version->major_version > 2 ||
                        (version->major_version == 2 && version->minor_version >= 1))) {
            xiOpcode_ = xi->major_opcode;
        }
    }
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        xfixes_ = version && version->major_version >= 5;
    }
    // The XKB selection above was only buffered and has no reply to push it out; it must reach the
    // server before the hub starts waiting for events.
    xcb_flush(c);
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    // A strong pointer in the callback would make the hub keep itself alive through its own
    // notifier. Locking it holds the hub for the length of one call, even if a handler drops the
    // last other reference.
    const std::weak_ptr<InputHub> weak = weak_from_this();
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [weak] {
        const std::shared_ptr<InputHub> self = weak.lock();
        if (!self) return;
        self->dispatch();
        // A lost server leaves the socket readable for ever.
        if (self->conn_->hasError()) self->notifier_->setEnabled(false);
    });
    return !conn_->hasError();
}

void InputHub::drainLater() {
    // A reply read from the socket may have brought events with it: they
    // wait in the connection's queue, and the socket no longer says so.
    if (drainPosted_) return;
    // Several requests before the loop runs share one posted drain; dispatch() clears the flag.
    drainPosted_ = true;
    const std::weak_ptr<InputHub> weak = weak_from_this();
    backend_->loop().post([weak] {
        if (const std::shared_ptr<InputHub> self = weak.lock()) self->dispatch();
    });
}

// The focus itself is not wanted. The server handles a connection's requests in order, so once
// this reply is here, everything sent earlier has been processed.
void InputHub::sync() {
    xcb_connection_t* c = conn_->raw();
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    drainLater();
}

// The flag is cleared before any handler runs, so a handler that waits for a reply can post a
// further drain.
void InputHub::dispatch() {
    drainPosted_ = false;
    bool mappingChanged = false;
    xcb_connection_t* c = conn_->raw();
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        // The top bit marks events sent by another client with SendEvent; without it 0x82 reads as
        // 2, a key press.
        const std::uint8_t type = e->response_type & 0x7F;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            keyEvent(reinterpret_cast<xcb_key_press_event_t*>(e), type == XCB_KEY_RELEASE);
        } else if (type == XCB_BUTTON_PRESS) {
            buttonPress(reinterpret_cast<xcb_button_press_event_t*>(e));
        } else if (type == XCB_BUTTON_RELEASE) {
            buttonRelease(reinterpret_cast<xcb_button_release_event_t*>(e));
        } else if (type == XCB_MAPPING_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(e);
            // A new pointer button order does not move any key, so the grabs can stay as they are.
            if (m->request != XCB_MAPPING_POINTER) mappingChanged = true;
        } else if (xkbEvent_ && type == xkbEvent_) {
            // XKB reports all its events under one event code with the kind inside. Only keyboard
            // and map changes were selected, so the kind is not looked at.
            mappingChanged = true;
        } else if (type == XCB_GE_GENERIC && xiOpcode_ &&
                   reinterpret_cast<xcb_ge_generic_event_t*>(e)->extension == xiOpcode_) {
            // The event is freed right after the branch, so the handler must copy what it wants to
            // keep.
            if (raw_) raw_(e);
        }
        std::free(e);
    }
    // Left until the queue is empty, so a burst of notices costs one round of regrabbing instead
    // of one each.
    if (mappingChanged) keymapChanged();
    // Runs once for each drain, also when no event was read.
    if (drained_) drained_();
    xcb_flush(c);
}

void InputHub::keyEvent(const xcb_key_press_event_t* e, bool released) {
    if (released) {
        // The key's own release ends it, whatever modifiers are still down.
        const std::shared_ptr<Grab> grab = down_.take(e->detail).lock();
        // The pointer is empty when no press was recorded for this keycode or its grab is gone;
        // such a release is dropped. The handler's answer is not used for releases.
        if (grab && grab->handler) {
            grab->handler(GrabEvent{true, e->detail, e->state, {e->root_x, e->root_y}});
        }
        return;
    }
    if (down_.contains(e->detail)) {
        // The server's auto-repeat: the key is still held.
        allow(XCB_ALLOW_ASYNC_KEYBOARD, e->time);
        return;
    }
    const std::shared_ptr<Grab> grab = grabHolding(Grab::Kind::Key, e->detail, e->state);
    if (!grab) {
        // Another key while our grab is active; a frozen keyboard (a grab
        // dropped meanwhile) goes on as if we had not been there.
        allow(XCB_ALLOW_REPLAY_KEYBOARD, e->time);
        return;
    }
    // Recorded before the handler is called, so an ungrab() from inside the handler finds the
    // entry and removes it. The local pointer keeps the grab alive meanwhile.
    down_.insert(e->detail, grab);
    const bool passOn = grab->handler && grab->handler(GrabEvent{
                                             false, e->detail, e->state, {e->root_x, e->root_y}});
    // An asynchronous grab does not freeze the keyboard, so there is nothing to let go and the
    // handler's answer has no effect.
    if (!grab->sync) return;
    // Passed on, the release goes to the window with the focus, not to us.
    if (passOn) down_.remove(e->detail);
    // Replaying ends the grab and has the server handle the key again as if it had not been
    // grabbed. The asynchronous mode thaws the keyboard but keeps the key from other windows.
    allow(passOn ? XCB_ALLOW_REPLAY_KEYBOARD : XCB_ALLOW_ASYNC_KEYBOARD, e->time);
}

// A press with no matching grab or no handler counts as passed on, so the pointer does not stay
// frozen. Each press is answered by one allow() call, after the handler has decided.
void InputHub::buttonPress(const xcb_button_press_event_t* e) {
    const bool left = e->detail == kLeftButton;
    std::shared_ptr<Grab> grab =
        grabHolding(left ? Grab::Kind::Click : Grab::Kind::Wheel, e->detail, e->state);
    bool passOn = true;
    if (grab && grab->handler) {
        passOn = grab->handler(GrabEvent{false, e->detail, e->state, {e->root_x, e->root_y}});
    }
    // A swallowed press keeps the pointer grabbed: its release comes to us.
    if (left && grab && !passOn) clickDown_ = grab;
    allow(passOn ? XCB_ALLOW_REPLAY_POINTER : XCB_ALLOW_ASYNC_POINTER, e->time);
}

// Only a swallowed left press is remembered, so releases of wheel buttons and of passed-on clicks
// reach no handler. The exchange empties clickDown_ before the handler runs.
void InputHub::buttonRelease(const xcb_button_release_event_t* e) {
    if (e->detail != kLeftButton) return;
    const std::shared_ptr<Grab> grab = std::exchange(clickDown_, {}).lock();
    if (grab && grab->handler) {
        grab->handler(GrabEvent{true, e->detail, e->state, {e->root_x, e->root_y}});
    }
}

// Flushed at once, because a frozen device stays frozen for the whole session until the server
// reads this request.
void InputHub::allow(std::uint8_t mode, xcb_timestamp_t time) {
    xcb_allow_events(conn_->raw(), mode, time);
    xcb_flush(conn_->raw());
}

// The pair must match exactly, while an event's state also carries the buttons held, so the state
// is cut to XMod::all first. acquire() refuses pairs already held by the same kind, so at most one
// grab can match.
std::shared_ptr<Grab> InputHub::grabHolding(Grab::Kind kind, std::uint8_t detail,
                                            std::uint16_t state) const {
    const QPair<std::uint8_t, std::uint16_t> pair(detail, std::uint16_t(state & XMod::all));
    for (const std::shared_ptr<Grab>& g : grabs_) {
        if (g->kind == kind && g->held.contains(pair)) return g;
    }
    return nullptr;
}

// Unavailable means a lost connection or a key without a keycode; taken means that another grab,
// ours or another client's, has a combination. The grab joins grabs_ only on success, and only
// then can events find it.
int InputHub::grab(const std::shared_ptr<Grab>& grab) {
    if (conn_->hasError()) return HotKeyStatus::unavailable;
    if (grab->kind == Grab::Kind::Key && keyMap_->keycodes(grab->keyCode).isEmpty()) {
        return HotKeyStatus::unavailable;
    }
    const bool acquired = acquire(*grab);
    drainLater();
    if (!acquired) return HotKeyStatus::taken;
    grabs_.append(grab);
    return HotKeyStatus::ok;
}

// A grab that is not registered is ignored. Its held keys are forgotten too, so their later
// releases do not reach the handler.
void InputHub::ungrab(const std::shared_ptr<Grab>& grab) {
    if (!grabs_.removeOne(grab)) return;
    release(*grab);
    for (auto it = down_.begin(); it != down_.end();) {
        it = it.value().lock() == grab ? down_.erase(it) : std::next(it);
    }
    xcb_flush(conn_->raw());
}

// Takes every combination or none. The server compares modifiers exactly, so each target is
// grabbed once for each lock variant: if lockVariants() gave four masks, a wheel grab would want 4
// * 4 = 16 pairs. The grab's held list must be empty on entry, or it would collide with itself
// once registered.
bool InputHub::acquire(Grab& grab) {
    xcb_connection_t* c = conn_->raw();
    QList<std::uint8_t> targets;
    if (grab.kind == Grab::Kind::Key) {
        for (xcb_keycode_t k : keyMap_->keycodes(grab.keyCode)) targets.append(k);
    } else if (grab.kind == Grab::Kind::Click) {
        targets.append(kLeftButton);
    } else {
        for (std::uint8_t b = kFirstWheelButton; b <= kLastWheelButton; ++b) targets.append(b);
    }
    // The mode applies to the grabbed device only: the keyboard for keys, the pointer for buttons.
    // The other device stays asynchronous, which is why keyEvent() and buttonPress() use different
    // allow modes.
    const std::uint8_t mode = grab.sync ? XCB_GRAB_MODE_SYNC : XCB_GRAB_MODE_ASYNC;
    const std::uint16_t modifiers = maskOfFlags(grab.flags, keyMap_->bits());
    QList<QPair<std::uint8_t, std::uint16_t>> wanted;
    for (std::uint8_t t : targets) {
        for (std::uint16_t variant : lockVariants(keyMap_->bits())) {
            wanted.append({t, std::uint16_t(modifiers | variant)});
        }
    }
    // Our own grabs of the same combination would be silently replaced.
    for (const auto& pair : std::as_const(wanted)) {
        if (grabHolding(grab.kind, pair.first, pair.second)) return false;
    }
    // All requests are sent before the first result is awaited, so the whole set costs about one
    // round trip.
    QList<xcb_void_cookie_t> cookies;
    for (const auto& [target, mods] : std::as_const(wanted)) {
        if (grab.kind == Grab::Kind::Key) {
            cookies.append(
                xcb_grab_key_checked(c, 1, conn_->root(), mods, target, XCB_GRAB_MODE_ASYNC, mode));
        } else {
            cookies.append(xcb_grab_button_checked(
                c, 0, conn_->root(), XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                mode, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, target, mods));
        }
    }
    bool refused = false;
    // failed() stands on the left so that it runs for each cookie; the other way round, the first
    // refusal would leave the later results unread.
    for (xcb_void_cookie_t cookie : std::as_const(cookies)) refused = failed(c, cookie) || refused;
    // Filled in even when something was refused, because release() works from this list to undo
    // the grabs that did succeed.
    grab.held = wanted;
    if (refused) {
        // Ungrabbing a combination another client holds leaves it to them.
        release(grab);
        xcb_flush(c);
        return false;
    }
    return true;
}

// Only queues the requests; the caller flushes. Clearing the list makes a second call harmless and
// stops grabHolding() from matching this grab.
void InputHub::release(Grab& grab) {
    xcb_connection_t* c = conn_->raw();
    for (const auto& [target, mods] : std::as_const(grab.held)) {
        if (grab.kind == Grab::Kind::Key) {
            xcb_ungrab_key(c, target, conn_->root(), mods);
        } else {
            xcb_ungrab_button(c, target, conn_->root(), mods);
        }
    }
    grab.held.clear();
}

// All grabs are released before the reload, since their pairs name keycodes of the old map, and
// before any is taken again. If two hot keys swap keycodes 24 and 38, taking them one at a time
// would find the other's old pair and refuse. The keys in down_ are old keycodes as well.
void InputHub::keymapChanged() {
    for (const std::shared_ptr<Grab>& g : std::as_const(grabs_)) release(*g);
    down_.clear();
    keyMap_->reload();
    // A combination someone else took meanwhile stays registered but idle.
    for (const std::shared_ptr<Grab>& g : std::as_const(grabs_)) acquire(*g);
    drainLater();
}

// A null handler turns the events off by selecting an empty mask. Both callbacks are replaced
// before the request, so the first event already meets the new ones.
bool InputHub::selectRawEvents(RawHandler handler, std::function<void()> drained) {
    if (!xiOpcode_) return false;
    const bool on = handler != nullptr;
    raw_ = std::move(handler);
    drained_ = std::move(drained);
    // The request reads the mask words straight after the header, so bits must follow head
    // directly; mask_len counts words of 32 bits, here one.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits =
        on ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION
           : 0;
    // Waited for: events the session makes right after this call are seen.
    return !failed(conn_->raw(),
                   xcb_input_xi_select_events_checked(conn_->raw(), conn_->root(), 1, &mask.head));
}

// The position is in root window coordinates and the mask holds both buttons and modifiers, as X
// packs them. No value means that the query failed.
std::optional<InputHub::Pointer> InputHub::queryPointer() {
    xcb_connection_t* c = conn_->raw();
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, conn_->root()), nullptr));
    drainLater();
    if (!reply) return std::nullopt;
    return Pointer{QPoint(reply->root_x, reply->root_y), reply->mask};
}

MainLoop& InputHub::loop() const {
    return backend_->loop();
}

// Global coordinates are root coordinates less the backend's origin: with the origin at (100, 0),
// root (150, 40) becomes (50, 40).
Point InputHub::globalOf(QPoint root) const {
    const QPoint p = root - backend_->origin();
    return Point{double(p.x()), double(p.y())};
}

namespace {

// The height of the first screen, whose bottom edge is y = 0 of screen
// coordinates.
double firstScreenHeight() {
    const QScreen* primary = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::primaryScreen()
                                 : nullptr;
    // Without a GUI application or a screen the height is 0, and the flip then merely negates y.
    return primary ? primary->geometry().height() : 0;
}

}  // namespace

// Turns y around so that it grows upwards: on a screen 1080 high, a global y of 100 becomes 980.
// rootOfScreen() applies the same subtraction to get back to 100.
Point InputHub::screenOf(QPoint root) const {
    const Point g = globalOf(root);
    return Point{g.x, firstScreenHeight() - g.y};
}

// Rounds before adding the origin, as X takes whole pixels: 50.4 with an origin of 100 gives 150.
QPoint InputHub::rootOfGlobal(Point global) const {
    return QPoint(qRound(global.x), qRound(global.y)) + backend_->origin();
}

QPoint InputHub::rootOfScreen(Point screen) const {
    return rootOfGlobal(Point{screen.x, firstScreenHeight() - screen.y});
}

// Replaces the whole set instead of adding to it. Without XFixes 5 only an empty list succeeds. If
// one barrier is refused the others stay in place and the result is false.
bool InputHub::setBarriers(const QList<PointerBarrier>& barriers) {
    xcb_connection_t* c = conn_->raw();
    if (!xfixes_) return barriers.isEmpty();
    if (barriers.isEmpty() && barriers_.isEmpty()) return true;
    for (std::uint32_t b : std::as_const(barriers_)) xcb_xfixes_delete_pointer_barrier(c, b);
    barriers_.clear();
    bool ok = true;
    for (const PointerBarrier& b : barriers) {
        const QPoint from = rootOfGlobal(Point{b.left, b.y});
        const QPoint to = rootOfGlobal(Point{b.right, b.y});
        const std::uint32_t id = xcb_generate_id(c);
        // Crossing is allowed towards -Y only: relative motion from above
        // stops on the line's upper side.
        const xcb_void_cookie_t cookie = xcb_xfixes_create_pointer_barrier_checked(
            c, id, conn_->root(), std::uint16_t(from.x()), std::uint16_t(from.y()),
            std::uint16_t(to.x()), std::uint16_t(to.y()), XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y,
            0, nullptr);
        if (failed(c, cookie)) {
            ok = false;
        } else {
            // Only ids the server accepted are kept, so later deletions name barriers that exist.
            barriers_.append(id);
        }
    }
    // Done when this returns: the pointer moves under the new set.
    sync();
    return ok;
}

namespace {

// The 32-bit values of a property of each window, read in one round trip.
std::vector<std::vector<std::uint32_t>> propertyOfEach(xcb_connection_t* c,
                                                       const QList<xcb_window_t>& windows,
                                                       xcb_atom_t property, xcb_atom_t type) {
    // Replies are collected in the order of the requests, so entry i of the result belongs to
    // windows[i]. Sixteen words are asked for at most, and longer values are cut there.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(std::size_t(windows.size()));
    for (const xcb_window_t w : windows) {
        cookies.push_back(xcb_get_property(c, 0, w, property, type, 0, 16));
    }
    std::vector<std::vector<std::uint32_t>> out;
    for (const xcb_get_property_cookie_t cookie : cookies) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        std::vector<std::uint32_t> values;
        // A window that has vanished or lacks the property still gets an empty entry, which keeps
        // the two lists aligned.
        if (reply && reply->format == 32) {
            const auto* data =
                static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            // The length is in bytes: 48 bytes make 12 values.
            values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        out.push_back(std::move(values));
    }
    return out;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

// Gathers candidate windows, keeps those typed as docks, then looks for one that reserves space at
// the bottom edge. A dock that reserves nothing there does not count, and a failed tree query
// leaves just the client list.
bool InputHub::hasBottomDock() {
    xcb_connection_t* c = conn_->raw();
    // Docks are often left out of the client list: the root's own children
    // are read too.
    QList<xcb_window_t> windows = conn_->windowList(Atom::NetClientList);
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, conn_->root()), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (!windows.contains(children[i])) windows.append(children[i]);
        }
    }
    const auto types =
        propertyOfEach(c, windows, conn_->atom(Atom::NetWmWindowType), XCB_ATOM_ATOM);
    QList<xcb_window_t> docks;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (conn_->typeOf(types[std::size_t(i)]) == WindowType::Dock) docks.append(windows[i]);
    }
    if (docks.isEmpty()) return false;
    // Both forms keep the bottom reservation fourth.
    for (const char* name : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"}) {
        // The order is left, right, top, bottom: {0, 0, 0, 48} counts, while {0, 0, 28, 0}, a top
        // bar, does not. The size check covers docks without the property.
        for (const auto& strut : propertyOfEach(c, docks, internAtom(c, name), XCB_ATOM_CARDINAL)) {
            if (strut.size() >= 4 && strut[3] > 0) return true;
        }
    }
    return false;
}

}  // namespace ordivo::x11
