#pragma once

#include <QString>
#include <optional>

namespace ordivo {

// File dates as seconds since 2001-01-01 00:00:00 UTC, the system's date
// scale (MainLoop::dateNow). None when the file cannot be read (missing, a
// dangling link, no permission). Links are followed.
namespace FileDates {

// When the file came into being: its birth time where the file system
// records one (statx); where it does not (older file systems, some network
// mounts), the last modification stands in, which for a capture or a
// download written once is the same moment.
std::optional<double> created(const QString& path);

// The last change of the file's content.
std::optional<double> modified(const QString& path);

// Seconds since 2001 of a Unix time (seconds since 1970).
inline constexpr double kUnixToReference = 978307200.0;

}  // namespace FileDates

}  // namespace ordivo
