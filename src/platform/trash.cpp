/*
 * Moves a file into the home trash in two steps: it first claims a free name by writing the info
 * file, then renames the file to that same name under `files`. A failed move takes the claim back,
 * so no info file is left without its item.
 */
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo::Trash {

namespace {

// The path is percent-encoded except for its slashes, so "/home/a b" becomes "/home/a%20b". The
// date is local time, taken from the platform's loop, so a virtual clock sets it too.
QByteArray infoText(const QString& original) {
    const QDateTime deleted =
        Json::dateFromReferenceSeconds(Platform::current().loop().dateNow()).toLocalTime();
    return QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(original, "/") +
           QByteArrayLiteral("\nDeletionDate=") +
           deleted.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

// Claims a name in the trash by creating its info file, which no other
// program may take once it exists: "name", then "name.2", "name.3", ...
std::optional<QString> reserveName(const QDir& info, const QString& name, const QByteArray& text) {
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1.%2").arg(name).arg(n);
        QFile file(info.filePath(candidate + QStringLiteral(".trashinfo")));
        // `NewOnly` makes the check and the creation one step, so two programs cannot both claim a
        // name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name leads to the next number; a failure for another reason, such as a
            // folder without write access, would repeat for each number.
            if (file.exists()) continue;
            return std::nullopt;
        }
        if (file.write(text) != text.size()) {
            file.remove();
            return std::nullopt;
        }
        return candidate;
    }
    return std::nullopt;
}

}  // namespace

QString folder(const Paths& paths) {
    return paths.dataHome() + QStringLiteral("/Trash");
}

bool moveToTrash(const QString& path) {
    const QFileInfo source(path);
    // `exists` follows links, so a link whose target is gone needs the second test to be trashed.
    if (!source.exists() && !source.isSymLink()) return false;
    const QDir trash(folder(Platform::current().paths()));
    if (!trash.mkpath(QStringLiteral("files")) || !trash.mkpath(QStringLiteral("info")))
        return false;
    const QDir files(trash.filePath(QStringLiteral("files")));
    const QDir info(trash.filePath(QStringLiteral("info")));
    const QString original = source.absoluteFilePath();
    const std::optional<QString> name = reserveName(info, source.fileName(), infoText(original));
    if (!name) return false;
    const QString target = files.filePath(*name);
    // QFile::rename copies and removes where a plain rename cannot cross
    // file systems.
    if (QFile::rename(original, target)) return true;
    QFile::remove(info.filePath(*name + QStringLiteral(".trashinfo")));
    return false;
}

}  // namespace ordivo::Trash
