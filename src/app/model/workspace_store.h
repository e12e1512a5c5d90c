#pragma once

#include <QString>

#include "app/model/workspace_model.h"

// Reads and writes the workspace library, "espacios.json" in the application
// folder.
namespace ordivo::WorkspaceStore {

// The application folder, created (with its parents) on every call; a failure
// to create it is ignored. Other features keep their files here too.
QString dir();

// "espacios.json" in `dir()`.
QString filePath();

// Never fails: the library in "espacios.json" when it reads and has at least
// one workspace; else the single workspace of the earlier "workspace.json";
// else a fresh "Principal". Writes nothing.
WorkspaceLibrary load();

// Writes the whole library, pretty-printed with sorted keys, atomically. A
// file that `load` could not read is first kept aside as
// "espacios-ilegible-N.json" so that the user's configuration is never lost.
// Failures are logged and otherwise ignored; the previous file then stays.
void save(const WorkspaceLibrary& library);

}  // namespace ordivo::WorkspaceStore
