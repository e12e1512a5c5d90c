/*
 * Sends made-up input through a simulated desktop: taps first, then the recorded input state, then
 * hot keys, then global monitors. A tap may drop or rewrite an event before the later stages see
 * it, and a matching hot key keeps its key from the monitors. Events for the program's own windows
 * skip taps and hot keys and go straight to local monitors. Tap and local handlers run in place,
 * while hot key and global handlers are posted to the loop. Pasteboard, pictures and login item
 * are imitated from plain fields on Desktop, which tests of state can set and read.
 */
#include <QColor>
#include <algorithm>

#include "platform/process_memory.h"
#include "platform/sim/desktop_internal.h"

namespace ordivo::sim {

namespace {

// Only these four flags count. Others are dropped, so an event with an extra flag still matches a
// hot key registered without it.
std::uint32_t hotKeyModifiers(std::uint64_t flags) {
    std::uint32_t m = 0;
    if (flags & ModifierFlag::command) m |= HotKeyModifier::command;
    if (flags & ModifierFlag::shift) m |= HotKeyModifier::shift;
    if (flags & ModifierFlag::option) m |= HotKeyModifier::option;
    if (flags & ModifierFlag::control) m |= HotKeyModifier::control;
    return m;
}

bool inMask(EventMask mask, EventType type) {
    return (mask & eventMaskBit(type)) != 0;
}

std::uint32_t buttonBit(EventType type, int buttonNumber) {
    switch (type) {
        case EventType::LeftMouseDown:
        case EventType::LeftMouseUp:
            return 1u;
        case EventType::RightMouseDown:
        case EventType::RightMouseUp:
            return 2u;
        case EventType::OtherMouseDown:
        case EventType::OtherMouseUp:
            // Clamped so that the shift stays within 32 bits and button 0 or 1 cannot pass for
            // left or right. Button 3 gives 8; button 40 uses bit 31.
            return 1u << std::clamp(buttonNumber, 2, 31);
        default:
            return 0;
    }
}

}  // namespace

// --- Input

void Desktop::inject(InputEvent event) {
    // Overwrites whatever the caller put in the timestamp and global location; the local location
    // is the one that counts.
    event.timestamp = loop_.now();
    event.globalLocation = toGlobal(event.location);
    // A dropped event leaves flags, buttons and mouse position untouched. Otherwise the state is
    // taken from the event as the taps left it.
    if (!runTaps(event)) return;
    updateInputState(event);
    if (event.type == EventType::KeyDown || event.type == EventType::KeyUp) {
        for (const auto& key : hotKeys_) {
            // Matches presses and releases alike. The key is consumed even when dispatchHotKey
            // reports nothing, as for a repeat or with no handler set.
            if (key->keyCode == std::uint32_t(event.keyCode) &&
                key->modifiers == hotKeyModifiers(event.modifierFlags)) {
                dispatchHotKey(event);
                return;  // a hot key consumes its key
            }
        }
    }
    dispatchMonitors(event);
}

bool Desktop::runTaps(InputEvent& event) {
    // Dead taps are cleared out here, at the start of the next event, rather than at the moment
    // they die.
    taps_.erase(std::remove_if(taps_.begin(), taps_.end(), [](const auto& t) { return !t->alive; }),
                taps_.end());
    // Callbacks may make or drop taps: walk a copy.
    const std::vector<std::shared_ptr<Tap>> taps = taps_;
    for (const auto& tap : taps) {
        // Tested again for each tap, because an earlier callback in this pass may have disabled or
        // dropped it.
        if (!tap->alive || !tap->enabled || !tapSees(tap->options, event)) continue;
        const Point before = event.globalLocation;
        TapResult result = tap->callback(event);
        // A listening tap has been called by now, but its result can neither drop nor replace the
        // event.
        if (tap->options.listenOnly) continue;
        if (!result) return false;
        event = *result;
        // The local location is recomputed only if the tap moved the global one, so a change made
        // to the local location alone is kept.
        if (event.globalLocation != before) event.location = fromGlobal(event.globalLocation);
    }
    return true;
}

void Desktop::updateInputState(const InputEvent& event) {
    // Taken from every event, so mouse and scroll events also update the modifier flags.
    flags_ = event.modifierFlags;
    switch (event.type) {
        case EventType::KeyDown:
        case EventType::KeyUp:
        case EventType::FlagsChanged:
            // Key events stop here so that their location does not move the mouse.
            return;
        case EventType::LeftMouseDown:
        case EventType::RightMouseDown:
        case EventType::OtherMouseDown:
            // One bit per held button: left then right down gives 3, and releasing left leaves 2.
            buttons_ |= buttonBit(event.type, event.buttonNumber);
            break;
        case EventType::LeftMouseUp:
        case EventType::RightMouseUp:
        case EventType::OtherMouseUp:
            buttons_ &= ~buttonBit(event.type, event.buttonNumber);
            break;
        default:
            break;
    }
    mouse_ = event.location;
}

void Desktop::dispatchHotKey(const InputEvent& event) {
    // Repeats are swallowed, so holding a key down reports a single press.
    if (event.isRepeat || !hotKeyHandler_) return;
    for (const auto& key : hotKeys_) {
        if (key->keyCode != std::uint32_t(event.keyCode) ||
            key->modifiers != hotKeyModifiers(event.modifierFlags)) {
            continue;
        }
        const bool released = event.type == EventType::KeyUp;
        // Handler and id are copied, so a press already posted still arrives if the hot key is
        // unregistered or the handler replaced meanwhile.
        HotKeys::Handler handler = hotKeyHandler_;
        const std::uint32_t id = key->id;
        loop_.post([handler, id, released] { handler(id, released); });
        // The first match is enough, since registerHotKey refuses a second key with the same code
        // and modifiers.
        return;
    }
}

void Desktop::dispatchMonitors(const InputEvent& event) {
    for (const auto& m : monitors_) {
        if (!m->global || !inMask(m->mask, event.type)) continue;
        // The posted call carries a token, not a pointer, and looks the monitor up again when it
        // runs. A monitor removed in between gets nothing.
        const std::uint64_t token = m->token;
        std::shared_ptr<Desktop*> self = self_;
        loop_.post([self, token, event] {
            Desktop* d = *self;
            if (!d) return;
            for (const auto& m : d->monitors_) {
                if (m->token == token) {
                    // Copied before the call, because a handler that removes its own monitor would
                    // otherwise destroy the function being run.
                    Input::GlobalHandler handler = m->global;
                    handler(event);
                    return;
                }
            }
        });
    }
}

std::optional<InputEvent> Desktop::injectToOwnWindows(InputEvent event) {
    event.timestamp = loop_.now();
    event.globalLocation = toGlobal(event.location);
    updateInputState(event);
    // Collected first, so a handler may add or remove monitors without disturbing the walk. One
    // removed by an earlier handler is still called for this event.
    std::vector<Input::LocalHandler> handlers;
    for (const auto& m : monitors_) {
        if (m->local && inMask(m->mask, event.type)) handlers.push_back(m->local);
    }
    std::optional<InputEvent> current = event;
    for (const auto& h : handlers) {
        // Each handler receives what the previous one returned, oldest monitor first. An empty
        // result ends the chain and tells the caller that the event was swallowed.
        current = h(*current);
        if (!current) break;
    }
    return current;
}

void Desktop::injectMouse(EventType type, Point location, std::uint64_t flags) {
    InputEvent e;
    e.type = type;
    e.location = location;
    e.modifierFlags = flags;
    // Only left button events count as a click; moves, drags and the other buttons carry 0.
    e.clickCount = (type == EventType::LeftMouseDown || type == EventType::LeftMouseUp) ? 1 : 0;
    inject(e);
}

void Desktop::injectKey(int keyCode, bool down, std::uint64_t flags, bool repeat) {
    InputEvent e;
    e.type = down ? EventType::KeyDown : EventType::KeyUp;
    // Key events carry the current mouse position, as taps and monitors receive a location with
    // every event.
    e.location = mouse_;
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    e.isRepeat = repeat;
    inject(e);
}

void Desktop::injectScroll(Point location, double dx, double dy, int phase, int momentumPhase,
                           std::uint64_t flags) {
    InputEvent e;
    e.type = EventType::ScrollWheel;
    e.location = location;
    e.scrollDeltaX = dx;
    e.scrollDeltaY = dy;
    // A scroll with either phase set counts as precise; one with both phases at none passes for a
    // plain wheel step.
    e.hasPreciseScrollingDeltas = phase != EventPhase::none || momentumPhase != EventPhase::none;
    e.phase = phase;
    e.momentumPhase = momentumPhase;
    e.modifierFlags = flags;
    inject(e);
}

void Desktop::disableTap(const EventTap* tap, bool byTimeout) {
    for (const auto& t : taps_) {
        if (t->handle != tap || !t->alive) continue;
        // Cleared before the callback is told, so a callback that switches the tap on again has
        // the last word. The tap stays in the list, and runTaps passes over it while disabled.
        t->enabled = false;
        InputEvent e;
        e.type = byTimeout ? EventType::TapDisabledByTimeout : EventType::TapDisabledByUserInput;
        e.timestamp = loop_.now();
        t->callback(e);
    }
}

void Desktop::warp(Point global) {
    // Takes global coordinates, while mouse_ is local. No event is made, so taps and monitors do
    // not notice the move; warps keeps a record of it.
    warps.append(global);
    mouse_ = fromGlobal(global);
}

Input::MonitorToken SimInput::addGlobalMonitor(EventMask mask, GlobalHandler handler) {
    auto m = std::make_unique<Desktop::Monitor>();
    m->token = d_.nextToken_++;
    m->mask = mask;
    // Global and local monitors share one list and one token counter. Each sets only its own
    // handler, and the dispatching code skips entries whose handler is empty.
    m->global = std::move(handler);
    d_.monitors_.push_back(std::move(m));
    return d_.monitors_.back()->token;
}

Input::MonitorToken SimInput::addLocalMonitor(EventMask mask, LocalHandler handler) {
    auto m = std::make_unique<Desktop::Monitor>();
    m->token = d_.nextToken_++;
    m->mask = mask;
    m->local = std::move(handler);
    d_.monitors_.push_back(std::move(m));
    return d_.monitors_.back()->token;
}

void SimInput::removeMonitor(MonitorToken token) {
    auto& list = d_.monitors_;
    // An unknown token removes nothing. Global events already posted for this token find no
    // monitor and end quietly.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [token](const auto& m) { return m->token == token; }),
               list.end());
}

std::unique_ptr<EventTap> SimInput::createEventTap(const EventTapOptions& options,
                                                   TapCallback callback) {
    // Both conditions are checked only at creation; a null result tells the caller that no tap was
    // made.
    if (!d_.tapsAvailable_ || !d_.trusted_) return nullptr;
    auto tap = std::make_shared<Desktop::Tap>();
    tap->options = options;
    tap->callback = std::move(callback);
    // The handle and the list share one Tap, so disableTap can find the entry by the handle's
    // address.
    auto handle = std::make_unique<SimEventTap>(tap);
    // Every tap is inserted at the head: the newest sees events first.
    d_.taps_.insert(d_.taps_.begin(), tap);
    return handle;
}

// --- Hot keys

void Desktop::takeHotKey(std::uint32_t keyCode, std::uint32_t modifiers) {
    // Blocks the combination for registerHotKey without adding a hot key, so key events never
    // match it.
    takenKeys_.insert({keyCode, modifiers});
}

HotKeyRegistration Desktop::registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                           std::uint32_t modifiers) {
    // Tested first, so the status is unavailable even for a combination that is also taken.
    if (!hotKeysAvailable_) return {HotKeyStatus::unavailable, std::nullopt};
    const bool ours = std::any_of(hotKeys_.cbegin(), hotKeys_.cend(), [&](const auto& k) {
        return k->keyCode == keyCode && k->modifiers == modifiers;
    });
    // Code and modifiers must both match to collide: the same key with other modifiers is free.
    // The id is not compared, so two keys may share one.
    if (ours || takenKeys_.count({keyCode, modifiers})) return {HotKeyStatus::taken, std::nullopt};
    auto key = std::make_unique<HotKey>();
    // The reference is a fresh number separate from the caller's id. Unregistering goes by
    // reference, while the handler is given the id.
    key->ref = HotKeyRef{nextHotKey_++};
    key->id = id;
    key->keyCode = keyCode;
    key->modifiers = modifiers;
    const HotKeyRef ref = key->ref;
    hotKeys_.push_back(std::move(key));
    return {HotKeyStatus::ok, ref};
}

int Desktop::unregisterHotKey(HotKeyRef ref) {
    const auto before = hotKeys_.size();
    hotKeys_.erase(std::remove_if(hotKeys_.begin(), hotKeys_.end(),
                                  [ref](const auto& k) { return k->ref == ref; }),
                   hotKeys_.end());
    // The list shrinks only if the reference matched, so an unknown or already removed one gives
    // unavailable.
    return hotKeys_.size() < before ? HotKeyStatus::ok : HotKeyStatus::unavailable;
}

QList<std::uint32_t> Desktop::registeredHotKeys() const {
    QList<std::uint32_t> ids;
    for (const auto& k : hotKeys_) ids.append(k->id);
    return ids;
}

// --- Pasteboard

void Desktop::copyFromOtherApp(const QMap<QString, QByteArray>& representations,
                               std::optional<std::int32_t> owner) {
    pasteboard.representations = representations;
    // Old file URLs go too, so nothing from the earlier contents mixes with the new ones. The
    // whole copy counts as one change.
    pasteboard.fileUrls.clear();
    pasteboard.owner = owner;
    pasteboardChanged();
}

void Desktop::pasteboardChanged() {
    // The count rises at once but the handler hears of it later. Two quick writes raise it by 2
    // and post two calls, and both may see the final contents.
    ++pasteboard.changeCount;
    // Read when it runs: a handler set or removed meanwhile is the one told.
    loop_.post([this] {
        if (pasteboard.changeHandler) pasteboard.changeHandler();
    });
}

QStringList SimPasteboard::types() const {
    QStringList t = d_.pasteboard.representations.keys();
    // File URLs are kept apart from the representations, so their type is added by hand. data does
    // not look at that list.
    if (!d_.pasteboard.fileUrls.isEmpty()) t.append(PasteboardType::fileUrl);
    return t;
}

std::optional<QByteArray> SimPasteboard::data(const QString& type) const {
    auto it = d_.pasteboard.representations.constFind(type);
    if (it == d_.pasteboard.representations.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> SimPasteboard::string(const QString& type) const {
    const std::optional<QByteArray> bytes = data(type);
    // A missing type gives no value, while a type holding no bytes gives an empty string.
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::int64_t SimPasteboard::clearContents() {
    d_.pasteboard.representations.clear();
    d_.pasteboard.fileUrls.clear();
    d_.pasteboard.owner = std::nullopt;
    d_.pasteboardChanged();
    // Read after pasteboardChanged, so it already includes this clearing.
    return d_.pasteboard.changeCount;
}

bool SimPasteboard::setData(const QByteArray& data, const QString& type) {
    // Adds or replaces one type and leaves the others, the file URLs and the owner alone. Callers
    // that want only this type clear first.
    d_.pasteboard.representations.insert(type, data);
    d_.pasteboardChanged();
    return true;
}

bool SimPasteboard::setString(const QString& text, const QString& type) {
    return setData(text.toUtf8(), type);
}

bool SimPasteboard::writeFileUrls(const QList<QUrl>& urls) {
    // Adds to the URLs already there, so writing one and then two more leaves three.
    d_.pasteboard.fileUrls.append(urls);
    d_.pasteboardChanged();
    return true;
}

bool SimPasteboard::setConcealedString(const QString& text) {
    // Text and markers go in with one assignment and one change, so a change handler does not find
    // the text without its concealed marker.
    d_.pasteboard.representations = {{PasteboardType::string, text.toUtf8()},
                                     {PasteboardType::passwordManagerHint, "secret"},
                                     {PasteboardType::concealed, QByteArray()}};
    d_.pasteboard.fileUrls.clear();
    d_.pasteboard.owner = std::nullopt;
    d_.pasteboardChanged();
    return true;
}

// --- Pictures

bool SimScreenCapture::request() {
    // Every request is counted, granted or not. A permission once given is not withdrawn here,
    // even if captureGrantedOnRequest is turned off later.
    ++d_.captureRequests;
    if (d_.captureGrantedOnRequest) d_.capturePermission = true;
    return d_.capturePermission;
}

void SimScreenCapture::captureWindow(std::uint32_t number, QSize pixels, ImageHandler handler) {
    // Recorded before any check, so failed captures appear in the list as well.
    d_.windowCaptures.append(number);
    const bool known = d_.windowNumberInUse(number);
    // Decided here, before the task is handed over. The task then needs only copied values and
    // reads no desktop state.
    const bool taken =
        d_.capturePermission && known && !d_.failingCaptures.count(number) && !pixels.isEmpty();
    executor_.run<QImage>(
        d_.loop(),
        [taken, number, pixels] {
            // A refused capture still reports back, with a null image.
            if (!taken) return QImage();
            // A flat picture whose colour tells the windows apart.
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            // Asked for before fill, which is the first write to the pixels.
            ProcessMemory::preferLargePages(image.bits(), image.sizeInBytes());
            // The hue steps by 47 degrees per number: 7 gives 329, and 8 gives 376, wrapped to 16.
            // As 47 and 360 share no factor, small consecutive numbers repeat a hue only after 360
            // windows.
            image.fill(QColor::fromHsv(int(number * 47 % 360), 160, 200));
            return image;
        },
        [handler = std::move(handler)](QImage image) { handler(image); });
}

void SimScreenCapture::captureDisplay(std::uint32_t display, const Rect&, QSize pixels,
                                      const QList<std::uint32_t>&, ImageHandler handler) {
    QImage image;
    const QList<DisplayInfo> screens = d_.screens();
    // A display counts as known if it has a uuid or is among the current screens; either is
    // enough.
    const bool known = d_.uuidOfDisplay(display).has_value() ||
                       std::any_of(screens.cbegin(), screens.cend(),
                                   [display](const DisplayInfo& s) { return s.number == display; });
    if (d_.capturePermission && known && !pixels.isEmpty()) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        ProcessMemory::preferLargePages(image.bits(), image.sizeInBytes());
        // Every display gets the same colour, and the area and the window list passed in have no
        // effect on the picture.
        image.fill(QColor(40, 44, 52));
    }
    // The picture is painted in place but delivered through the loop. A refused capture delivers
    // the null image the same way.
    d_.loop().post([handler, image] { handler(image); });
}

// --- Login item

bool SimLoginItem::registerItem(QString* error) {
    // One switch makes both registering and removing fail. The status then stays as it was, and
    // the message is written only if the caller passed a place for it.
    if (d_.loginItemFails) {
        if (error) *error = QStringLiteral("the login item cannot be registered");
        return false;
    }
    d_.loginItemStatus = LoginItemStatus::Enabled;
    return true;
}

bool SimLoginItem::unregisterItem(QString* error) {
    if (d_.loginItemFails) {
        if (error) *error = QStringLiteral("the login item cannot be removed");
        return false;
    }
    // Set whether or not the item was registered before, so removing it twice succeeds both times.
    d_.loginItemStatus = LoginItemStatus::NotRegistered;
    return true;
}

}  // namespace ordivo::sim
