#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace ordivo {

// A started watch of one folder: entries added, removed or renamed in it (an atomic save
// counts) and the folder itself moved or deleted; not changes inside subfolders. Dropping
// the object stops the watch.
class FolderWatcher {
  public:
    virtual ~FolderWatcher() = default;
};

// Starts watching `path`; `onChange` runs on the main loop once per batch of events. None
// when the path cannot be opened.
std::unique_ptr<FolderWatcher> watchFolder(const QString& path, std::function<void()> onChange);

}  // namespace ordivo
