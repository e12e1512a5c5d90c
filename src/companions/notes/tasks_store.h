#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

#include "platform/folder_watch.h"
#include "platform/main_loop.h"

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

// The tasks `mine` holds, with the changes it made since `base` put on top of
// `theirs`, a list that changed elsewhere since `base`: its tasks added,
// edited, ticked, removed and moved here win, and everything else stays as
// `theirs` has it. A task removed here but changed elsewhere is kept.
QList<TaskItem> mergedTasks(const QList<TaskItem>& base, const QList<TaskItem>& mine,
                            const QList<TaskItem>& theirs);

// The task list, kept in "tareas.json" in the sync root and read again
// whenever the root changes. Every change of the list writes the whole file.
//
// Nothing typed is lost: a change that could not be written stays on screen,
// marked unsaved, and is written at the next change, or a second after a
// notice of the folder; a list read from the file never replaces it, the
// changes are put on top of what the file holds. A file that is there but
// cannot be understood is never written over: before the first good read
// nothing is written at all, and after one the file is kept aside as
// "tareas-ilegible-N.json" before the list takes its place. Main thread only.
class TasksStore final : public QObject {
    Q_OBJECT
  public:
    static constexpr double retryPause = 1.0;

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
    // over them. The changes made meanwhile wait, and go on top of the list
    // of the first good read.
    bool saveBlocked() const { return !base_; }
    // The list holds changes that are not in the file yet.
    bool unsaved() const;

    // Reads the file; the list takes what it holds, with the changes not yet
    // saved put on top. A missing, unreadable or damaged file keeps the list.
    void load();
    // Writes the list to the file, after putting it on top of anything the
    // file got from elsewhere meanwhile; false when it could not (saving
    // blocked, the damaged file could not be kept aside, the write failed).
    bool save();

  Q_SIGNALS:
    void itemsChanged();
    // `unsaved` changed.
    void unsavedChanged();

  private:
    struct FileRead;
    FileRead read() const;
    // Puts the list on top of `theirs` and takes `theirs` as the file's.
    void rebase(const QList<TaskItem>& theirs);
    void scheduleRetry();
    void announce();

    QString path_;
    QList<TaskItem> items_;
    // The list the file held when it was last read or written; none while
    // the file is there but has never been read.
    std::optional<QList<TaskItem>> base_;
    // The damaged content last kept aside.
    QByteArray keptAside_;
    bool loading_ = false;
    bool wasUnsaved_ = false;
    TimerHandle retry_;
    std::unique_ptr<FolderWatcher> watcher_;
};

}  // namespace ordivo
