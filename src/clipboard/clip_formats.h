#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace ordivo {

class Pasteboard;

// The forms in which other programs put files and pictures on the clipboard.
namespace ClipFormats {

// What GNOME's file managers (and those that follow them) offer for copied
// files: "copy" or "cut", then one file address a line.
inline constexpr char gnomeCopiedFiles[] = "x-special/gnome-copied-files";

// The paths of the copied files: the file addresses of a URI list, else those
// of the GNOME form; none when the clipboard holds no local file.
QStringList filePaths(const Pasteboard& board);
// The local paths of the GNOME form's text.
QStringList gnomeFilePaths(const QByteArray& data);

// The picture's bytes as they were offered: PNG, else TIFF, else the first
// other image type this build of Qt can read (JPEG, BMP, GIF, WebP…).
std::optional<QByteArray> imageData(const Pasteboard& board);

}  // namespace ClipFormats

}  // namespace ordivo
