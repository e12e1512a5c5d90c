#include "platform/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <cmath>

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

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace ordivo::Json
