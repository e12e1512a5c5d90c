#include "companions/notes/tasks_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "app/log.h"
#include "companions/notes/sync_folder.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo {

namespace TasksFile {

QByteArray encode(const QList<TaskItem>& items) {
    QJsonArray array;
    for (const TaskItem& item : items) {
        array.append(QJsonObject{{QStringLiteral("id"), Json::uuidString(item.id)},
                                 {QStringLiteral("text"), item.text},
                                 {QStringLiteral("done"), item.done}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<TaskItem>> decode(const QByteArray& bytes) {
    QString reason;
    const std::optional<QJsonValue> parsed = Json::parse(bytes, &reason);
    if (!parsed || !parsed->isArray()) return std::nullopt;
    QList<TaskItem> items;
    for (const QJsonValue& element : parsed->toArray()) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue text = object.value(QStringLiteral("text"));
        const QJsonValue done = object.value(QStringLiteral("done"));
        const std::optional<QUuid> uuid = Json::parseUuid(id.toString());
        if (!element.isObject() || !id.isString() || !uuid || !text.isString() || !done.isBool())
            return std::nullopt;
        items.append(TaskItem{*uuid, text.toString(), done.toBool()});
    }
    return items;
}

}  // namespace TasksFile

namespace {

const TaskItem* findTask(const QList<TaskItem>& list, const QUuid& id) {
    for (const TaskItem& item : list) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

qsizetype taskIndex(const QList<TaskItem>& list, const QUuid& id) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id) return i;
    }
    return -1;
}

// The ids of `list` that `other` holds too, in the order of `list`.
QList<QUuid> sharedTaskIds(const QList<TaskItem>& list, const QList<TaskItem>& other) {
    QList<QUuid> ids;
    for (const TaskItem& item : list) {
        if (findTask(other, item.id)) ids.append(item.id);
    }
    return ids;
}

// Puts the tasks `mine` added, which `result` lacks, where they stand in
// `mine`: before the task that follows them there, else after the one that
// precedes them, else at the top.
void insertAddedTasks(QList<TaskItem>& result, const QList<TaskItem>& base,
                      const QList<TaskItem>& mine) {
    for (qsizetype i = mine.size() - 1; i >= 0; --i) {
        if (findTask(base, mine[i].id) || findTask(result, mine[i].id)) continue;
        qsizetype at = -1;
        for (qsizetype next = i + 1; next < mine.size() && at < 0; ++next)
            at = taskIndex(result, mine[next].id);
        for (qsizetype previous = i - 1; previous >= 0 && at < 0; --previous) {
            const qsizetype found = taskIndex(result, mine[previous].id);
            if (found >= 0) at = found + 1;
        }
        result.insert(std::max<qsizetype>(at, 0), mine[i]);
    }
}

}  // namespace

QList<TaskItem> mergedTasks(const QList<TaskItem>& base, const QList<TaskItem>& mine,
                            const QList<TaskItem>& theirs) {
    QList<TaskItem> result = theirs;
    for (const TaskItem& was : base) {
        const TaskItem* there = findTask(theirs, was.id);
        if (!findTask(mine, was.id) && there && *there == was)
            result.removeIf([&](const TaskItem& item) { return item.id == was.id; });
    }
    for (TaskItem& item : result) {
        const TaskItem* here = findTask(mine, item.id);
        const TaskItem* was = findTask(base, item.id);
        if (!here || !was) continue;
        if (here->text != was->text) item.text = here->text;
        if (here->done != was->done) item.done = here->done;
    }
    insertAddedTasks(result, base, mine);
    // Moved here: the tasks `mine` holds take its order, in the places they
    // fill in the result; the others stay where they are.
    if (sharedTaskIds(mine, base) != sharedTaskIds(base, mine)) {
        const QList<QUuid> order = sharedTaskIds(mine, result);
        QList<qsizetype> places;
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (order.contains(result[i].id)) places.append(i);
        }
        const QList<TaskItem> before = result;
        for (qsizetype k = 0; k < places.size(); ++k)
            result[places[k]] = *findTask(before, order[k]);
    }
    return result;
}

struct TasksStore::FileRead {
    bool missing = false;
    // None when the file is there but could not be read or understood.
    std::optional<QList<TaskItem>> items;
    QByteArray bytes;
    bool readFailed = false;
};

TasksStore::TasksStore(const QString& root)
    : path_(QDir(root).filePath(QStringLiteral("tareas.json"))) {
    load();
    watcher_ = SyncFolder::watch(root, [this] { load(); });
}

TasksStore::~TasksStore() {
    retry_.cancel();
}

bool TasksStore::unsaved() const {
    return base_ ? items_ != *base_ : !items_.isEmpty();
}

void TasksStore::setItems(const QList<TaskItem>& items) {
    if (items == items_) return;
    items_ = items;
    Q_EMIT itemsChanged();
    if (!loading_) save();
    announce();
}

TasksStore::FileRead TasksStore::read() const {
    SyncFolder::ensureDownloaded(path_);
    QFile file(path_);
    if (!file.exists()) return {true, std::nullopt, {}, false};
    if (!file.open(QIODevice::ReadOnly)) return {false, std::nullopt, {}, true};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {false, std::nullopt, {}, true};
    return {false, TasksFile::decode(bytes), bytes, false};
}

void TasksStore::rebase(const QList<TaskItem>& theirs) {
    const QList<TaskItem> merged =
        unsaved() ? mergedTasks(base_.value_or(QList<TaskItem>()), items_, theirs) : theirs;
    base_ = theirs;
    loading_ = true;
    setItems(merged);
    loading_ = false;
}

void TasksStore::load() {
    const FileRead file = read();
    if (file.missing && !base_) base_ = QList<TaskItem>();  // nothing there to overwrite
    if (file.items) {
        const bool fromElsewhere = !base_ || *file.items != *base_;
        rebase(*file.items);
        // What came from elsewhere is written back with the changes on top
        // at once; a notice of nothing new (this store's own failed write
        // among them) waits a little before trying again.
        if (unsaved() && fromElsewhere) {
            save();
        } else if (unsaved()) {
            scheduleRetry();
        }
    } else if (unsaved()) {
        scheduleRetry();
    }
    announce();
}

bool TasksStore::save() {
    retry_.cancel();
    if (!base_) {
        announce();
        return false;
    }
    // The file may have changed since it was last read: a notice on its way.
    const FileRead file = read();
    if (file.items && *file.items != *base_) rebase(*file.items);
    // Kept aside once (a write that fails after it does not copy it again);
    // an empty file holds nothing to keep.
    const bool damaged = !file.missing && !file.items;
    if (damaged && (file.readFailed || (!file.bytes.isEmpty() && file.bytes != keptAside_))) {
        const std::optional<QString> aside =
            Json::keepAside(path_, QStringLiteral("tareas-ilegible-%1.json"));
        if (!aside) {
            Log::info(
                QStringLiteral("tareas: tareas.json no se pudo leer ni apartar; no se guarda"));
            announce();
            return false;
        }
        Log::info(QStringLiteral("tareas: tareas.json no se pudo leer; guardado aparte como %1")
                      .arg(*aside));
        keptAside_ = file.bytes;
    }
    if (file.items && items_ == *file.items) {
        announce();
        return true;
    }
    if (!Json::writeFileAtomically(path_, TasksFile::encode(items_))) {
        if (!wasUnsaved_) Log::info(QStringLiteral("tareas: no se pudo guardar tareas.json"));
        announce();
        return false;
    }
    base_ = items_;
    announce();
    return true;
}

void TasksStore::scheduleRetry() {
    if (!base_ || retry_.active()) return;
    retry_ = Platform::current().loop().after(retryPause, [this] { save(); });
}

void TasksStore::announce() {
    if (unsaved() == wasUnsaved_) return;
    wasUnsaved_ = unsaved();
    Q_EMIT unsavedChanged();
}

}  // namespace ordivo
