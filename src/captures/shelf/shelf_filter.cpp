/*
 * Decides which paths of a list match a typed query, and reads a file's subfolder and picture type
 * from its path. Both list filters trim the query first, hand back the whole list when nothing is
 * left, and otherwise keep the matches in their incoming order.
 */
#include "captures/shelf/shelf_filter.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace ordivo::ShelfFilter {

QString trimmed(const QString& query) {
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0, end = query.size();
    while (start < end && blank(query.at(start))) ++start;
    while (end > start && blank(query.at(end - 1))) --end;
    return query.mid(start, end - start);
}

bool contains(const QString& text, const QString& query) {
    return text.contains(query, Qt::CaseInsensitive);
}

QStringList captures(const QStringList& files, const QMap<QString, CaptureIndex::Entry>& entries,
                     const QString& query) {
    const QString q = trimmed(query);
    if (q.isEmpty()) return files;
    QStringList kept;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        // Entries are looked up by bare file name, not by path. A capture without an entry can
        // still match by its name.
        const auto entry = entries.constFind(name);
        if (contains(name, q) || (entry != entries.constEnd() && contains(entry->text, q)))
            kept.append(path);
    }
    return kept;
}

QStringList arrivals(const QStringList& files, const QString& query) {
    const QString q = trimmed(query);
    if (q.isEmpty()) return files;
    QStringList kept;
    for (const QString& path : files)
        if (contains(QFileInfo(path).fileName(), q)) kept.append(path);
    return kept;
}

QString subFolder(const QString& path, const QString& root) {
    QString folder = QFileInfo(path).path();
    if (!root.isEmpty()) folder.remove(root);
    // With root "/d", the file "/d/a/b/x.png" has left "/a/b" here; dropping the outer slashes
    // gives "a/b", while inner ones stay.
    qsizetype start = 0, end = folder.size();
    while (start < end && folder.at(start) == QLatin1Char('/')) ++start;
    while (end > start && folder.at(end - 1) == QLatin1Char('/')) --end;
    return folder.mid(start, end - start);
}

bool isImage(const QString& path) {
    static const QMimeDatabase types;
    // Matching by extension alone never opens the file.
    const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.name().startsWith(QStringLiteral("image/"));
}

}  // namespace ordivo::ShelfFilter
