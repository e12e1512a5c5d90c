/*
 * Picks the folder that holds the notes and tasks, and remembers the choice for the current
 * platform context. root() gathers the environment variable and the platform's paths, lets
 * resolveRoot() choose between them, and creates the chosen folder. Watching a folder is handed on
 * to the platform layer.
 */
#include "companions/notes/sync_folder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/platform.h"

namespace ordivo::SyncFolder {

QString resolveRoot(const std::optional<QString>& environment, const QString& home,
                    const QString& appFolder) {
    if (environment) return QDir::current().absoluteFilePath(*environment);
    const QString cloud = QDir(home).filePath(QString::fromLatin1(kCloudDrive));
    if (QFileInfo(cloud).isDir()) return QDir(cloud).filePath(QStringLiteral("Ordivo"));
    return appFolder;
}

QString root() {
    struct Resolved {
        std::uint64_t generation;
        QString path;
    };
    // A value per platform context, not an object: each test's context
    // resolves its own.
    static std::optional<Resolved> resolved;
    Platform& platform = Platform::current();
    // A different generation means another context, so the path is resolved again. Within one
    // context a later change of the variable, or a cloud folder that appears, has no effect.
    if (!resolved || resolved->generation != platform.generation()) {
        std::optional<QString> environment;
        if (qEnvironmentVariableIsSet("ORDIVO_SYNC_ROOT"))
            environment = qEnvironmentVariable("ORDIVO_SYNC_ROOT");
        const QString path =
            resolveRoot(environment, platform.paths().home(), platform.paths().appFolder());
        QDir().mkpath(path);
        resolved = Resolved{platform.generation(), path};
    }
    return resolved->path;
}

bool inCloudDrive(const QString& root) {
    // Looks only at the text of the path, so the folder need not exist.
    return root.contains(QStringLiteral("com~apple~CloudDocs"));
}

std::unique_ptr<FolderWatcher> watch(const QString& path, std::function<void()> onChange) {
    return watchFolder(path, std::move(onChange));
}

void ensureDownloaded(const QString& path) {
    (void)path;
}

}  // namespace ordivo::SyncFolder
