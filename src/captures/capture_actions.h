#pragma once

#include <QSize>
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

// The measures of a framed copy of a picture of `pixels`: the margin
// around the card, the whole canvas and the card's corner radius, in pixels.
struct Framing {
    int margin = 0;
    QSize canvas;
    double radius = 0;
};
Framing framing(QSize pixels);

// Where framed() writes the copy of `path`.
QString framedPath(const QString& path);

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

// The panel's size in points for a picture of `pixels` on a main screen of
// that scale whose visible frame is `visible` points: the natural size,
// shrunk to fit within 40 % of the visible frame each way, never enlarged.
QSize panelSize(QSize pixels, double scale, QSizeF visible);

}  // namespace PinnedCapture

}  // namespace ordivo
