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
// X11 mapping: XGrabKey on the root window for the keysym of the key code,
// once per combination of the ignored lock masks (NumLock, CapsLock); option
// maps to Mod1, control to Control, command to Mod4; KeyPress and KeyRelease
// of the grab are the press and the release, with XkbSetDetectableAutoRepeat
// so that holding a key gives one release. A BadAccess error is "taken".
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
