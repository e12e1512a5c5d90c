#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// How a key combination reads on a Linux keyboard. The program writes its
// shortcuts with the compact modifier symbols (⌃ ⌥ ⇧ ⌘); what users read
// names the modifiers as their keys print them: Ctrl, Alt, Shift and Super.
namespace ordivo::KeyNames {

// One key: a modifier symbol becomes its word, any other key stays as given.
QString word(const QString& key);
// Every key of a list in those words, in the same order.
QStringList words(const QStringList& keys);
// A combination written with modifier symbols before its key ("⌃⌥G",
// "⇧ clic") as one caption: "Ctrl+Alt+G", "Shift+clic".
QString caption(const QString& combination);
// A hot key's caption from its modifier mask (HotKeyModifier bits) and the
// name of its key, modifiers in the order Ctrl, Alt, Shift, Super.
QString caption(std::uint32_t modifiers, const QString& key);

}  // namespace ordivo::KeyNames
