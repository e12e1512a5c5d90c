#pragma once

#include <functional>

#include "app/model/workspace_model.h"

// Runs the actions of a workspace when it is entered: a URL opened with its
// handler, a command line through the user's shell, a system shortcut.
namespace ordivo::WorkspaceActions {

// Whether actions of the kind can run on this system: a shortcut needs the
// system's shortcuts program, a command a shell.
bool available(WorkspaceAction::Kind kind);

// Starts the action and returns at once. `done` runs exactly once on the
// main loop's thread, with whether the action succeeded: at once for an
// empty value, a URL, or a tool that cannot start; when the tool exits
// otherwise. Failures are logged; a successful exit logs nothing.
void run(
    const WorkspaceAction& action, std::function<void(bool)> done = [](bool) {});

}  // namespace ordivo::WorkspaceActions
