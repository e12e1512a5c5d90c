/*
 * Checks the conversions between key codes, X keysyms, X keycodes and modifier masks. A few known
 * keys pin the tables, then each code from 0 to 127 that has a symbol is taken there and back. The
 * modifier tests hand lockVariants, maskOfFlags and flagsOfMask a ModifierBits value, which tells
 * them the Mod bits of command and the locks, and the last test derives such a value from the
 * keysyms on each modifier.
 */
#include "platform/x11/x11_keymap.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/hotkeys.h"
#include "platform/input.h"

namespace ordivo::x11 {
namespace {

// The keycodes are evdev's own numbers plus 8, the offset X uses for them: the A key is 30 in
// evdev and 38 here.
TEST(X11KeyMap, KeyCodesNameTheirUsSymbolAndTheirEvdevPosition) {
    struct Case {
        int code;
        std::uint32_t keysym;
        std::uint8_t keycode;
    };
    const Case cases[] = {
        {5, 'g', 42},       {0, 'a', 38},       {18, '1', 10},      {23, '5', 14},
        {24, '=', 21},      {48, 0xff09, 23},   {53, 0xff1b, 9},    {123, 0xff51, 113},
        {124, 0xff53, 114}, {125, 0xff54, 116}, {126, 0xff52, 111}, {111, 0xffc9, 96},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keysymOfKeyCode(c.code), c.keysym) << c.code;
        EXPECT_EQ(positionalKeycode(c.code), c.keycode) << c.code;
    }
    // A capital finds the key of its small letter. A miss must be an empty optional, because 0 is
    // itself a valid code, that of 'a'.
    EXPECT_EQ(keyCodeOfKeysym('G'), 5);
    EXPECT_FALSE(keysymOfKeyCode(10));
    EXPECT_FALSE(keyCodeOfKeysym(0x20ac));
}

TEST(X11KeyMap, EveryKeyMapsBackToItsOwnCode) {
    // A duplicated symbol or position would send one key's events to another.
    std::set<std::uint32_t> keysyms;
    std::set<std::uint8_t> keycodes;
    for (int code = 0; code < 128; ++code) {
        const std::optional<std::uint32_t> sym = keysymOfKeyCode(code);
        if (!sym) continue;
        EXPECT_TRUE(keysyms.insert(*sym).second) << code;
        EXPECT_EQ(keyCodeOfKeysym(*sym), code);
        const std::optional<std::uint8_t> position = positionalKeycode(code);
        // Each code with a symbol needs a position too. The assertion ends the test here, since
        // the lines below dereference it.
        ASSERT_TRUE(position) << code;
        EXPECT_TRUE(keycodes.insert(*position).second) << code;
        EXPECT_EQ(keyCodeAtPosition(*position), code);
    }
    EXPECT_TRUE(isModifierKey(55));
    EXPECT_TRUE(isModifierKey(59));
    EXPECT_FALSE(isModifierKey(53));
}

// The result is each combination of Lock (0x02) with the mapped lock bits, in ascending order. X
// matches the modifiers of a key grab exactly, so each lock state needs its own mask. A bit of 0
// adds nothing and a shared bit counts once, which gives 2, 4 or 8 masks.
TEST(X11KeyMap, LockVariantsCoverEveryMappedLockOnce) {
    struct Case {
        const char* name;
        ModifierBits bits;
        QList<std::uint16_t> variants;
    };
    const Case cases[] = {
        {"num lock on Mod2", {XMod::mod4, XMod::mod2, 0}, {0, 0x02, 0x10, 0x12}},
        {"no num lock", {XMod::mod4, 0, 0}, {0, 0x02}},
        {"scroll lock on Mod5",
         {XMod::mod4, XMod::mod2, XMod::mod5},
         {0, 0x02, 0x10, 0x12, 0x80, 0x82, 0x90, 0x92}},
        {"two locks on one modifier", {XMod::mod4, XMod::mod2, XMod::mod2}, {0, 0x02, 0x10, 0x12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lockVariants(c.bits), c.variants) << c.name;
    }
}

TEST(X11KeyMap, ModifiersMapBothWaysAndIgnoreTheLocks) {
    const ModifierBits usual;  // Super on Mod4, Num Lock on Mod2
    const ModifierBits superOnMod3{XMod::mod3, XMod::mod2, 0};
    EXPECT_EQ(maskOfFlags(flagsOfHotKeyModifiers(HotKeyModifier::control | HotKeyModifier::option),
                          usual),
              XMod::control | XMod::mod1);
    EXPECT_EQ(maskOfFlags(flagsOfHotKeyModifiers(HotKeyModifier::command | HotKeyModifier::shift),
                          superOnMod3),
              XMod::mod3 | XMod::shift);
    // Caps Lock is left out of the mask, though flagsOfMask does report it in the other direction.
    EXPECT_EQ(maskOfFlags(ModifierFlag::command | ModifierFlag::capsLock, usual), XMod::mod4);
    // Mod2 is Num Lock here and 0x100 lies above the eight modifier bits, so neither becomes a
    // flag.
    EXPECT_EQ(flagsOfMask(XMod::control | XMod::mod2 | XMod::mod4 | 0x100, usual),
              ModifierFlag::control | ModifierFlag::command);
    EXPECT_EQ(flagsOfMask(XMod::mod4 | XMod::lock, superOnMod3), ModifierFlag::capsLock);
}

TEST(X11KeyMap, ModifierBitsComeFromTheKeysOnEachModifier) {
    constexpr std::uint32_t superL = 0xffeb, hyperL = 0xffed, numLock = 0xff7f, scrollLock = 0xff14,
                            altL = 0xffe9, level3 = 0xfe03;
    // Shift, Lock, Control, Mod1 .. Mod5
    const QList<QList<std::uint32_t>> xvfb = {{0xffe1},  {0xffe5}, {0xffe3},         {altL},
                                              {numLock}, {},       {superL, hyperL}, {level3}};
    // The place in the outer list picks the bit: Super is in the seventh list, which is Mod4, and
    // Num Lock in the fifth, Mod2.
    EXPECT_EQ(modifierBitsOf(xvfb), (ModifierBits{XMod::mod4, XMod::mod2, 0}));
    const QList<QList<std::uint32_t>> moved = {{}, {},       {},        {altL},
                                               {}, {superL}, {numLock}, {scrollLock}};
    EXPECT_EQ(modifierBitsOf(moved), (ModifierBits{XMod::mod3, XMod::mod4, XMod::mod5}));
    // With no keys at all command falls back to Mod4, while a missing lock stays 0.
    EXPECT_EQ(modifierBitsOf({}), (ModifierBits{XMod::mod4, 0, 0}));
}

}  // namespace
}  // namespace ordivo::x11
