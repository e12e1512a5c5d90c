#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace ordivo {

// One window that Ordivo took off the screen (iconified) on a desktop that
// has no hidden state of its own: the window of a hidden application, or a
// strip window parked off every monitor. The desktop keeps these in a small
// file in the application folder, so that a run that did not end the
// ordinary way (a crash, SIGKILL) leaves the next one enough to give the
// windows back: the process and the application tell a window from another
// program's that took its id meanwhile.
struct HiddenWindow {
    std::uint32_t window = 0;
    std::int32_t pid = 0;
    QString app;  // the application's id when it was hidden
    bool parked = false;

    bool operator==(const HiddenWindow&) const = default;
};

namespace HiddenWindows {

// The file's name in the application folder.
QString fileName();

// The records of the file at `path`, sorted by window; empty when it is
// missing or unreadable, and records that are not whole are left out.
QList<HiddenWindow> read(const QString& path);

// Writes the records atomically, sorted by window; an empty list removes the
// file. False when the file could not be written or removed.
bool write(const QString& path, QList<HiddenWindow> windows);

}  // namespace HiddenWindows

}  // namespace ordivo
