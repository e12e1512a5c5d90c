#pragma once

// The desktop-switching event module: a flat interface kept apart from the
// rest of the engine. It asks the session for a move to the neighbouring
// desktop, swallows the real trackpad desktop swipes while asked to, and
// swallows two configured key combinations, reporting which one went down.
//
// Its state is process-wide and atomic: the sources' handlers may run on
// threads of their own. A new platform context starts it afresh (the
// sources belong to the session they were installed on).

#include <atomic>
#include <cstdint>

#include "platform/desktop_switching.h"
#include "platform/input.h"

namespace ordivo::native {

// 0: the desktop to the left; 1: the one to the right. Key 0 reports 0 and
// key 1 reports 1.
using DSDirection = DesktopDirection;
// Called on the key source's thread when a configured key goes down.
using DSKeyHandler = void (*)(DSDirection);

// Shift, control, option and command: caps lock and the function key never
// take part in a combination.
inline constexpr std::uint64_t kKeyModifierMask = 0x1E0000;

inline const char* const kGestureThreadName = "com.quentar.ordivo.gestures";
inline const char* const kKeyThreadName = "com.quentar.ordivo.keys";

// Quartz-numbered fields of gesture and dock-control events.
namespace GestureField {
inline constexpr int kind = 110;
inline constexpr int motion = 123;
inline constexpr int phase = 132;
}  // namespace GestureField
inline constexpr std::int64_t kDockSwipeKind = 23;
inline constexpr std::int64_t kHorizontalMotion = 1;
namespace SwipePhase {
inline constexpr std::int64_t began = 1;
inline constexpr std::int64_t changed = 2;
inline constexpr std::int64_t ended = 4;
inline constexpr std::int64_t cancelled = 8;
}  // namespace SwipePhase

struct ModuleState {
    // The gesture source was installed on this context.
    std::atomic<bool> tap{false};
    // Swallow real desktop swipes.
    std::atomic<bool> suppress{false};
    // A real desktop swipe is being swallowed.
    std::atomic<bool> tracking{false};
    std::atomic<bool> keyTap{false};
    std::atomic<DSKeyHandler> keyHandler{nullptr};
    // -1: no key.
    std::atomic<std::int32_t> keyCode[2] = {-1, -1};
    // Already masked with kKeyModifierMask.
    std::atomic<std::uint64_t> keyFlags[2] = {0, 0};
    std::atomic<bool> keysEnabled{false};
    // The key went down through the key source and its release is due.
    std::atomic<bool> keyHeld[2] = {false, false};
};

// The module's state for the current context.
ModuleState& moduleState();

// Asks for the move; true when the session took the request.
bool ds_post_switch(DSDirection direction);
// Installs the gesture source once; true when installed (also before).
bool ds_tap_install();
void ds_tap_set_suppress(bool on);
// Stores the handler and installs the key source once; true when installed.
// Installed before, the handler stays as it was.
bool ds_keys_install(DSKeyHandler handler);
void ds_keys_configure(bool enabled, std::int32_t code0, std::uint64_t flags0, std::int32_t code1,
                       std::uint64_t flags1);

// The sources' handlers, on the state given.
// A gesture or dock-control event: none swallows it.
TapResult tap_callback(ModuleState& state, const InputEvent& event);
// A key down or up: true swallows it.
bool key_tap_callback(ModuleState& state, const InputEvent& event);

}  // namespace ordivo::native
