#include "engine/native/desktop_switch.h"

#include <memory>
#include <mutex>

#include "platform/platform.h"

namespace ordivo::native {

namespace {

DesktopSwitching& session() {
    return Platform::current().desktopSwitching();
}

bool isGesture(EventType type) {
    return type == EventType::Gesture || type == EventType::DockControl;
}

bool isHorizontalDockSwipe(const InputEvent& event) {
    return event.type == EventType::DockControl &&
           event.integerFields.value(GestureField::kind) == kDockSwipeKind &&
           (event.integerFields.value(GestureField::motion) & 0xFFFF) == kHorizontalMotion;
}

// A real horizontal desktop swipe while suppression is on, by its phase.
TapResult trackSwipe(ModuleState& state, const InputEvent& event) {
    switch (event.integerFields.value(GestureField::phase)) {
        case SwipePhase::began:
            state.tracking = true;
            return std::nullopt;
        case SwipePhase::cancelled:
        case SwipePhase::ended:
            // The system never sees the swipe begin, so it need not see it end.
            if (state.tracking.exchange(false)) return std::nullopt;
            return event;
        default:
            if (state.tracking) return std::nullopt;
            return event;
    }
}

}  // namespace

namespace {

// The state of the current context. The sources' handlers hold on to the
// state they were installed with, so a context that is current again after
// another one still finds its own sources' state alive.
std::shared_ptr<ModuleState> currentState() {
    static std::mutex mutex;
    static std::shared_ptr<ModuleState> state;
    static std::uint64_t generation = 0;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::uint64_t now = Platform::current().generation();
    if (!state || generation != now) {
        state = std::make_shared<ModuleState>();
        generation = now;
    }
    return state;
}

}  // namespace

ModuleState& moduleState() {
    return *currentState();
}

bool ds_post_switch(DSDirection direction) {
    return session().postSwitch(direction);
}

bool ds_tap_install() {
    const std::shared_ptr<ModuleState> state = currentState();
    if (state->tap) return true;
    state->tap = session().installGestureSource(
        QString::fromLatin1(kGestureThreadName),
        [state](const InputEvent& e) { return tap_callback(*state, e); });
    return state->tap;
}

void ds_tap_set_suppress(bool on) {
    ModuleState& state = moduleState();
    state.suppress = on;
    if (!on) state.tracking = false;
}

bool ds_keys_install(DSKeyHandler handler) {
    const std::shared_ptr<ModuleState> state = currentState();
    if (state->keyTap) return true;
    state->keyHandler = handler;
    state->keyTap = session().installKeySource(
        QString::fromLatin1(kKeyThreadName),
        [state](const InputEvent& e) { return key_tap_callback(*state, e); });
    return state->keyTap;
}

void ds_keys_configure(bool enabled, std::int32_t code0, std::uint64_t flags0, std::int32_t code1,
                       std::uint64_t flags1) {
    ModuleState& state = moduleState();
    state.keyCode[0] = code0;
    state.keyFlags[0] = flags0 & kKeyModifierMask;
    state.keyCode[1] = code1;
    state.keyFlags[1] = flags1 & kKeyModifierMask;
    state.keysEnabled = enabled;
    // The session hands over only the combinations that can match.
    QList<KeyCombination> keys;
    for (int i = 0; enabled && i < 2; ++i) {
        if (state.keyCode[i] >= 0) keys.append({state.keyCode[i], state.keyFlags[i]});
    }
    session().setKeyCombinations(keys);
}

TapResult tap_callback(ModuleState& state, const InputEvent& event) {
    if (!state.suppress) {
        state.tracking = false;
        return event;
    }
    // Posted by some process: not the trackpad's.
    if (isGesture(event.type) && event.sourcePid != 0) return event;
    if (event.type == EventType::Gesture) {
        if (state.tracking) return std::nullopt;
        return event;
    }
    if (!isHorizontalDockSwipe(event)) return event;
    return trackSwipe(state, event);
}

bool key_tap_callback(ModuleState& state, const InputEvent& event) {
    if (event.type == EventType::KeyUp) {
        // Modifiers and the enabled flag play no part on release: a press
        // that was swallowed has its release swallowed too.
        bool swallow = false;
        for (int i = 0; i < 2; ++i) {
            if (state.keyCode[i] == event.keyCode && state.keyHeld[i].exchange(false)) {
                swallow = true;
            }
        }
        return swallow;
    }
    if (event.type != EventType::KeyDown || !state.keysEnabled) return false;
    const std::uint64_t flags = event.modifierFlags & kKeyModifierMask;
    for (int i = 0; i < 2; ++i) {
        if (state.keyCode[i] < 0 || state.keyCode[i] != event.keyCode ||
            state.keyFlags[i] != flags) {
            continue;
        }
        state.keyHeld[i] = true;
        if (event.isRepeat) return true;
        if (DSKeyHandler handler = state.keyHandler) handler(i);
        return true;
    }
    return false;
}

}  // namespace ordivo::native
