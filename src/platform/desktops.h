#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace ordivo {

// The window server's desktops ("spaces"). They are reached through private
// functions that a system may lack, each looked up once; callers check for
// them and degrade to desktop-less behaviour. Every call is safe from any
// thread.
//
// The managed-display-spaces answer is a QVariantList of display maps
// (QVariantMap), each with:
//   "Display Identifier"  the display's UUID text, or "Main" when every
//                         display shares one set of desktops;
//   "Spaces"              a QVariantList of desktop maps: "type" (integer,
//                         0 or absent for an ordinary desktop), "ManagedSpaceID"
//                         and/or "id64" (integer ids), "uuid" (text);
//   "Current Space"       the desktop map shown now.
// Integers are qlonglong. Nothing of the answer is checked here: readers
// must expect any shape.
//
// X11 mapping: EWMH keeps one set of desktops for all monitors, which is the
// "Main" case: _NET_NUMBER_OF_DESKTOPS ordinary desktops with ids 1..n and
// uuids made from _NET_DESKTOP_NAMES, _NET_CURRENT_DESKTOP as the current
// one; the desktop of a window is _NET_WM_DESKTOP (0xFFFFFFFF: every desktop).
class Desktops {
  public:
    enum class Function { MainConnection, ManagedDisplaySpaces, SpacesForWindows };

    virtual ~Desktops() = default;

    // Whether the function exists on this system.
    virtual bool has(Function function) const = 0;
    virtual std::int32_t mainConnectionID() const = 0;
    // The display tree described above; an invalid QVariant for none.
    virtual QVariant copyManagedDisplaySpaces(std::int32_t connection) const = 0;
    // The ids of the desktops the windows are on, as a QVariantList of
    // qlonglong; an invalid QVariant for none.
    virtual QVariant copySpacesForWindows(std::int32_t connection, int selectorMask,
                                          const QList<std::uint32_t>& windows) const = 0;
    // The UUID text of the main display; none when it has none.
    virtual std::optional<QString> mainDisplayUUID() const = 0;
};

class UnavailableDesktops final : public Desktops {
  public:
    bool has(Function) const override { return false; }
    std::int32_t mainConnectionID() const override { return 0; }
    QVariant copyManagedDisplaySpaces(std::int32_t) const override { return {}; }
    QVariant copySpacesForWindows(std::int32_t, int, const QList<std::uint32_t>&) const override {
        return {};
    }
    std::optional<QString> mainDisplayUUID() const override { return std::nullopt; }
};

}  // namespace ordivo
