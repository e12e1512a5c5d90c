#include "app/model/workspace_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "app/log.h"
#include "app/model/workspace_codec.h"
#include "app/model/workspace_repair.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo::WorkspaceStore {

namespace {

const QString kFileName = QStringLiteral("espacios.json");
const QString kLegacyFileName = QStringLiteral("workspace.json");

// The JSON value of a file; none, with the reason, when it cannot be read or
// parsed.
std::optional<QJsonValue> readJson(const QString& path, QString* reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.exists() ? QStringLiteral("no se puede abrir: %1").arg(file.errorString())
                                : QStringLiteral("no existe");
        return std::nullopt;
    }
    return Json::parse(file.readAll(), reason);
}

// The library of "espacios.json" exactly when `load` would take it.
std::optional<WorkspaceLibrary> readLibrary(const QString& path, QString* reason) {
    const std::optional<QJsonValue> json = readJson(path, reason);
    if (!json) return std::nullopt;
    std::optional<WorkspaceLibrary> library = WorkspaceCodec::decodeLibrary(*json, reason);
    if (library && library->items.isEmpty()) {
        *reason = QStringLiteral("no tiene ningún espacio");
        return std::nullopt;
    }
    return library;
}

void logRepairs(const QStringList& lines) {
    for (const QString& line : lines) Log::info(line);
}

std::optional<Workspace> readLegacy(const QString& path) {
    QString reason;
    const std::optional<QJsonValue> json = readJson(path, &reason);
    if (!json) return std::nullopt;
    std::optional<Workspace> workspace = WorkspaceCodec::decodeWorkspace(*json);
    if (workspace) logRepairs(WorkspaceRepair::repair(*workspace));
    return workspace;
}

// The file this process wrote last, as the file system reported it right
// after the write: a file that still looks the same is the one written, and
// need not be read again before it is replaced.
struct Written {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool matches(const QFileInfo& info) const {
        return info.filePath() == path && info.size() == size && info.lastModified() == modified;
    }
};
Written& lastWritten() {
    static Written written;
    return written;
}

// Before a save replaces a file that `load` rejected, copy it to a name of its
// own, never over an earlier copy. False when it could not be kept: then the
// save must not go ahead.
bool keepAsideIfUnreadable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || lastWritten().matches(info)) return true;
    QString reason;
    if (readLibrary(path, &reason)) return true;
    const std::optional<QString> aside =
        Json::keepAside(path, QStringLiteral("espacios-ilegible-%1.json"));
    if (!aside) {
        Log::info(QStringLiteral("espacios: no se guarda; %1 no se pudo leer (%2) ni apartar")
                      .arg(kFileName, reason));
        return false;
    }
    Log::info(QStringLiteral("espacios: %1 no se pudo leer (%2); guardado aparte como %3")
                  .arg(kFileName, reason, *aside));
    return true;
}

}  // namespace

QString dir() {
    const QString folder = Platform::current().paths().appFolder();
    QDir().mkpath(folder);
    return folder;
}

QString filePath() {
    return QDir(dir()).filePath(kFileName);
}

WorkspaceLibrary load() {
    QString reason;
    if (std::optional<WorkspaceLibrary> library = readLibrary(filePath(), &reason)) {
        logRepairs(WorkspaceRepair::repair(*library));
        return *library;
    }
    const Workspace only =
        readLegacy(QDir(dir()).filePath(kLegacyFileName)).value_or(Workspace::fresh());
    WorkspaceLibrary library;
    library.items = {only};
    library.activeID = only.id;
    library.defaultID = only.id;
    return library;
}

void save(const WorkspaceLibrary& library) {
    const std::optional<QByteArray> bytes = Json::prettySorted(WorkspaceCodec::encode(library));
    if (!bytes) {
        Log::info(QStringLiteral("espacios: no se guarda; hay números no finitos"));
        return;
    }
    const QString path = filePath();
    if (!keepAsideIfUnreadable(path)) return;
    if (!Json::writeFileAtomically(path, *bytes)) {
        lastWritten() = Written();
        Log::info(QStringLiteral("espacios: no se pudo escribir %1").arg(kFileName));
        return;
    }
    const QFileInfo info(path);
    lastWritten() = Written{info.filePath(), info.size(), info.lastModified()};
}

}  // namespace ordivo::WorkspaceStore
