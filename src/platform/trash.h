#pragma once

#include <QString>

namespace ordivo {

class Paths;

// The user's trash can, laid out as freedesktop.org desktops share it: the
// home trash $XDG_DATA_HOME/Trash, with the item under files/ and where it
// came from and when in info/<name>.trashinfo, so file managers list it and
// can put it back.
namespace Trash {

// The home trash folder of these paths.
QString folder(const Paths& paths);

// Moves the file at `path` into the home trash of the current platform's
// paths. A file on another file system is copied in and then removed. False,
// with the file left where it was, when it cannot be done.
bool moveToTrash(const QString& path);

}  // namespace Trash

}  // namespace ordivo
