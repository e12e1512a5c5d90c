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

// Parses a whole JSON document, an object or an array. None, with the reason
// in words for a log line, when it is not valid JSON. Qt's reader drops a
// byte-order mark at the start of a string, so `"\uFEFFgap"` written raw
// reads as "gap": such keys are normalised to the key without the mark, and a
// document in which that makes two keys of one object equal is refused,
// since which of the two the user meant cannot be told and either choice
// would lose the other value without a trace.
std::optional<QJsonValue> parse(const QByteArray& bytes, QString* reason);

// Copies the file at `path` to the first free name that `pattern` (holding
// "%1") gives for N = 1, 2, ... in the same folder, never over an existing
// file; moves it when it cannot be copied (a file without read permission).
// The name used, or none when it could be neither copied nor moved.
std::optional<QString> keepAside(const QString& path, const QString& pattern);

// Writes the whole file atomically: readers see the old or the new content,
// never a part, and a failure at any step (a full disk included) leaves the
// old content in place. The data is on the disk before the new file takes
// the name. Creates the parent folder; writes through a symbolic link to the
// file it points at; keeps an existing file's permissions. Returns false on
// any failure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

// For tests and demo pictures: while one lives, every atomic write of this
// process fails as on a full disk, after part of its data went into the
// temporary file.
class ScopedDiskFull {
  public:
    ScopedDiskFull();
    ~ScopedDiskFull();
    ScopedDiskFull(const ScopedDiskFull&) = delete;
    ScopedDiskFull& operator=(const ScopedDiskFull&) = delete;

  private:
    bool previous_;
};

}  // namespace ordivo::Json
