#pragma once

#include <QString>
#include <optional>

// What the shelf's cards, the download tiles and the agent server do with one
// capture file besides reading its text.
namespace ordivo {

namespace CaptureTools {

// Writes "<name> con marco.png" beside the capture: the picture as a rounded
// card with a shadow on a gradient. The path of the copy, or none on any
// failure; the capture itself never changes.
std::optional<QString> framed(const QString& path);

// Puts the file on the clipboard, and its image too when it decodes.
void copy(const QString& path);

}  // namespace CaptureTools

namespace CaptureMarkup {

// Opens the capture in the user's image editor and writes the result back
// over it when the editor is done.
void edit(const QString& path);

}  // namespace CaptureMarkup

namespace PinnedCapture {

// Pins the capture's picture on screen in a small floating panel whose text
// can be selected.
void show(const QString& path);

}  // namespace PinnedCapture

}  // namespace ordivo
