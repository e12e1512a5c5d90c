/*
 * Turns hot key registrations into key grabs on the shared input hub and reports presses and
 * releases to one handler. A grab's callback only posts to the main loop; the posted turn looks
 * the handler up then, so one set in between gets the event.
 */
#include <algorithm>

#include "platform/x11/x11_input.h"

namespace ordivo::x11 {

X11HotKeys::X11HotKeys(std::shared_ptr<InputHub> hub, MainLoop& loop)
    : hub_(std::move(hub)), loop_(loop) {}

X11HotKeys::~X11HotKeys() {
    for (const Registered& r : std::as_const(keys_)) hub_->ungrab(r.grab);
}

void X11HotKeys::setHandler(Handler handler) {
    *handler_ = std::move(handler);
}

HotKeyRegistration X11HotKeys::registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                              std::uint32_t modifiers) {
    auto grab = std::make_shared<Grab>();
    grab->kind = Grab::Kind::Key;
    grab->keyCode = int(keyCode);
    grab->flags = flagsOfHotKeyModifiers(modifiers);
    // Held weakly: a turn still queued when this object is gone finds nothing to call.
    const std::weak_ptr<Handler> handler = handler_;
    MainLoop* loop = &loop_;
    grab->handler = [handler, loop, id](const GrabEvent& e) {
        // Reported on a later turn, as every other system notification.
        loop->post([handler, id, released = e.released] {
            const std::shared_ptr<Handler> h = handler.lock();
            if (h && *h) (*h)(id, released);
        });
        return false;
    };
    const int status = hub_->grab(grab);
    if (status != HotKeyStatus::ok) return {status, std::nullopt};
    // Only a grab that succeeded uses up a ref and is kept, so the destructor never ungrabs one
    // that was refused.
    const HotKeyRef ref{next_++};
    keys_.append(Registered{ref, id, grab});
    return {HotKeyStatus::ok, ref};
}

int X11HotKeys::unregisterHotKey(HotKeyRef ref) {
    const auto it = std::find_if(keys_.begin(), keys_.end(),
                                 [ref](const Registered& r) { return r.ref == ref; });
    if (it == keys_.end()) return HotKeyStatus::unavailable;
    // Before the erase, which makes the iterator invalid.
    hub_->ungrab(it->grab);
    keys_.erase(it);
    return HotKeyStatus::ok;
}

}  // namespace ordivo::x11
