#include "app/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <mutex>

#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo::Log {

namespace {
std::mutex g_folderMutex;
QString g_madeFolder;  // the folder created last; made once per run in practice

QString logFolder() {
    return Platform::current().paths().logFolder();
}

void ensureFolder(const QString& folder) {
    std::lock_guard lock(g_folderMutex);
    if (g_madeFolder == folder) return;
    QDir().mkpath(folder);  // failure is ignored: the write below then fails silently
    g_madeFolder = folder;
}
}  // namespace

QString filePath() {
    return logFolder() + QStringLiteral("/ordivo.log");
}

void info(const QString& message) {
    if (!Platform::installed()) return;
    const QString folder = logFolder();
    ensureFolder(folder);
    const QDateTime time =
        Json::dateFromReferenceSeconds(Platform::current().loop().dateNow()).toLocalTime();
    const QByteArray line = (time.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') +
                             message + QLatin1Char('\n'))
                                .toUtf8();
    // Append-only, created when missing: an existing log is never replaced.
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/ordivo.log"));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += n;
    }
    ::close(fd);
}

}  // namespace ordivo::Log
