#include "platform/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <atomic>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ordivo::Json {

namespace {
const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}
}  // namespace

double referenceSeconds(const QDateTime& date) {
    return (date.toMSecsSinceEpoch() - referenceDate().toMSecsSinceEpoch()) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(
        referenceDate().toMSecsSinceEpoch() + static_cast<qint64>(std::llround(seconds * 1000.0)),
        QTimeZone::utc());
}

QString uuidString(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text) {
    static const QRegularExpression canonical(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch()) return std::nullopt;
    return QUuid::fromString(text);
}

bool isAllFinite(const QJsonValue& value) {
    if (value.isDouble()) return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& v : array)
            if (!isAllFinite(v)) return false;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!isAllFinite(it.value())) return false;
    }
    return true;
}

std::optional<QByteArray> prettySorted(const QJsonValue& value) {
    // QJsonObject keeps its keys sorted, so the indented form is sorted too.
    if (!isAllFinite(value)) return std::nullopt;
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    // A bare scalar: wrap and unwrap to reuse Qt's number and string formatting.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

namespace {

// The value rebuilt member by member. An object that went through Qt's
// reader with a mark dropped from a key lists the key without the mark but
// still finds it only under the raw one; rebuilt, lookups see what iteration
// sees. Sets `repeated` to a key that appears twice in one object.
QJsonValue rebuilt(const QJsonValue& value, std::optional<QString>* repeated) {
    if (value.isArray()) {
        QJsonArray array;
        const QJsonArray original = value.toArray();
        for (const QJsonValue& v : original) array.append(rebuilt(v, repeated));
        return array;
    }
    if (!value.isObject()) return value;
    QJsonObject object;
    const QJsonObject original = value.toObject();
    for (auto it = original.begin(); it != original.end(); ++it) {
        if (object.contains(it.key()) && !*repeated) *repeated = it.key();
        object.insert(it.key(), rebuilt(it.value(), repeated));
    }
    return object;
}

}  // namespace

std::optional<QJsonValue> parse(const QByteArray& bytes, QString* reason) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        if (reason)
            *reason = QStringLiteral("JSON no válido en la posición %1: %2")
                          .arg(error.offset)
                          .arg(error.errorString());
        return std::nullopt;
    }
    std::optional<QString> repeated;
    const QJsonValue value =
        rebuilt(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()),
                &repeated);
    if (repeated) {
        if (reason) *reason = QStringLiteral("la clave «%1» está repetida").arg(*repeated);
        return std::nullopt;
    }
    return value;
}

std::optional<QString> keepAside(const QString& path, const QString& pattern) {
    const QDir folder = QFileInfo(path).dir();
    QString aside;
    for (int n = 1;; ++n) {
        aside = folder.filePath(pattern.arg(n));
        if (!QFileInfo::exists(aside) && !QFileInfo(aside).isSymLink()) break;
    }
    // Copying keeps the original in place until an atomic write replaces it.
    if (!QFile::copy(path, aside) && !QFile::rename(path, aside)) return std::nullopt;
    return QFileInfo(aside).fileName();
}

namespace {

std::atomic<bool> diskFullForTests{false};

// Writes all of `bytes` to `fd`, through interrupted and short writes.
bool writeAllToDescriptor(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    const qsizetype limit = diskFullForTests.load() ? bytes.size() / 2 : bytes.size();
    while (done < limit) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(limit - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    if (limit < bytes.size() || diskFullForTests.load()) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// The file a path names once symbolic links are followed; the path itself
// when it is no link (or the links go round).
QString atomicWriteTarget(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QFileInfo(path).absoluteFilePath() : info.absoluteFilePath();
}

// Makes the new name itself last: the folder entry is on the disk too.
void syncFolderEntries(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// QSaveFile is not used: in Qt 6.4 its commit renames the temporary file into
// place even when the final flush failed, so a full disk replaces the file
// with an empty or partial one.
bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString target = atomicWriteTarget(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QByteArray finalName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const QByteArray base = QFile::encodeName(QFileInfo(target).fileName());

    // A hidden name beside the file, so that the rename stays on one disk and
    // folder listings pass it by.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        temporary = folder + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    struct stat existing {};
    bool written = true;
    if (::stat(finalName.constData(), &existing) == 0)
        written = ::fchmod(fd, existing.st_mode & 07777) == 0;
    written = written && writeAllToDescriptor(fd, bytes) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.constData(), finalName.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolderEntries(folder);
    return true;
}

ScopedDiskFull::ScopedDiskFull() : previous_(diskFullForTests.exchange(true)) {}

ScopedDiskFull::~ScopedDiskFull() {
    diskFullForTests.store(previous_);
}

}  // namespace ordivo::Json
