#pragma once

// Instant desktop switching: the system's shortcuts for moving one desktop
// left or right, and the three- and four-finger horizontal trackpad swipe,
// move to the neighbouring desktop at once instead of through the system's
// animation, while the setting "instantSpaces" is on.

#include <QVariant>
#include <cstdint>
#include <optional>

namespace ordivo::InstantSpaces {

// Turns the feature on or off from the setting and the accessibility
// permission. Installs the event sources the first time it is on.
void refresh();
// Configures the event module for on or off.
void apply(bool on);

struct Shortcut {
    std::int64_t key = 0;
    std::uint64_t flags = 0;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
// One entry of the system's symbolic hot-key dictionary (any value, or an
// invalid QVariant for none): its key and modifier flags, control and the
// default key when it says nothing usable, none when it is disabled.
std::optional<Shortcut> shortcut(const QVariant& entry, std::int64_t defaultKey);

// The recogniser's displacement: switches once per gesture when it is far
// enough.
void step(double dx);

}  // namespace ordivo::InstantSpaces
