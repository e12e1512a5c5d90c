/*
 * Translates between key codes, keysyms and X keycodes by searching one constant table, and
 * between modifier flags and X modifier masks by testing bits. A key lookup that finds no row
 * gives nullopt, so callers must be ready for keys outside the table. Where a keyboard's own
 * modifier layout matters, modifierBitsOf runs first: the ModifierBits it builds is what the mask
 * and lock functions take as input. Nothing here changes shared state.
 */
#include "platform/x11/x11_keymap.h"

#include <array>

#include "platform/hotkeys.h"
#include "platform/input.h"

namespace ordivo::x11 {

namespace {

// Printable keys carry their ASCII character as keysym, letters in lower case, because X gives
// those symbols the same numbers. The scan code is stored without the offset of 8 that X keycodes
// have; the positional lookups add it.
struct Key {
    int code;
    std::uint32_t keysym;
    std::uint8_t evdev;  // Linux input scan code
};

// US key positions: the key code, the symbol on that key, its scan code.
constexpr std::array kKeys = {
    Key{0, 'a', 30},
    Key{1, 's', 31},
    Key{2, 'd', 32},
    Key{3, 'f', 33},
    Key{4, 'h', 35},
    Key{5, 'g', 34},
    Key{6, 'z', 44},
    Key{7, 'x', 45},
    Key{8, 'c', 46},
    Key{9, 'v', 47},
    Key{11, 'b', 48},
    Key{12, 'q', 16},
    Key{13, 'w', 17},
    Key{14, 'e', 18},
    Key{15, 'r', 19},
    Key{16, 'y', 21},
    Key{17, 't', 20},
    Key{18, '1', 2},
    Key{19, '2', 3},
    Key{20, '3', 4},
    Key{21, '4', 5},
    Key{22, '6', 7},
    Key{23, '5', 6},
    Key{24, '=', 13},
    Key{25, '9', 10},
    Key{26, '7', 8},
    Key{27, '-', 12},
    Key{28, '8', 9},
    Key{29, '0', 11},
    Key{30, ']', 27},
    Key{31, 'o', 24},
    Key{32, 'u', 22},
    Key{33, '[', 26},
    Key{34, 'i', 23},
    Key{35, 'p', 25},
    Key{36, 0xff0d, 28},
    Key{37, 'l', 38},
    Key{38, 'j', 36},
    Key{39, '\'', 40},
    Key{40, 'k', 37},
    Key{41, ';', 39},
    Key{42, '\\', 43},
    Key{43, ',', 51},
    Key{44, '/', 53},
    Key{45, 'n', 49},
    Key{46, 'm', 50},
    Key{47, '.', 52},
    Key{48, 0xff09, 15},
    Key{49, ' ', 57},
    Key{50, '`', 41},
    Key{51, 0xff08, 14},
    Key{53, 0xff1b, 1},
    Key{117, 0xffff, 111},
    Key{115, 0xff50, 102},
    Key{119, 0xff57, 107},
    Key{116, 0xff55, 104},
    Key{121, 0xff56, 109},
    Key{123, 0xff51, 105},
    Key{124, 0xff53, 106},
    Key{125, 0xff54, 108},
    Key{126, 0xff52, 103},
    // Insert, where the extended keyboard has its Help key.
    Key{114, 0xff63, 110},
    Key{122, 0xffbe, 59},
    Key{120, 0xffbf, 60},
    Key{99, 0xffc0, 61},
    Key{118, 0xffc1, 62},
    Key{96, 0xffc2, 63},
    Key{97, 0xffc3, 64},
    Key{98, 0xffc4, 65},
    Key{100, 0xffc5, 66},
    Key{101, 0xffc6, 67},
    Key{109, 0xffc7, 68},
    Key{103, 0xffc8, 87},
    Key{111, 0xffc9, 88},
    // Modifier keys: command, shift, caps lock, option, control; then the
    // right-hand ones.
    Key{55, 0xffeb, 125},
    Key{56, 0xffe1, 42},
    Key{57, 0xffe5, 58},
    Key{58, 0xffe9, 56},
    Key{59, 0xffe3, 29},
    Key{54, 0xffec, 126},
    Key{60, 0xffe2, 54},
    Key{61, 0xffea, 100},
    Key{62, 0xffe4, 97},
};

// Looked for in the modifier map by modifierBitsOf. The two Super keysyms also have rows in kKeys,
// the two locks do not.
constexpr std::uint32_t kSuperL = 0xffeb;
constexpr std::uint32_t kSuperR = 0xffec;
constexpr std::uint32_t kNumLock = 0xff7f;
constexpr std::uint32_t kScrollLock = 0xff14;

// The pointer leads into the constant table, so it stays valid and nobody frees it. A miss has to
// be null, as code 0 is a real key, the one with 'a'.
const Key* byCode(int code) {
    for (const Key& k : kKeys) {
        if (k.code == code) return &k;
    }
    return nullptr;
}

}  // namespace

std::optional<std::uint32_t> keysymOfKeyCode(int keyCode) {
    const Key* k = byCode(keyCode);
    return k ? std::optional(k->keysym) : std::nullopt;
}

std::optional<int> keyCodeOfKeysym(std::uint32_t keysym) {
    // The table holds letters in lower case only, so 'A' (0x41) becomes 'a' (0x61) and finds code
    // 0. Other shifted symbols are not folded: '!' finds nothing, though '1' has a row.
    if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
    for (const Key& k : kKeys) {
        if (k.keysym == keysym) return k.code;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> positionalKeycode(int keyCode) {
    const Key* k = byCode(keyCode);
    // Code 0 has scan code 30 and so gives keycode 38. The highest scan code in the table, 126,
    // gives 134, which still fits the 8 bits; a new row must stay at 247 or below.
    return k ? std::optional(std::uint8_t(k->evdev + 8)) : std::nullopt;
}

std::optional<int> keyCodeAtPosition(std::uint8_t keycode) {
    for (const Key& k : kKeys) {
        // The sum is an int and cannot wrap. Keycodes below 9 match no row, since the lowest scan
        // code is 1.
        if (k.evdev + 8 == keycode) return k.code;
    }
    return std::nullopt;
}

std::uint16_t lockMask(const ModifierBits& bits) {
    // A lock that is not mapped adds 0. With the default bits the result is 0x02 | 0x10 = 0x12.
    return XMod::lock | bits.numLock | bits.scrollLock;
}

QList<std::uint16_t> lockVariants(const ModifierBits& bits) {
    QList<std::uint16_t> locks;
    for (std::uint16_t bit : {XMod::lock, bits.numLock, bits.scrollLock}) {
        // A keyboard may put two locks on one modifier: one variant for it.
        bool overlaps = false;
        for (std::uint16_t l : locks) overlaps = overlaps || (l & bit);
        // An unmapped lock has bit 0 and is left out; kept, it would double the list with equal
        // masks.
        if (bit != 0 && !overlaps) locks.append(bit);
    }
    QList<std::uint16_t> variants;
    // Each bit of the counter says whether the lock at that index is in the mask, so n locks give
    // 2^n variants, the empty one first. With the default bits locks is {0x02, 0x10} and the
    // variants are 0, 0x02, 0x10, 0x12.
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        std::uint16_t mask = 0;
        for (qsizetype i = 0; i < locks.size(); ++i) {
            if (subset & (1u << i)) mask |= locks[i];
        }
        variants.append(mask);
    }
    return variants;
}

// The two sets of constants are matched by name, bit by bit, so neither side depends on the
// other's values. Bits other than these four are dropped.
std::uint64_t flagsOfHotKeyModifiers(std::uint32_t modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & HotKeyModifier::control) flags |= ModifierFlag::control;
    if (modifiers & HotKeyModifier::option) flags |= ModifierFlag::option;
    if (modifiers & HotKeyModifier::shift) flags |= ModifierFlag::shift;
    if (modifiers & HotKeyModifier::command) flags |= ModifierFlag::command;
    return flags;
}

std::uint16_t maskOfFlags(std::uint64_t flags, const ModifierBits& bits) {
    std::uint16_t mask = 0;
    if (flags & ModifierFlag::control) mask |= XMod::control;
    if (flags & ModifierFlag::option) mask |= XMod::mod1;
    if (flags & ModifierFlag::shift) mask |= XMod::shift;
    // Command is the one modifier here whose place varies by keyboard. With the default bits,
    // command and shift give 0x40 | 0x01 = 0x41.
    if (flags & ModifierFlag::command) mask |= bits.super;
    return mask;
}

// Unlike maskOfFlags this keeps Caps Lock, while Num Lock and Scroll Lock have no flag: with the
// default bits a state of 0x12 yields capsLock alone.
std::uint64_t flagsOfMask(std::uint16_t state, const ModifierBits& bits) {
    std::uint64_t flags = 0;
    if (state & XMod::shift) flags |= ModifierFlag::shift;
    if (state & XMod::lock) flags |= ModifierFlag::capsLock;
    if (state & XMod::control) flags |= ModifierFlag::control;
    if (state & XMod::mod1) flags |= ModifierFlag::option;
    if (bits.super && (state & bits.super)) flags |= ModifierFlag::command;
    return flags;
}

ModifierBits modifierBitsOf(const QList<QList<std::uint32_t>>& keysyms) {
    ModifierBits bits{0, 0, 0};
    // Shift, Lock and Control have fixed bits, so the search begins at Mod1. The index is also the
    // bit number: a keysym found in list 6 gives 1 << 6 = 0x40, Mod4. A list shorter than eight is
    // accepted.
    for (qsizetype i = 3; i < keysyms.size() && i < 8; ++i) {
        const std::uint16_t bit = std::uint16_t(1u << i);
        for (std::uint32_t sym : keysyms[i]) {
            // The first modifier that carries the key wins; a later one with the same keysym does
            // not replace it.
            if ((sym == kSuperL || sym == kSuperR) && !bits.super) bits.super = bit;
            if (sym == kNumLock && !bits.numLock) bits.numLock = bit;
            if (sym == kScrollLock && !bits.scrollLock) bits.scrollLock = bit;
        }
    }
    // This must follow the loop: set earlier, the default would keep a Super found on another
    // modifier from being stored.
    if (!bits.super) bits.super = XMod::mod4;
    return bits;
}

}  // namespace ordivo::x11
