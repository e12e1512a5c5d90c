#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace ordivo {

// Modifier values of a hot key.
namespace HotKeyModifier {
inline constexpr std::uint32_t command = 0x100;
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t option = 0x800;
inline constexpr std::uint32_t control = 0x1000;
}  // namespace HotKeyModifier

namespace HotKeyStatus {
inline constexpr int ok = 0;
// Another application holds the combination.
inline constexpr int taken = -9878;
// The session offers no global hot keys at all.
inline constexpr int unavailable = -9870;
}  // namespace HotKeyStatus

// The reference of one registered hot key.
struct HotKeyRef {
    std::uint64_t value = 0;
    friend bool operator==(const HotKeyRef&, const HotKeyRef&) = default;
};

struct HotKeyRegistration {
    int status = HotKeyStatus::unavailable;
    std::optional<HotKeyRef> ref;
};

// System-wide keyboard shortcuts, by id, key code and modifier mask. Key
// codes are the positional virtual key codes the system code's tables use
// (5 = G, 48 = Tab, 53 = Escape, 123-126 = arrows, ...).
//
// X11 mapping: a passive key grab on the root window for the key of the
// code in the active layout (the key that carries the same symbol as the
// code's key on a US keyboard; where the layout has no such symbol, the key
// at the code's position), once per combination of the lock modifiers
// (Caps Lock, Num Lock and Scroll Lock where the keyboard maps them), so
// that the key works whatever lock is on. Control maps to Control, option
// to Mod1, shift to Shift and command to the modifier that carries Super
// (Mod4 on most keyboards). A grab held by another client makes the
// registration "taken", and nothing of it stays grabbed. Holding a key
// gives one press and one release (the server's auto-repeat is filtered);
// the release comes when the key itself goes up, even when its modifiers
// went up first. A changed keyboard map re-grabs every registered key.
// Unknown key codes are "unavailable". Nothing works on Wayland.
class HotKeys {
  public:
    // (id, released): false for a press, true for a release.
    using Handler = std::function<void(std::uint32_t id, bool released)>;

    virtual ~HotKeys() = default;

    // The one handler every registered key reports to, on the main loop.
    virtual void setHandler(Handler handler) = 0;
    virtual HotKeyRegistration registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                              std::uint32_t modifiers) = 0;
    virtual int unregisterHotKey(HotKeyRef ref) = 0;
};

class UnavailableHotKeys final : public HotKeys {
  public:
    void setHandler(Handler) override {}
    HotKeyRegistration registerHotKey(std::uint32_t, std::uint32_t, std::uint32_t) override {
        return {HotKeyStatus::unavailable, std::nullopt};
    }
    int unregisterHotKey(HotKeyRef) override { return HotKeyStatus::unavailable; }
};

}  // namespace ordivo
