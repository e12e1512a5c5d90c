#pragma once

// The keyboard side of the X11 backend that needs no server: the positional
// key codes of the system code (US key positions) and their keysyms and
// evdev scan codes, and the arithmetic of X modifier masks (lock variants,
// hot-key modifiers, event flags). No X11 header: unit-tested without a
// server.

#include <QList>
#include <cstdint>
#include <optional>

namespace ordivo::x11 {

// The core protocol's modifier bits.
namespace XMod {
inline constexpr std::uint16_t shift = 0x01;
inline constexpr std::uint16_t lock = 0x02;
inline constexpr std::uint16_t control = 0x04;
inline constexpr std::uint16_t mod1 = 0x08;
inline constexpr std::uint16_t mod2 = 0x10;
inline constexpr std::uint16_t mod3 = 0x20;
inline constexpr std::uint16_t mod4 = 0x40;
inline constexpr std::uint16_t mod5 = 0x80;
inline constexpr std::uint16_t all = 0xFF;
}  // namespace XMod

// The keysym of a key code's key on a US keyboard (lower case for
// letters); none for codes the table does not know.
std::optional<std::uint32_t> keysymOfKeyCode(int keyCode);
// The key code whose key carries `keysym` (upper case letters fold to
// lower case); none when no key of the table does.
std::optional<int> keyCodeOfKeysym(std::uint32_t keysym);
// The X keycode of a key code's position on an evdev keyboard (scan code +
// 8), for layouts that lack the key's symbol.
std::optional<std::uint8_t> positionalKeycode(int keyCode);
// The reverse, for keys whose symbol the table does not know.
std::optional<int> keyCodeAtPosition(std::uint8_t keycode);

// Where the keyboard's modifier map puts the modifiers that vary between
// keyboards; 0 for a modifier that is not mapped.
struct ModifierBits {
    std::uint16_t super = XMod::mod4;
    std::uint16_t numLock = XMod::mod2;
    std::uint16_t scrollLock = 0;
    friend bool operator==(const ModifierBits&, const ModifierBits&) = default;
};

// The lock modifiers grabs must ignore: Caps Lock, Num Lock, Scroll Lock.
std::uint16_t lockMask(const ModifierBits& bits);
// Every combination of the lock modifiers, starting with none; a grab is
// made once per entry so that it works whatever lock is on.
QList<std::uint16_t> lockVariants(const ModifierBits& bits);
// The event modifier flags (ModifierFlag) of hot-key modifiers
// (HotKeyModifier bits).
std::uint64_t flagsOfHotKeyModifiers(std::uint32_t modifiers);
// The X mask of event modifier flags (ModifierFlag bits; caps lock left out).
std::uint16_t maskOfFlags(std::uint64_t flags, const ModifierBits& bits);
// The event modifier flags (ModifierFlag) of an X state mask.
std::uint64_t flagsOfMask(std::uint16_t state, const ModifierBits& bits);

// The modifier bits from the keysyms on each modifier's keys: `keysyms[i]`
// lists the keysyms of the keys the modifier map puts on modifier i (0
// Shift, 1 Lock, 2 Control, 3..7 Mod1..Mod5). Unmapped modifiers read 0;
// Super defaults to Mod4 when no modifier carries it.
ModifierBits modifierBitsOf(const QList<QList<std::uint32_t>>& keysyms);

}  // namespace ordivo::x11
