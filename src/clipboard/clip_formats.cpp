/*
 * Turns what the clipboard offers as files or pictures into local paths or raw image bytes. Each
 * lookup tries its preferred form first and stops at the first one that yields something. The
 * bytes of a picture are passed on undecoded, so a caller that needs a certain format has to
 * convert them.
 */
#include "clipboard/clip_formats.h"

#include <QImageReader>
#include <QUrl>

#include "platform/pasteboard.h"

namespace ordivo::ClipFormats {

QStringList gnomeFilePaths(const QByteArray& data) {
    QStringList paths;
    const QList<QByteArray> lines = data.split('\n');
    // The first line says "copy" or "cut"; the clip is the same either way.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting on '\n' leaves the '\r' of CRLF text and an empty piece after a final newline;
        // trimming and the blank test deal with both.
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) paths.append(url.toLocalFile());
    }
    return paths;
}

QStringList filePaths(const Pasteboard& board) {
    QStringList paths;
    for (const QUrl& url : board.fileUrls()) {
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    // A URI list with only web addresses gives no path, so the GNOME form still gets its turn.
    if (!paths.isEmpty()) return paths;
    const std::optional<QByteArray> gnome = board.data(QString::fromLatin1(gnomeCopiedFiles));
    return gnome ? gnomeFilePaths(*gnome) : QStringList();
}

std::optional<QByteArray> imageData(const Pasteboard& board) {
    for (const QString& type : {PasteboardType::png, PasteboardType::tiff}) {
        if (std::optional<QByteArray> data = board.data(type)) return data;
    }
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : board.types()) {
        if (!type.startsWith(QLatin1String("image/")) || !readable.contains(type.toLatin1()))
            continue;
        if (std::optional<QByteArray> data = board.data(type)) return data;
    }
    return std::nullopt;
}

}  // namespace ordivo::ClipFormats
