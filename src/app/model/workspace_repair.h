#pragma once

#include <QStringList>

#include "app/model/workspace_model.h"

// Makes a library read from the file safe for the layout operations. The
// reader only checks the form of the file; a file edited by hand or written
// by another version can still break the rules the operations rely on, and
// an edit they then refuse would be lost without a word. Repairs are
// conservative: rectangles are cut to the screen, a companion whose link is
// broken becomes a plain slot, a repeated slot id is renewed, an empty grid
// backup or saved shape is dropped. No slot and no application is ever
// removed.
namespace ordivo::WorkspaceRepair {

// Repairs `library` in place; returns one log line per repair, in order.
QStringList repair(WorkspaceLibrary& library);
QStringList repair(Workspace& workspace);

}  // namespace ordivo::WorkspaceRepair
