// The tools on the captures folder: listing, searching and framing.
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <variant>

#include "agents/mcp_tools_internal.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "platform/file_dates.h"
#include "platform/paths.h"

namespace ordivo::MCPTools::detail {

namespace {

// Goes by the name alone: the part after the last dot, lower-cased, so "Shot.PNG" counts and a
// name without a dot does not. The file is never opened.
bool isImage(const QString& path) {
    static const QSet<QString> kinds = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("heic"),
                                        QStringLiteral("heif"), QStringLiteral("tif"),
                                        QStringLiteral("tiff"), QStringLiteral("gif"),
                                        QStringLiteral("bmp"),  QStringLiteral("webp")};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

// Builds one match for searchCaptures. When the creation date can't be read, a year 1 date stands
// in, so the "date" key is present in every match.
QJsonObject found(const QString& path, const QString& text, const QString& query) {
    const std::optional<double> created = FileDates::created(path);
    return QJsonObject{{QStringLiteral("path"), path},
                       {QStringLiteral("date"),
                        created ? isoDate(*created) : QStringLiteral("0001-01-01T00:00:00Z")},
                       {QStringLiteral("text"), CaptureIndex::snippet(text, query, 160)}};
}

// A regular file: a pipe, device or socket would hold whoever opens it.
bool isRegularCaptureFile(const QString& path) {
    // stat follows links, and inCaptures passes a path whose links are already resolved. A file
    // that has vanished since then makes stat fail and counts as not regular.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Gives either the refusal or the resolved path. Callers must go on with the returned path, not
// with their argument, because only the returned one was checked.
Checked inCaptures(const Context& context, const QString& path) {
    const QString folder = context.captures().folder();
    const MCPError refused{QStringLiteral("Only captures from %1 can be read.").arg(folder)};
    // The system reads a path only up to its first U+0000, so the rest
    // would name another file than the one checked.
    if (path.contains(QChar(0))) return refused;
    // Only a leading "~" on its own or before a slash is expanded: with the home folder /home/u,
    // "~/a.png" becomes "/home/u/a.png", while "~other/a.png" stays as it is.
    QString expanded = path;
    if (expanded == QStringLiteral("~") || expanded.startsWith(QStringLiteral("~/"))) {
        expanded = Platform::current().paths().home() + expanded.mid(1);
    }
    // Links resolved on both sides: a link inside the folder may point out of it.
    const QString real = expanded.isEmpty() ? QString() : QFileInfo(expanded).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps siblings out: for the folder /c/shots, "/c/shots-old/a.png" would
    // otherwise match. A missing file or folder resolves to an empty string; with an empty
    // realFolder the prefix would be just "/", which every absolute path has.
    if (real.isEmpty() || realFolder.isEmpty() || !real.startsWith(realFolder + QLatin1Char('/')) ||
        !isRegularCaptureFile(real)) {
        return refused;
    }
    return real;
}

// The limit counts images, not files looked at, since other files are skipped before they are
// added. Paths keep the order of files(), one to a line.
void listCaptures(const Context& context, const QJsonObject& arguments, Done done) {
    const qsizetype wanted = limit(arguments);
    QStringList paths;
    for (const QString& file : context.captures().files()) {
        if (paths.size() >= wanted) break;
        if (isImage(file)) paths.append(file);
    }
    done(text(paths.join(QLatin1Char('\n'))));
}

void searchCaptures(const Context& context, const QJsonObject& arguments, Done done) {
    const QString query = trimmedBlanks(string(arguments, QStringLiteral("query")));
    const qsizetype wanted = limit(arguments);
    const CaptureIndex& index = context.index();
    QJsonArray matches;
    for (const QString& file : context.captures().files()) {
        if (matches.size() >= wanted) break;
        const QString name = QFileInfo(file).fileName();
        // Entries are looked up by file name, not by path. A file without an entry can still match
        // by its name, and its snippet is then made from an empty text.
        const auto entry = index.entries().constFind(name);
        const bool hit =
            query.isEmpty() || name.contains(query, Qt::CaseInsensitive) ||
            (entry != index.entries().cend() && entry->text.contains(query, Qt::CaseInsensitive));
        if (hit) matches.append(found(file, index.text(file).value_or(QString()), query));
    }
    if (matches.isEmpty()) {
        return done(text(query.isEmpty() ? QStringLiteral("There are no captures yet.")
                                         : QStringLiteral("No capture contains \"") + query +
                                               QStringLiteral("\".")));
    }
    // The note comes on top of the limit: with a limit of 5, five matches and the note make six
    // elements. It has no "path" key, so it can be told from a match.
    if (!index.pending().isEmpty()) {
        matches.append(QJsonObject{
            {QStringLiteral("note"),
             QStringLiteral("%1 captures are still being read; search again in a moment for those.")
                 .arg(index.pending().size())}});
    }
    const std::optional<QString> written = json(matches);
    done(written ? text(*written) : failure(QStringLiteral("The search could not be written.")));
}

// Checks the path first, then makes the framed copy in the background and answers from the second
// callback. Each way out calls done once.
void frameCapture(const Context& context, const QJsonObject& arguments, Done done) {
    const Checked checked = inCaptures(context, string(arguments, QStringLiteral("path")));
    if (const auto* e = std::get_if<MCPError>(&checked)) return done(failure(e->message));
    if (!context.framed) return done(failure(QStringLiteral("Could not add a frame.")));
    // Decoding, drawing and encoding a large capture takes seconds.
    offMain<std::optional<QString>>(
        [framed = context.framed, path = std::get<QString>(checked)] { return framed(path); },
        [context, done = std::move(done)](const std::optional<QString>& copy) {
            if (!copy) return done(failure(QStringLiteral("Could not add a frame.")));
            // Reloaded before the answer goes out, so that a listing asked for right after it can
            // already include the new copy.
            context.captures().reload();
            done(text(QFileInfo(*copy).absoluteFilePath()));
        });
}

}  // namespace ordivo::MCPTools::detail
