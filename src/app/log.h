#pragma once

#include <QString>

namespace ordivo::Log {

// Appends "HH:mm:ss.SSS message\n" (local time) to "ordivo.log" in the log
// folder. Never fails towards the caller; safe from any thread.
void info(const QString& message);

// The log file of the current platform context.
QString filePath();

}  // namespace ordivo::Log
