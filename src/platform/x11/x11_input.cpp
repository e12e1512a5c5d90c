/*
 * Feeds the pointer, buttons, keys and wheel of the X display to monitors and event taps, and
 * sends synthetic input back. Raw events, selected while a global monitor, listen-only tap or
 * wheel tap is registered, pass through raw() to deliver() or smoothMotion(). Passive grabs call
 * their handler directly, and its answer decides whether the event goes on. A wheel tap uses both
 * paths and shares one SmoothWatch between them, so that a scroll is not counted twice. Taps
 * belong to the caller: the lists here hold their watches weakly.
 */
#include "platform/x11/x11_input.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include <QGuiApplication>

#include "platform/x11/x11_local_monitors.h"

namespace ordivo::x11 {

namespace {

// Core button masks of a pointer state.
constexpr std::uint16_t kButton1 = 0x100;
constexpr std::uint16_t kButton2 = 0x200;
constexpr std::uint16_t kButton3 = 0x400;

// The grab handlers' code of a left click (key codes are positive, the wheel -1).
constexpr int kClickCode = -2;

// What the raw events can be turned into.
constexpr EventMask kRawTypes =
    eventMask({EventType::LeftMouseDown, EventType::LeftMouseUp, EventType::RightMouseDown,
               EventType::RightMouseUp, EventType::MouseMoved, EventType::LeftMouseDragged,
               EventType::RightMouseDragged, EventType::KeyDown, EventType::KeyUp,
               EventType::FlagsChanged, EventType::ScrollWheel, EventType::OtherMouseDown,
               EventType::OtherMouseUp, EventType::OtherMouseDragged});
constexpr EventMask kKeyTypes = eventMask({EventType::KeyDown, EventType::KeyUp});

// The number counts from 0 with right as 1 and middle as 2, and is also the button's bit index in
// buttons_.
struct Button {
    EventType down;
    EventType up;
    int number;
};

// X buttons 1-3 and 8-9; wheel buttons are handled apart.
std::optional<Button> buttonOf(std::uint32_t x) {
    switch (x) {
        case 1:
            return Button{EventType::LeftMouseDown, EventType::LeftMouseUp, 0};
        case 2:
            return Button{EventType::OtherMouseDown, EventType::OtherMouseUp, 2};
        case 3:
            return Button{EventType::RightMouseDown, EventType::RightMouseUp, 1};
        case 8:
        case 9:
            // X buttons 8 and 9 become 3 and 4, following the middle button's 2; xButtonOf() adds
            // the 5 back when such an event is posted.
            return Button{EventType::OtherMouseDown, EventType::OtherMouseUp, int(x) - 5};
        default:
            return std::nullopt;
    }
}

// The X button of a posted button event.
std::uint8_t xButtonOf(const InputEvent& e) {
    switch (e.type) {
        case EventType::LeftMouseDown:
        case EventType::LeftMouseUp:
            return 1;
        case EventType::RightMouseDown:
        case EventType::RightMouseUp:
            return 3;
        default:
            // Other buttons: 2 middle, then back and forward.
            return e.buttonNumber <= 2 ? 2 : std::uint8_t(e.buttonNumber + 5);
    }
}

// One line per wheel click: 4 up, 5 down, 6 left, 7 right.
bool wheelDeltas(std::uint32_t button, InputEvent& e) {
    // False leaves the event untouched, so raw() can go on and try buttonOf() with the same
    // button.
    if (button < 4 || button > 7) return false;
    e.type = EventType::ScrollWheel;
    e.scrollDeltaY = button == 4 ? 1 : button == 5 ? -1 : 0;
    e.scrollDeltaX = button == 6 ? 1 : button == 7 ? -1 : 0;
    return true;
}

double valueOf(xcb_input_fp3232_t v) {
    // Fixed point: the fraction is unsigned and counts in steps of 1/2^32, so it is added even to
    // a negative integral part. Integral -2 with a fraction of 2^31 is -1.5.
    return double(v.integral) + double(v.frac) / 4294967296.0;
}

// The valuators a raw event carries, by number.
ValuatorValues valuesOf(const xcb_input_raw_motion_event_t* m) {
    ValuatorValues values;
    // In XCB the raw motion event is another name for the raw button press event, so the accessors
    // of the latter fit. The mask length is in 32-bit words, hence the factor for bits.
    const std::uint32_t* mask = xcb_input_raw_button_press_valuator_mask(m);
    const int bits = xcb_input_raw_button_press_valuator_mask_length(m) * 32;
    const xcb_input_fp3232_t* v = xcb_input_raw_button_press_axisvalues(m);
    const int count = xcb_input_raw_button_press_axisvalues_length(m);
    // The values are packed, one for each set bit in rising order, so next moves only on a set
    // bit. With bits 0 and 3 set and the values 5 and -1, valuator 0 is 5 and valuator 3 is -1.
    // The test against count keeps the reads inside the array.
    for (int i = 0, next = 0; i < bits && next < count; ++i) {
        if (mask[i / 32] & (1u << (i % 32))) values.insert(i, valueOf(v[next++]));
    }
    return values;
}

// Hands one smooth event to a wheel tap, completed with the pointer.
void sendSmooth(InputHub& hub, X11Input::SmoothWatch& w, InputEvent event,
                const std::optional<InputHub::Pointer>& p) {
    // If the pointer query failed, the event still goes out, without location or modifiers:
    // dropping it would leave a gap in the run.
    if (p) {
        event.location = hub.screenOf(p->root);
        event.globalLocation = hub.globalOf(p->root);
        event.modifierFlags = flagsOfMask(p->mask, hub.keyMap().bits());
    }
    event.timestamp = hub.loop().now();
    const Input::TapCallback callback = w.callback;
    const TapResult result = callback(event);
    // The wheel grab asks the same phases about emulated clicks, so the answer is recorded there.
    // A listen-only tap counts as passing the event on, whatever its callback returned.
    w.phases.answered(w.listenOnly || result.has_value());
}

// A tap made of passive grabs: they exist while it is enabled.
class GrabTap final : public EventTap {
  public:
    GrabTap(std::shared_ptr<InputHub> hub, QList<std::shared_ptr<Grab>> grabs,
            std::shared_ptr<X11Input::SmoothWatch> smooth)
        : hub_(std::move(hub)), grabs_(std::move(grabs)), smooth_(std::move(smooth)) {}
    ~GrabTap() override {
        // Goes through setEnabled(), which does nothing on a tap already off, so the grabs are not
        // released twice.
        setEnabled(false);
        // A pending end of the run would otherwise wait on for a tap that is gone.
        if (smooth_) smooth_->quiet.cancel();
    }
    void setEnabled(bool enabled) override {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        if (smooth_) smooth_->enabled = enabled;
        // Taken meanwhile by another client: that grab stays off.
        for (const std::shared_ptr<Grab>& g : std::as_const(grabs_)) {
            if (enabled) {
                hub_->grab(g);
            } else {
                hub_->ungrab(g);
            }
        }
    }
    bool isEnabled() const override { return enabled_; }

  private:
    std::shared_ptr<InputHub> hub_;
    QList<std::shared_ptr<Grab>> grabs_;
    std::shared_ptr<X11Input::SmoothWatch> smooth_;
    // Starts true because grabTap() hands the grabs over already taken: enabling a new tap again
    // must not grab twice.
    bool enabled_ = true;
};

// A listen-only tap: a monitor of the raw events.
class WatchTap final : public EventTap {
  public:
    // The tap keeps the watcher alive and X11Input has only a weak reference, so destroying the
    // tap ends delivery. The expired entry is swept at the next updateSelection().
    explicit WatchTap(std::shared_ptr<X11Input::Watcher> watcher) : watcher_(std::move(watcher)) {}
    // Only the flag changes: a disabled tap still counts in updateSelection(), and its raw events
    // stay selected.
    void setEnabled(bool enabled) override { watcher_->enabled = enabled; }
    bool isEnabled() const override { return watcher_->enabled; }

  private:
    std::shared_ptr<X11Input::Watcher> watcher_;
};

}  // namespace

X11Input::X11Input(std::shared_ptr<InputHub> hub)
    : hub_(std::move(hub)), local_(std::make_unique<LocalMonitors>(hub_)) {}

X11Input::~X11Input() {
    // The hub is shared and may outlive this object, while the raw event callbacks capture this:
    // they have to go first.
    if (selected_) hub_->selectRawEvents(nullptr, nullptr);
    hub_->setBarriers({});
}

Input::MonitorToken X11Input::addGlobalMonitor(EventMask mask, GlobalHandler handler) {
    // One counter numbers global and local monitors alike, so a token names one of them at most
    // and removeMonitor() can try it on both sides.
    const MonitorToken token = next_++;
    global_.insert(token, std::make_shared<Watcher>(Watcher{mask, std::move(handler), true}));
    updateSelection();
    return token;
}

Input::MonitorToken X11Input::addLocalMonitor(EventMask mask, LocalHandler handler) {
    const MonitorToken token = next_++;
    local_->add(token, mask, std::move(handler));
    return token;
}

void X11Input::removeMonitor(MonitorToken token) {
    // An event being delivered holds on to the watcher: it must not call it.
    if (const std::shared_ptr<Watcher> w = global_.take(token)) w->handler = nullptr;
    local_->remove(token);
    updateSelection();
}

// Call this after any change to the monitors or taps: it selects the raw events for the first one
// and drops them after the last. Entries of destroyed taps are swept first, so that they do not
// count.
void X11Input::updateSelection() {
    taps_.removeIf([](const std::weak_ptr<Watcher>& w) { return w.expired(); });
    smooth_.removeIf([](const std::weak_ptr<SmoothWatch>& w) { return w.expired(); });
    const bool wanted = !global_.isEmpty() || !taps_.isEmpty() || !smooth_.isEmpty();
    if (wanted == selected_) return;
    if (!wanted) {
        selected_ = false;
        // Device ids are reused once devices come and go unseen.
        axes_.clear();
        hub_->selectRawEvents(nullptr, nullptr);
        return;
    }
    // Raw events tell only changes of the buttons, so those already held are read from the server
    // first. Without this, a drag under way at the selection would be reported as MouseMoved.
    buttons_ = pressedMouseButtons();
    // The hub's answer is kept: after a refusal selected_ stays false and the next call tries
    // again.
    selected_ = hub_->selectRawEvents([this](const xcb_generic_event_t* e) { raw(e); },
                                      [this] { deliverMotion(); });
}

void X11Input::raw(const xcb_generic_event_t* e) {
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    // Motion is only noted and goes out once, before the next button or key or when the hub calls
    // deliverMotion(): fifty motions in a row make one event. Smooth scrolling can't wait, as each
    // motion event brings its own valuator values.
    if (ge->event_type == XCB_INPUT_RAW_MOTION) {
        if (!smooth_.isEmpty()) smoothMotion(e);
        motionPending_ = true;
        return;
    }
    // Buttons and keys come in order after the motion before them.
    deliverMotion();
    InputEvent event;
    switch (ge->event_type) {
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            const bool press = ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
            const std::uint32_t button =
                reinterpret_cast<const xcb_input_raw_button_press_event_t*>(e)->detail;
            if (wheelDeltas(button, event)) {
                // A wheel click is a press and a release: counting both would scroll two lines for
                // one click.
                if (!press) return;
            } else if (const std::optional<Button> b = buttonOf(button)) {
                const std::uint32_t bit = 1u << b->number;
                // Changed after the pending motion went out, so movement before a press is still a
                // move and movement after it a drag.
                buttons_ = press ? (buttons_ | bit) : (buttons_ & ~bit);
                event.type = press ? b->down : b->up;
                event.buttonNumber = b->number;
                event.clickCount = 1;
            } else {
                return;
            }
            break;
        }
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const auto* k = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(e);
            const bool press = ge->event_type == XCB_INPUT_RAW_KEY_PRESS;
            // A press of a key already down is a repeat even if the server does not flag it. The
            // set goes by X keycode and is updated before the key map may turn the key down, so it
            // stays right for keys that are not reported.
            const bool repeat = press && keysDown_.contains(k->detail);
            if (press) {
                keysDown_.insert(k->detail);
            } else {
                keysDown_.remove(k->detail);
            }
            const std::optional<int> code = hub_->keyMap().keyCode(xcb_keycode_t(k->detail));
            if (!code) return;
            event.type = press ? EventType::KeyDown : EventType::KeyUp;
            event.keyCode = *code;
            event.isRepeat = repeat || (k->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0;
            break;
        }
        default:
            return;
    }
    deliver(event);
}

void X11Input::deliverMotion() {
    // The flag is cleared before any handler runs, so a nested call does not deliver the same
    // motion again.
    if (!std::exchange(motionPending_, false)) return;
    // The buttons held when the motion happened, not when we read it.
    InputEvent event;
    // With several buttons held, left wins over right and right over middle. Back or forward alone
    // (bits 8 and 16) match none of the tests and give MouseMoved.
    if (buttons_ & 1u) {
        event.type = EventType::LeftMouseDragged;
    } else if (buttons_ & 2u) {
        event.type = EventType::RightMouseDragged;
        event.buttonNumber = 1;
    } else if (buttons_ & 4u) {
        event.type = EventType::OtherMouseDragged;
        event.buttonNumber = 2;
    } else {
        event.type = EventType::MouseMoved;
    }
    deliver(event);
}

void X11Input::smoothMotion(const xcb_generic_event_t* e) {
    const auto* m = reinterpret_cast<const xcb_input_raw_motion_event_t*>(e);
    // The source is the physical device behind the event, and the scroll axes differ from one to
    // the next; deviceid serves when the event names no source.
    const QList<ScrollValuator> axes = scrollAxes(m->sourceid ? m->sourceid : m->deviceid);
    if (axes.isEmpty()) return;
    const ValuatorValues values = valuesOf(m);
    const std::optional<QPointF> points = scrollPoints(axes, values);
    if (!points) return;
    // Asked once for all taps, and only when the motion gave scroll points, so that plain pointer
    // movement does not cost a query here.
    const std::optional<InputHub::Pointer> p = hub_->queryPointer();
    const std::uint64_t held = p ? flagsOfMask(p->mask, hub_->keyMap().bits()) : 0;
    // Walks a copy: a callback may create a tap, which changes smooth_ under the loop.
    for (const std::weak_ptr<SmoothWatch>& weak : QList(smooth_)) {
        const std::shared_ptr<SmoothWatch> w = weak.lock();
        if (!w || !w->enabled) continue;
        // A run starts with the modifiers held, and not from a mouse wheel,
        // whose clicks the grab counts as lines; once started it goes on.
        if (!w->phases.active() &&
            (wholeUnits(axes, values) ||
             (held & combinationFlags) != (w->modifiers & combinationFlags))) {
            continue;
        }
        for (const InputEvent& event : w->phases.motion(*points)) sendSmooth(*hub_, *w, event, p);
        // Each motion puts the end of the run off again: it ends once none has come for
        // kScrollQuietPeriod.
        quietLater(w);
    }
}

void X11Input::quietLater(const std::shared_ptr<SmoothWatch>& w) {
    w->quiet.cancel();
    // Weak references, so a waiting timer keeps neither the tap nor the hub alive.
    const std::weak_ptr<SmoothWatch> weak = w;
    const std::weak_ptr<InputHub> hubWeak = hub_;
    w->quiet = hub_->loop().after(kScrollQuietPeriod, [weak, hubWeak] {
        const std::shared_ptr<SmoothWatch> w = weak.lock();
        const std::shared_ptr<InputHub> hub = hubWeak.lock();
        if (!w || !hub) return;
        // Asked even when the tap is disabled, so that the phases learn of the quiet; only the
        // report is held back.
        const std::optional<InputEvent> ended = w->phases.quiet();
        if (ended && w->enabled) sendSmooth(*hub, *w, *ended, hub->queryPointer());
    });
}

// Each device is queried once and the result kept, even an empty one: a mouse without scroll axes
// would otherwise cost a round trip for every motion. The reference points into axes_, which later
// calls and updateSelection() change, so callers that go on to run callbacks need a copy, as
// smoothMotion() takes.
const QList<ScrollValuator>& X11Input::scrollAxes(int device) {
    if (const auto it = axes_.constFind(device); it != axes_.cend()) return *it;
    QList<ScrollValuator> found;
    xcb_connection_t* c = hub_->conn().raw();
    const Reply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
        c, xcb_input_xi_query_device(c, xcb_input_device_id_t(device)), nullptr));
    if (reply) {
        for (auto info = xcb_input_xi_query_device_infos_iterator(reply.get()); info.rem;
             xcb_input_xi_device_info_next(&info)) {
            for (auto k = xcb_input_xi_device_info_classes_iterator(info.data); k.rem;
                 xcb_input_device_class_next(&k)) {
                if (k.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL) continue;
                const auto* s = reinterpret_cast<const xcb_input_scroll_class_t*>(k.data);
                found.append({s->number, valueOf(s->increment),
                              s->scroll_type == XCB_INPUT_SCROLL_TYPE_VERTICAL});
            }
        }
    }
    return *axes_.insert(device, found);
}

void X11Input::deliver(InputEvent event) {
    // A wheel tap alone also selects the raw events, and nobody here would receive them: this
    // spares the pointer query.
    if (global_.isEmpty() && taps_.isEmpty()) return;
    // Raw events carry neither position nor modifiers.
    if (const std::optional<InputHub::Pointer> p = hub_->queryPointer()) {
        event.location = hub_->screenOf(p->root);
        event.globalLocation = hub_->globalOf(p->root);
        event.modifierFlags = flagsOfMask(p->mask, hub_->keyMap().bits());
    }
    event.timestamp = hub_->loop().now();
    // Keys typed into one of our own windows are the local monitors'; global
    // monitors see other applications' keys only.
    const bool key = event.type == EventType::KeyDown || event.type == EventType::KeyUp;
    // Strong references in a list of its own: handlers may change global_ and taps_ while it is
    // walked.
    QList<std::shared_ptr<Watcher>> watchers;
    if (!key || !QGuiApplication::focusWindow()) watchers = global_.values();
    // The focus test above is for global monitors only; listen-only taps also get the keys typed
    // into our own windows.
    for (const std::weak_ptr<Watcher>& w : std::as_const(taps_)) {
        if (std::shared_ptr<Watcher> live = w.lock()) watchers.append(live);
    }
    // A modifier key is offered twice, as KeyDown or KeyUp and then as FlagsChanged, and a watcher
    // gets those its mask asks for. Pressing Shift gives KeyDown, then FlagsChanged.
    const bool flags = key && isModifierKey(event.keyCode);
    InputEvent changed = event;
    changed.type = EventType::FlagsChanged;
    for (const std::shared_ptr<Watcher>& w : std::as_const(watchers)) {
        // A handler may remove its own monitor, or another one.
        auto send = [&w](EventType type, const InputEvent& e) {
            if (!w->enabled || !w->handler || !(w->mask & eventMaskBit(type))) return;
            // Copied because removeMonitor() clears w->handler, which would destroy the function
            // while it runs. The checks above are made for each send, so a watcher removed by the
            // first gets no second.
            const std::function<void(const InputEvent&)> handler = w->handler;
            handler(e);
        };
        send(event.type, event);
        if (flags) send(EventType::FlagsChanged, changed);
    }
}

std::unique_ptr<EventTap> X11Input::createEventTap(const EventTapOptions& options,
                                                   TapCallback callback) {
    // Wheel, key and click conditions need grabs, which can swallow an event. Anything else is
    // watched through raw events and can't be held back, so it has to be listen-only. A null
    // result means the options can't be met.
    if (options.wheelModifiers || !options.keys.isEmpty() || !options.clickModifiers.isEmpty()) {
        return grabTap(options, std::move(callback));
    }
    if (!options.listenOnly || options.mask == 0 || (options.mask & ~kRawTypes) != 0) {
        return nullptr;
    }
    auto watcher = std::make_shared<Watcher>();
    watcher->mask = options.mask;
    // The callback's answer is dropped: raw events only report what happened, so there is nothing
    // to swallow.
    watcher->handler = [callback](const InputEvent& e) { callback(e); };
    taps_.append(watcher);
    updateSelection();
    return std::make_unique<WatchTap>(watcher);
}

std::unique_ptr<EventTap> X11Input::grabTap(const EventTapOptions& options, TapCallback callback) {
    const EventMask wheel = eventMaskBit(EventType::ScrollWheel);
    const bool isWheel = options.wheelModifiers && options.keys.isEmpty() && options.mask == wheel;
    const bool isKeys = !options.wheelModifiers && !options.keys.isEmpty() && options.mask != 0 &&
                        (options.mask & ~kKeyTypes) == 0 && options.clickModifiers.isEmpty();
    const EventMask clicks = eventMask({EventType::LeftMouseDown, EventType::LeftMouseUp});
    const bool isClick = !options.wheelModifiers && options.keys.isEmpty() &&
                         !options.clickModifiers.isEmpty() && options.mask != 0 &&
                         (options.mask & ~clicks) == 0;
    // The mask may hold only types that the chosen kind of grab produces: a tap on keys that also
    // asks for LeftMouseDown is refused as a whole.
    if (!isWheel && !isKeys && !isClick) return nullptr;
    const std::shared_ptr<InputHub> hub = hub_;
    const bool listenOnly = options.listenOnly;
    const EventMask mask = options.mask;
    std::shared_ptr<SmoothWatch> smooth;
    if (isWheel) {
        smooth = std::make_shared<SmoothWatch>();
        smooth->modifiers = *options.wheelModifiers;
        smooth->callback = callback;
        smooth->listenOnly = listenOnly;
    }
    // The callback's answer to a press: pass the event on or swallow it.
    auto handler = [hub, callback, listenOnly, mask](int keyCode, const GrabEvent& g) {
        InputEvent e;
        e.location = hub->screenOf(g.root);
        e.globalLocation = hub->globalOf(g.root);
        e.modifierFlags = flagsOfMask(g.state, hub->keyMap().bits());
        e.timestamp = hub->loop().now();
        if (keyCode == kClickCode) {
            e.type = g.released ? EventType::LeftMouseUp : EventType::LeftMouseDown;
            e.clickCount = 1;
        } else if (keyCode < 0) {
            // The code -1 says only that it is the wheel; the direction comes from the X button in
            // detail.
            wheelDeltas(g.detail, e);
        } else {
            e.type = g.released ? EventType::KeyUp : EventType::KeyDown;
            e.keyCode = keyCode;
        }
        // Grabs report press and release, so a type that was not asked for is passed on without
        // calling the callback. With KeyDown alone in the mask, the KeyUp ends here.
        if (!(mask & eventMaskBit(e.type))) return true;
        const TapResult result = callback(e);
        // An empty result swallows the event, except for a listen-only tap, which has no say.
        return listenOnly || result.has_value();
    };
    QList<std::shared_ptr<Grab>> grabs;
    if (isWheel) {
        auto g = std::make_shared<Grab>();
        g->kind = Grab::Kind::Wheel;
        g->flags = *options.wheelModifiers;
        // A synchronous X grab freezes the device until the client lets it go on, which leaves
        // time for the handler's answer. Hot keys don't set this, as they pass nothing on.
        g->sync = true;
        // Clicks emulated from a smooth run repeat its movement: not counted.
        g->handler = [handler, smooth](const GrabEvent& e) {
            const std::optional<bool> emulated = smooth->phases.emulatedClick();
            // A value settles the click without calling the callback; without one it is a click of
            // its own and goes through the common handler as a line.
            return emulated ? *emulated : handler(-1, e);
        };
        grabs.append(g);
    }
    for (std::uint64_t flags : options.clickModifiers) {
        auto g = std::make_shared<Grab>();
        g->kind = Grab::Kind::Click;
        g->flags = flags;
        g->sync = true;
        g->handler = [handler](const GrabEvent& e) { return handler(kClickCode, e); };
        grabs.append(g);
    }
    for (const KeyCombination& k : options.keys) {
        auto g = std::make_shared<Grab>();
        g->keyCode = k.keyCode;
        g->flags = k.modifierFlags;
        g->sync = true;
        g->handler = [handler, code = k.keyCode](const GrabEvent& e) { return handler(code, e); };
        grabs.append(g);
    }
    // All or nothing: if the third grab is refused, the first two are released and there is no
    // tap. Only a later setEnabled(true) puts up with a missing grab.
    for (qsizetype i = 0; i < grabs.size(); ++i) {
        if (hub_->grab(grabs[i]) == HotKeyStatus::ok) continue;
        for (qsizetype j = 0; j < i; ++j) hub_->ungrab(grabs[j]);
        return nullptr;
    }
    if (smooth) {
        // Added only once the grabs hold, so a refused tap neither gets smooth events nor selects
        // the raw ones.
        smooth_.append(smooth);
        updateSelection();
    }
    return std::make_unique<GrabTap>(hub_, grabs, smooth);
}

Point X11Input::mouseLocation() const {
    const std::optional<InputHub::Pointer> p = hub_->queryPointer();
    return p ? hub_->screenOf(p->root) : Point{};
}

std::uint32_t X11Input::pressedMouseButtons() const {
    const std::optional<InputHub::Pointer> p = hub_->queryPointer();
    if (!p) return 0;
    // The bits follow Button::number, not X's order: X button 3 (right) sets 2 and X button 2
    // (middle) sets 4. The core state has no mask for buttons 8 and 9, so these are missing here.
    std::uint32_t bits = 0;
    if (p->mask & kButton1) bits |= 1u;
    if (p->mask & kButton3) bits |= 2u;
    if (p->mask & kButton2) bits |= 4u;
    return bits;
}

std::uint64_t X11Input::modifierFlags() const {
    const std::optional<InputHub::Pointer> p = hub_->queryPointer();
    return p ? flagsOfMask(p->mask, hub_->keyMap().bits()) : 0;
}

void X11Input::warpCursor(Point global) {
    Connection& c = hub_->conn();
    const QPoint to = hub_->rootOfGlobal(global);
    // With no source window the move is unconditional and the four zeros of the source rectangle
    // don't matter. The target is relative to the root window, in the protocol's 16-bit
    // coordinates.
    xcb_warp_pointer(c.raw(), XCB_NONE, c.root(), 0, 0, 0, 0, std::int16_t(to.x()),
                     std::int16_t(to.y()));
    // Done when this returns, as a read of the location right after expects.
    hub_->sync();
}

void X11Input::postEvent(const InputEvent& event) {
    Connection& conn = hub_->conn();
    xcb_connection_t* c = conn.raw();
    const QPoint at = hub_->rootOfScreen(event.location);
    auto fake = [&](std::uint8_t type, std::uint8_t detail) {
        // XTEST uses the position for motion only, where a detail of 0 means absolute coordinates;
        // for keys and buttons it is ignored.
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, conn.root(), std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
    };
    auto click = [&](std::uint8_t button) {
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    };
    switch (event.type) {
        case EventType::KeyDown:
        case EventType::KeyUp: {
            // Several keycodes may give the same key: the first is used, and with none nothing is
            // sent. The event's modifierFlags are not read, so modifiers have to be posted as keys
            // of their own.
            const QList<xcb_keycode_t> keys = hub_->keyMap().keycodes(event.keyCode);
            if (keys.isEmpty()) return;
            fake(event.type == EventType::KeyDown ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keys.first());
            break;
        }
        case EventType::LeftMouseDown:
        case EventType::RightMouseDown:
        case EventType::OtherMouseDown:
            // A button event happens wherever the pointer is, so the pointer has to be moved to
            // the location first.
            fake(XCB_MOTION_NOTIFY, 0);
            fake(XCB_BUTTON_PRESS, xButtonOf(event));
            break;
        case EventType::LeftMouseUp:
        case EventType::RightMouseUp:
        case EventType::OtherMouseUp:
            fake(XCB_MOTION_NOTIFY, 0);
            fake(XCB_BUTTON_RELEASE, xButtonOf(event));
            break;
        case EventType::MouseMoved:
        case EventType::LeftMouseDragged:
        case EventType::RightMouseDragged:
        case EventType::OtherMouseDragged:
            fake(XCB_MOTION_NOTIFY, 0);
            break;
        case EventType::ScrollWheel: {
            // A wheel knows whole clicks only, so the deltas are rounded: 2.6 makes three clicks
            // of button 4 and 0.3 makes none. The signs match wheelDeltas(): positive is up or
            // left.
            const int lines = qRound(event.scrollDeltaY);
            for (int i = 0; i < std::abs(lines); ++i) click(lines > 0 ? 4 : 5);
            const int columns = qRound(event.scrollDeltaX);
            for (int i = 0; i < std::abs(columns); ++i) click(columns > 0 ? 6 : 7);
            break;
        }
        default:
            return;
    }
    // Sends what was queued but does not wait for it: unlike after warpCursor(), the server may
    // not have acted yet when this returns.
    xcb_flush(c);
}

bool X11Input::setPointerBarriers(const QList<PointerBarrier>& barriers) {
    // Barriers keep the pointer from pushing a bottom dock onto another
    // monitor. With no dock at the bottom there is nothing to push, and a
    // barrier would only cost the bottom of every other monitor.
    if (!barriers.isEmpty() && !hub_->hasBottomDock()) return hub_->setBarriers({});
    // An empty list comes here without the dock being asked about, so clearing the barriers works
    // in either case.
    return hub_->setBarriers(barriers);
}

bool X11Input::hasBottomDock() {
    return hub_->hasBottomDock();
}

}  // namespace ordivo::x11
