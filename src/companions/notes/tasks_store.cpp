#include "companions/notes/tasks_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "companions/notes/sync_folder.h"
#include "platform/json.h"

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

TasksStore::TasksStore(const QString& root)
    : path_(QDir(root).filePath(QStringLiteral("tareas.json"))) {
    load();
    watcher_ = SyncFolder::watch(root, [this] { load(); });
}

TasksStore::~TasksStore() = default;

void TasksStore::setItems(const QList<TaskItem>& items) {
    if (items == items_) return;
    items_ = items;
    Q_EMIT itemsChanged();
    if (!loading_) save();
}

void TasksStore::load() {
    SyncFolder::ensureDownloaded(path_);
    QFile file(path_);
    if (!file.exists()) {
        // Nothing there to overwrite.
        loadedOnce_ = true;
        return;
    }
    std::optional<QList<TaskItem>> decoded;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError) decoded = TasksFile::decode(bytes);
    }
    if (decoded) loadedOnce_ = true;
    if (!decoded || *decoded == items_) return;
    loading_ = true;
    setItems(*decoded);
    loading_ = false;
}

void TasksStore::save() {
    if (saveBlocked()) return;
    Json::writeFileAtomically(path_, TasksFile::encode(items_));
}

}  // namespace ordivo
