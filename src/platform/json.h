#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace ordivo::Json {

// Dates are stored as seconds since 2001-01-01 00:00:00 UTC.
double referenceSeconds(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

// UUIDs are written as upper-case canonical text without braces.
QString uuidString(const QUuid& uuid);
// Accepts canonical text in either case; none for anything else.
std::optional<QUuid> parseUuid(const QString& text);

// Pretty-printed JSON whose objects list their keys in sorted order.
// None when the value holds a number that is not finite.
std::optional<QByteArray> prettySorted(const QJsonValue& value);
bool isAllFinite(const QJsonValue& value);

// Writes the whole file atomically: readers see the old or the new content,
// never a part. Creates the parent folder. Returns false on any failure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace ordivo::Json
