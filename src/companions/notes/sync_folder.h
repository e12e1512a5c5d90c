#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/folder_watch.h"

// The folder that holds the notes and the tasks, and the watch that tells
// when another program (a sync client, another machine's edit arriving)
// changed what is in it.
namespace ordivo::SyncFolder {

// The cloud drive folder under the home folder.
inline constexpr char kCloudDrive[] = "Library/Mobile Documents/com~apple~CloudDocs";

// The rule for the root: ORDIVO_SYNC_ROOT's value taken literally (a
// relative path from the working folder); else "Ordivo" in the cloud drive
// folder when that exists under `home`; else the application folder.
QString resolveRoot(const std::optional<QString>& environment, const QString& home,
                    const QString& appFolder);

// The root of the current platform context: resolved once per context on
// first use and created with its parents (a failure is ignored).
QString root();

// Whether a root lies in the cloud drive folder.
bool inCloudDrive(const QString& root);

// Starts watching a folder; see watchFolder.
std::unique_ptr<FolderWatcher> watch(const QString& path, std::function<void()> onChange);

// Where a file is only a placeholder of a cloud copy, asks for it to be
// fetched. No sync client here keeps such placeholders, and those that do
// fetch on open, so this does nothing; it stays at the places that read a
// possibly remote file so that a client that needs asking can be asked.
void ensureDownloaded(const QString& path);

}  // namespace ordivo::SyncFolder
