// The tools on the clipboard history: searching it and reading one item.
#include <QDir>
#include <QFile>

#include "agents/mcp_tools_internal.h"
#include "captures/graphemes.h"
#include "clipboard/clip.h"
#include "clipboard/clip_history.h"
#include "platform/json.h"

namespace ordivo::MCPTools::detail {

namespace {

// Counted in graphemes, not in QChar units, so an emoji made of several units counts once and is
// never cut in half.
constexpr qsizetype kShortText = 300;

// Optional parts are left out rather than written as null, so a reader must test for the key.
// searchClips asks for the short form, getClip for the full one.
QJsonObject describe(const Clip& clip, const QString& dir, bool full) {
    QJsonObject out{{QStringLiteral("id"), Json::uuidString(clip.id)},
                    {QStringLiteral("kind"), Clip::kindName(clip.kind)},
                    {QStringLiteral("date"), isoDate(clip.date)},
                    {QStringLiteral("pinned"), clip.pinned}};
    if (clip.text) {
        // A text of 300 graphemes stays whole; one of 301 becomes its first 300 and an ellipsis.
        // With full set, the count is skipped.
        const bool cut = !full && Graphemes::count(*clip.text) > kShortText;
        out.insert(
            QStringLiteral("text"),
            cut ? Graphemes::left(*clip.text, kShortText) + QStringLiteral("…") : *clip.text);
    }
    if (clip.files) out.insert(QStringLiteral("files"), QJsonArray::fromStringList(*clip.files));
    if (clip.image) out.insert(QStringLiteral("image"), QDir(dir).filePath(*clip.image));
    if (clip.source) out.insert(QStringLiteral("source_app"), *clip.source);
    return out;
}

}  // namespace

// An empty query matches every clip, so it lists the first ones in history order up to the limit.
// Without a match the answer is an empty array, not a message.
void searchClips(const Context& context, const QJsonObject& arguments, Done done) {
    const QString query = trimmedBlanks(string(arguments, QStringLiteral("query")));
    const qsizetype wanted = limit(arguments);
    const ClipHistory& history = context.clips();
    QJsonArray out;
    for (const Clip& clip : history.items()) {
        if (out.size() >= wanted) break;
        if (query.isEmpty() || clip.searchable().contains(query, Qt::CaseInsensitive))
            out.append(describe(clip, history.dir(), false));
    }
    const std::optional<QString> written = json(out);
    done(written ? text(*written) : failure(QStringLiteral("The clips could not be written.")));
}

void getClip(const Context& context, const QJsonObject& arguments, Done done) {
    const QString wanted = string(arguments, QStringLiteral("id"));
    const ClipHistory& history = context.clips();
    for (const Clip& clip : history.items()) {
        // Compared as exact text, so the id must be spelled the way describe writes it.
        if (Json::uuidString(clip.id) != wanted) continue;
        const std::optional<QString> written = json(describe(clip, history.dir(), true));
        if (!written) return done(failure(QStringLiteral("The clip could not be written.")));
        const QJsonObject result = text(*written);
        if (!clip.image) return done(result);
        // Read off the main thread: a stored picture may be tens of megabytes.
        const QString file = QDir(history.dir()).filePath(*clip.image);
        // The work gets its own copies of the result and the file path, since clip is only a
        // reference into the history, which may change while the picture is read.
        return offMain<QJsonObject>(
            [result, file] {
                QFile in(file);
                // A picture that can't be opened is no failure: the description is still returned,
                // without the image data.
                if (!in.open(QIODevice::ReadOnly)) return result;
                return withImage(result, in.readAll());
            },
            std::move(done));
    }
    done(failure(QStringLiteral("No item with id ") + wanted + QLatin1Char('.')));
}

}  // namespace ordivo::MCPTools::detail
