#pragma once

#include <QString>
#include <QStringList>

namespace ordivo::Shell {

struct Result {
    int status = -1;  // the tool's exit status; -1 when it could not start or was stopped
    QString output;   // standard output and error as written, UTF-8; empty if not valid UTF-8
};

inline constexpr double kDefaultTimeout = 60.0;

// Runs the program at `path` (looked up in the platform's tools table, so the
// system's own names such as "/bin/ps" work) with `arguments`, and returns
// when it has ended. Standard input, environment and working folder are
// inherited. A program still running after `timeoutSeconds` is killed, with
// whatever it started in its process group, and the call returns -1 with a
// Spanish description. Once the program itself has ended, the call returns
// even if a child it left behind still holds the output pipe.
Result run(const QString& path, const QStringList& arguments,
           double timeoutSeconds = kDefaultTimeout);

}  // namespace ordivo::Shell
