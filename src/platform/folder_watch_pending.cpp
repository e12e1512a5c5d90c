#include "platform/folder_watch.h"

namespace ordivo {

// Stands in until the inotify watcher lands: no folder is watched, so
// callers take their "cannot be opened" path.
std::unique_ptr<FolderWatcher> watchFolder(const QString&, std::function<void()>) {
    return nullptr;
}

}  // namespace ordivo
