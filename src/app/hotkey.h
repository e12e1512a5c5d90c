#pragma once

#include <QList>
#include <cstdint>
#include <optional>

#include "platform/hotkeys.h"

// The program's global keyboard shortcuts, mostly on Control-Option. One
// handler receives every key and acts on the main loop; a press acts only
// while the accessibility permission is granted, and only the voice key also
// uses its release.
//
// The lists hold the references of the keys registered with the current
// platform's hot-key service, in registration order.
namespace ordivo::Hotkey {

// Ids of the keys that more than the table refers to.
inline constexpr std::uint32_t voiceId = 7;
inline constexpr std::uint32_t switcherForwardId = 40;
inline constexpr std::uint32_t switcherBackwardId = 41;
inline constexpr std::uint32_t cancelId = 42;

// A release this long after the press that started a dictation ends it.
inline constexpr double kVoiceHold = 0.35;

// Installs the handler and registers the whole table. Start-up calls it once;
// the lists start afresh with it, since they belong to the service it uses.
void registerKeys();

// Registers one key; logs a failure and gives none. The registrations below
// (the whole table, the switcher keys, the cancel key) are each one pass: a
// pass that lost keys ends with one more line naming them all, as a user
// reads them ("Ctrl+Alt+1 … Ctrl+Alt+9, Alt+Tab"). (The name `register` is
// taken by the language.)
std::optional<HotKeyRef> registerKey(std::uint32_t id, std::uint32_t keyCode,
                                     std::uint32_t modifiers);

// Adds or removes Option-Tab and Option-Shift-Tab; the same value twice
// changes nothing.
void setSwitcher(bool on);

// Option-Escape belongs to the switcher: its panel registers the key when it
// opens (dropping an earlier one) and removes it when it finishes.
void registerCancel();
void unregisterCancel();

// A key that failed to register stays as an empty entry.
const QList<std::optional<HotKeyRef>>& refs();
// Empty while the switcher keys are off.
const QList<std::optional<HotKeyRef>>& switcherRefs();
const std::optional<HotKeyRef>& cancelRef();

// What one key does; the platform's handler calls it on the main loop.
void dispatch(std::uint32_t id, bool released);

}  // namespace ordivo::Hotkey
