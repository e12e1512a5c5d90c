#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "captures/capture_index.h"

// What the shelf shows of its lists, without pixels.
namespace ordivo::ShelfFilter {

// The query without leading and trailing spaces and tabs; line breaks stay.
QString trimmed(const QString& query);
// A case-insensitive substring test in which accents still count.
bool contains(const QString& text, const QString& query);

// The captures whose file name or recognised text holds the query, in the
// order given. The suggested names are not searched.
QStringList captures(const QStringList& files, const QMap<QString, CaptureIndex::Entry>& entries,
                     const QString& query);
// The downloads whose file name holds the query; folder names do not count.
QStringList arrivals(const QStringList& files, const QString& query);

// The folders between `root` and the file, joined by slashes; "" for a file
// directly in `root`.
QString subFolder(const QString& path, const QString& root);

// A picture by the type its extension names (screenshots), unlike screen
// recordings and documents.
bool isImage(const QString& path);

}  // namespace ordivo::ShelfFilter
