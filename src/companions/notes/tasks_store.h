#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

#include "platform/folder_watch.h"

namespace ordivo {

// One task of the list.
struct TaskItem {
    QUuid id;
    QString text;
    bool done = false;

    bool operator==(const TaskItem&) const = default;
};

// The tasks file: one compact JSON array of {"id", "text", "done"} objects.
namespace TasksFile {
QByteArray encode(const QList<TaskItem>& items);
// None unless every element has the three keys with their types (other
// keys are ignored).
std::optional<QList<TaskItem>> decode(const QByteArray& bytes);
}  // namespace TasksFile

// The task list, kept in "tareas.json" in the sync root and read again
// whenever the root changes. Every change of the list writes the whole file.
// Main thread only.
class TasksStore final : public QObject {
    Q_OBJECT
  public:
    // Reads the file in `root` and watches the root.
    explicit TasksStore(const QString& root);
    ~TasksStore() override;

    const QList<TaskItem>& items() const { return items_; }
    // A different list notifies and is saved, unless it comes from the file.
    void setItems(const QList<TaskItem>& items);
    bool loading() const { return loading_; }
    QString path() const { return path_; }
    bool watching() const { return watcher_ != nullptr; }
    // True until a read of the file has succeeded (or found no file): a
    // file that is there but could not be read or understood may hold tasks
    // that never reached the list, and saving would put the list on screen
    // over them. Once a read succeeded, the list holds the user's tasks and
    // a later damaged file is replaced at the next change.
    bool saveBlocked() const { return !loadedOnce_; }

    // Reads the file into the list; a missing, unreadable or damaged file
    // keeps the list as it is.
    void load();
    // Writes the list to the file, unless saving is blocked.
    void save();

  Q_SIGNALS:
    void itemsChanged();

  private:
    QString path_;
    QList<TaskItem> items_;
    bool loading_ = false;
    bool loadedOnce_ = false;
    std::unique_ptr<FolderWatcher> watcher_;
};

}  // namespace ordivo
