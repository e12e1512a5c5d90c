#pragma once

#include <cstdint>

#include "platform/input.h"

namespace ordivo::test {

// Short names of the modifier flags the tests put on key events.
inline constexpr std::uint64_t kControl = ModifierFlag::control;
inline constexpr std::uint64_t kOption = ModifierFlag::option;
inline constexpr std::uint64_t kShift = ModifierFlag::shift;
inline constexpr std::uint64_t kCapsLock = ModifierFlag::capsLock;
inline constexpr std::uint64_t kControlOption = kControl | kOption;

}  // namespace ordivo::test
