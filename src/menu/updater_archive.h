#pragma once

#include <QString>

namespace ordivo::UpdateArchive {

// Why the gzip-compressed tar archive at `path` is not a plain release of the
// folder `top`, or empty when it is. Read before anything is unpacked: every
// member must lie inside `top` (no absolute names, no ".."), be a regular file
// without set-user-ID, set-group-ID or sticky bits, a folder, a hard link to
// another member, or a symbolic link whose target stays inside `top` without
// passing through another link; no member may lie beneath a symbolic link.
// Device nodes, pipes, sparse files and unknown entries are refused.
QString check(const QString& path, const QString& top);

}  // namespace ordivo::UpdateArchive
