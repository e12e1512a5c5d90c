#pragma once

#include <QImage>
#include <QString>

class QWidget;

// The demo snapshot mode: with ORDIVO_SNAPSHOT naming a folder, the
// application stages one scene (ORDIVO_MODE) half a second after start-up
// and, ORDIVO_SNAPSHOT_DELAY seconds after start-up (2 by default), writes
// every visible titled window of its own as "<title>.png" into the folder.
namespace ordivo::DevSnapshot {

// Reads the environment and schedules the scene and the pictures on the main
// loop; nothing without ORDIVO_SNAPSHOT. Returns at once.
void scheduleIfRequested();

// The picture of one of our windows as the user sees it. The window
// manager's frame cannot be grabbed reliably (it belongs to another client
// and may not be drawn off screen), so a framed window gets a title bar of
// our own drawing, in the colour of the window's content; a frameless panel
// is pictured as it is.
QImage picture(QWidget& window);

}  // namespace ordivo::DevSnapshot
