/*
 * Builds the answers an agent gets for its tool calls: the tool table, the dispatcher and the
 * small JSON shapes the results are made of. A call enters through call(), which picks a handler
 * by name and hands it the arguments and the done callback; the handler answers with a text(),
 * failure() or image result. Handlers reach the rest of the application only through the functions
 * of a Context, and slow work such as preview() goes through detail::offMain, with the result
 * coming back on the main loop. The block list helpers and argument readers further down are
 * shared with the handlers in the other tool sources.
 */
#include "agents/mcp_tools.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>

#include "agents/mcp_tools_internal.h"
#include "agents/pointer_controller.h"
#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/key_names.h"
#include "captures/capture_actions.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "clipboard/clip_history.h"
#include "engine/window_manager.h"
#include "platform/defaults.h"
#include "platform/json.h"

namespace ordivo::MCPTools {

namespace {

// The click that points something out to the agent, as this keyboard names it.
QString pointingClick() {
    // Used both in the description of get_pointed and in its answer when nothing was pointed at,
    // so the agent reads one name for the gesture in both places.
    return KeyNames::caption(QStringLiteral("⌘⌥click"));
}

// An empty description is left out of the schema rather than written as "", as with window_id of
// read_text.
QJsonObject property(const QString& type, const QString& description = {}) {
    QJsonObject out{{QStringLiteral("type"), type}};
    if (!description.isEmpty()) out.insert(QStringLiteral("description"), description);
    return out;
}

// One entry of the table. The name must equal a string compared in call(), and the property keys
// must equal those the handler reads; renaming only one side gives "Unknown tool" or a silently
// ignored argument.
QJsonObject tool(const QString& name, const QString& description, const QJsonObject& properties,
                 const QStringList& required = {}) {
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("inputSchema"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                     {QStringLiteral("properties"), properties},
                     {QStringLiteral("required"), QJsonArray::fromStringList(required)}}}};
}

const QString kInteger = QStringLiteral("integer");
const QString kString = QStringLiteral("string");
// The number in this text must agree with the default that detail::limit() returns.
const QString kLimit = QStringLiteral("How many, 10 by default");

// The tools on windows and on the captures folder.
QJsonArray windowAndCaptureTools() {
    // Neither window_id nor app is marked as required, since either one will do; choose() answers
    // a call that has neither with an error. Only frame_capture demands an argument here.
    return QJsonArray{
        tool(
            QStringLiteral("list_windows"),
            QStringLiteral("Open windows across all monitors and desktops, from front to back: id, "
                           "app, title, where it is and whether it lives in a Ordivo slot."),
            {}),
        tool(QStringLiteral("capture_window"),
             QStringLiteral("Captures a window (even if covered) and returns the image and the PNG "
                            "path. Pick by window_id or by app (matches the app name and the "
                            "title)."),
             {{QStringLiteral("window_id"),
               property(kInteger, QStringLiteral("The id from list_windows"))},
              {QStringLiteral("app"),
               property(
                   kString,
                   QStringLiteral("Part of the app name or the title, if you do not know the id"))},
              {QStringLiteral("frame"),
               property(
                   QStringLiteral("boolean"),
                   QStringLiteral("Framed: gradient background, rounded corners and shadow"))}}),
        tool(QStringLiteral("read_text"),
             QStringLiteral("Reads the text of a capture (path) or a window (window_id or app), "
                            "with OCR on this computer."),
             {{QStringLiteral("path"),
               property(kString, QStringLiteral("A capture from the Captures folder"))},
              {QStringLiteral("window_id"), property(kInteger)},
              {QStringLiteral("app"), property(kString)}}),
        tool(QStringLiteral("list_captures"),
             QStringLiteral("The most recent captures in the Ordivo Captures folder (those taken "
                            "with the Print Screen key and those from capture_window)."),
             {{QStringLiteral("limit"), property(kInteger, kLimit)}}),
        tool(QStringLiteral("search_captures"),
             QStringLiteral("Searches the Ordivo Captures folder by the text in each capture (read "
                            "on this computer with OCR) or its file name, newest first. Returns "
                            "path, date and a snippet around the match; use read_text with the "
                            "path for the full text. Lines with passwords, keys or cards are never "
                            "indexed."),
             {{QStringLiteral("query"),
               property(kString, QStringLiteral("Words that appear in the capture. Without it, "
                                                "the latest captures."))},
              {QStringLiteral("limit"), property(kInteger, kLimit)}}),
        tool(QStringLiteral("frame_capture"),
             QStringLiteral("Makes a framed copy of a capture and returns its path."),
             {{QStringLiteral("path"), property(kString)}}, {QStringLiteral("path")}),
    };
}

// The tools on the clipboard history and on what was pointed at.
QJsonArray clipAndPointerTools() {
    const QString q = QStringLiteral("\"");
    return QJsonArray{
        tool(QStringLiteral("search_clips"),
             QStringLiteral(
                 "Searches the Ordivo clipboard history (what was last copied on this "
                 "computer), newest first. Without query it returns the latest. Passwords, "
                 "keys and cards are never stored."),
             {{QStringLiteral("query"),
               property(kString, QStringLiteral("Text to look for in copied content, file names "
                                                "or the source app"))},
              {QStringLiteral("limit"), property(kInteger, kLimit)}}),
        tool(QStringLiteral("get_clip"),
             QStringLiteral("One full clipboard history item, by the id from search_clips. If it "
                            "is an image, it returns the image."),
             {{QStringLiteral("id"), property(kString)}}, {QStringLiteral("id")}),
        tool(QStringLiteral("get_pointed"),
             QStringLiteral("What the person pointed at on screen with ") + pointingClick() +
                 QStringLiteral(": the app, the window, the element (role, title, value, selected "
                                "text, file or link, and where it is) and a capture of the window "
                                "with the target in an orange box. Use it when they say ") +
                 q + QStringLiteral("look at this") + q + QStringLiteral(", ") + q +
                 QStringLiteral("what I pointed at") + q +
                 QStringLiteral(" or similar. Returns what was pointed at since the last time you "
                                "called it; if nothing is new, the latest."),
             {}),
    };
}

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
QJsonObject imageItem(const QByteArray& png) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
                       {QStringLiteral("data"), QString::fromLatin1(png.toBase64())},
                       {QStringLiteral("mimeType"), QStringLiteral("image/png")}};
}

QJsonObject textItem(const QString& text) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                       {QStringLiteral("text"), text}};
}

// One text item and one preview per record; previews are made off the main thread.
void getPointed(const Context& context, Done done) {
    // A Context without takePointed counts as nothing pointed at, because calling an empty
    // std::function would throw. The records are taken before anything else is known to succeed.
    const auto [records, fresh] =
        context.takePointed ? context.takePointed() : QPair<QList<Pointed>, bool>{};
    if (records.isEmpty()) {
        return done(text(QStringLiteral("Nothing has been pointed at. Ask them to ") +
                         pointingClick() + QStringLiteral(" what they want to show you.")));
    }
    // One reading of the clock serves the whole list, so the ages of the records are consistent
    // with each other.
    const double now = Platform::current().loop().dateNow();
    QStringList texts;
    QList<std::optional<QString>> images;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Summaries and ages are turned into strings here, before leaving this thread, so the
        // worker below needs no Pointed record. With two records the first text starts "Pointed 1
        // of 2, 40 s ago:".
        texts.append(QStringLiteral("Pointed %1 of %2, %3 ago:\n")
                         .arg(i + 1)
                         .arg(records.size())
                         .arg(age(now - records[i].date)) +
                     records[i].summary());
        images.append(records[i].image);
    }
    // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
    const bool isNew = fresh;
    detail::offMain<QJsonObject>(
        [texts, images, isNew] {
            QJsonArray content;
            if (!isNew) {
                content.append(
                    textItem(QStringLiteral("Nothing new was pointed at; this is the latest.")));
            }
            // texts and images have the same length and order, so index i means the same record in
            // both. A record without an image, or whose file gives no preview, still contributes
            // its text.
            for (qsizetype i = 0; i < texts.size(); ++i) {
                content.append(textItem(texts[i]));
                if (!images[i]) continue;
                if (const auto png = preview(*images[i])) content.append(imageItem(*png));
            }
            return QJsonObject{{QStringLiteral("content"), content}};
        },
        std::move(done));
}

}  // namespace

// Each function looks up its object when it is called, not when the Context is built. The ones
// that read AppState check hasShared() first and give an empty result without it, so a Context may
// be made before the application state exists.
Context Context::fromAppState() {
    Context c;
    c.monitors = [] {
        QList<WindowIndex::Monitor> out;
        if (!AppState::hasShared()) return out;
        for (const Screen& s : AppState::shared().screens()) out.append({s.key, s.name, s.space});
        return out;
    };
    c.slotWindows = [] {
        // Entries without a window, or whose window has no number yet, are skipped; the set also
        // folds a number held in two stacks into one.
        QSet<std::uint32_t> out;
        if (!AppState::hasShared()) return out;
        for (const auto& stack : AppState::shared().windows().stacks) {
            for (const WindowManager::Entry& entry : stack) {
                if (entry.win && entry.win->id) out.insert(*entry.win->id);
            }
        }
        return out;
    };
    c.captures = []() -> Captures& { return Captures::shared(); };
    c.index = []() -> CaptureIndex& { return CaptureIndex::shared(); };
    c.clips = []() -> ClipHistory& { return ClipHistory::shared(); };
    c.framed = [](const QString& path) { return CaptureTools::framed(path); };
    c.takePointed = [] {
        if (!AppState::hasShared()) return QPair<QList<Pointed>, bool>{};
        return AppState::shared().pointer().take();
    };
    return c;
}

const QJsonArray& list() {
    // Built once, on first use, and then kept for the whole run. The caption from pointingClick()
    // inside the descriptions is therefore fixed at that moment. Window and capture tools come
    // first, then the clipboard and pointer tools.
    static const QJsonArray table = [] {
        QJsonArray all = windowAndCaptureTools();
        for (const QJsonValue& tool : clipAndPointerTools()) all.append(tool);
        return all;
    }();
    return table;
}

QJsonObject text(const QString& text) {
    return QJsonObject{{QStringLiteral("content"), QJsonArray{textItem(text)}}};
}

// Has the same content as text() plus the isError flag, so the agent can read the message like a
// normal answer and still tell that the call failed.
QJsonObject failure(const QString& message) {
    QJsonObject out = text(message);
    out.insert(QStringLiteral("isError"), true);
    return out;
}

QJsonObject detail::withImage(QJsonObject result, const QByteArray& png) {
    // toArray() gives a copy, so the extended array has to be put back into the result. A result
    // without content starts from an empty array.
    QJsonArray content = result.value(QStringLiteral("content")).toArray();
    content.append(imageItem(png));
    result.insert(QStringLiteral("content"), content);
    return result;
}

std::optional<QString> json(const QJsonValue& value) {
    // JSON has no NaN or infinity, and QJsonDocument would write null in their place, so such a
    // value is refused as a whole.
    if (!Json::isAllFinite(value)) return std::nullopt;
    // Anything that is not an array is taken as an object, so a bare number or string would come
    // out as {}. The trim removes the line break that toJson() puts at the end.
    const QJsonDocument doc =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Indented)).trimmed();
}

// Each branch returns at once, so done is moved into exactly one handler. An unknown name is
// answered immediately, as an error result the agent can read. A new tool needs a branch here as
// well as an entry in the table.
void call(const Context& context, const QString& name, const QJsonObject& arguments, Done done) {
    using namespace detail;
    if (name == QStringLiteral("list_windows")) return listWindows(context, std::move(done));
    if (name == QStringLiteral("capture_window"))
        return captureWindow(context, arguments, std::move(done));
    if (name == QStringLiteral("read_text")) return readText(context, arguments, std::move(done));
    if (name == QStringLiteral("get_pointed")) return getPointed(context, std::move(done));
    if (name == QStringLiteral("search_clips"))
        return searchClips(context, arguments, std::move(done));
    if (name == QStringLiteral("get_clip")) return getClip(context, arguments, std::move(done));
    if (name == QStringLiteral("list_captures"))
        return listCaptures(context, arguments, std::move(done));
    if (name == QStringLiteral("search_captures"))
        return searchCaptures(context, arguments, std::move(done));
    if (name == QStringLiteral("frame_capture"))
        return frameCapture(context, arguments, std::move(done));
    done(failure(QStringLiteral("Unknown tool ") + name + QLatin1Char('.')));
}

bool isBlocked(const QString& app, const QString& title, const QString& bundle,
               const QString& list) {
    // The line breaks keep the three fields apart: an app name ending in "ba" and a title starting
    // with "nk" do not together match "bank".
    const QString joined = (app + QLatin1Char('\n') + title + QLatin1Char('\n') + bundle).toLower();
    for (const QString& piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Blank pieces must be skipped, because every string contains the empty one and a list
        // such as "bank, ,vault" would then block all windows. With that list the words tried are
        // "bank" and "vault", so a window titled "My Bank" is blocked.
        const QString word = detail::trimmedBlanks(piece).toLower();
        if (!word.isEmpty() && joined.contains(word)) return true;
    }
    return false;
}

QString blockList() {
    const QString stored = Platform::current().defaults().get(Keys::mcpBlocked);
    // The trimmed copy only decides which case applies; an ordinary list is returned as stored,
    // since isBlocked() trims each piece itself. " Nada " gives an empty list, which blocks
    // nothing.
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty()) return Keys::mcpBlocked.fallback;
    if (trimmed.compare(QLatin1String(kNothingBlocked), Qt::CaseInsensitive) == 0) return QString();
    return stored;
}

// A text that is not blank is stored exactly as typed, including the word that blocks nothing; it
// gets its meaning only when blockList() reads it.
void storeBlockList(const QString& typed) {
    Defaults& defaults = Platform::current().defaults();
    if (typed.trimmed().isEmpty())
        defaults.remove(Keys::mcpBlocked.key());
    else
        defaults.set(Keys::mcpBlocked, typed);
}

// Works with QImage alone and touches no shared state, so it can run on a worker thread, as
// getPointed() and captureWindow() have it do.
std::optional<QByteArray> preview(const QString& file) {
    QImageReader reader(file);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0) return std::nullopt;
    // The cap of 1.0 keeps small images from being enlarged. An image of 3200 by 1800 gets the
    // factor 0.5 and becomes 1600 by 900. Only the width is limited, so a tall, narrow image keeps
    // its full height.
    const double factor = std::min(1600.0 / image.width(), 1.0);
    const int width = static_cast<int>(image.width() * factor);
    const int height = static_cast<int>(image.height() * factor);
    // A very flat image can lose its height to the rounding: 4000 by 2 gives the factor 0.4 and a
    // height of 0.8, which is cut to 0.
    if (width <= 0 || height <= 0) return std::nullopt;
    if (width != image.width() || height != image.height()) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return png;
}

QString age(double seconds) {
    // A negative age, from a clock that was set back, counts as 0. Seconds are cut, not rounded:
    // 89.9 gives "89 s", 90 gives "1 min" and 150 gives "2 min".
    const auto whole = static_cast<qint64>(std::floor(std::max(seconds, 0.0)));
    if (whole < 90) return QStringLiteral("%1 s").arg(whole);
    return QStringLiteral("%1 min").arg(whole / 60);
}

namespace detail {

std::optional<qint64> integer(const QJsonObject& arguments, const QString& key) {
    const QJsonValue value = arguments.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers may arrive as doubles, so 3.0 is accepted and 3.5 is not. The bound lies just
    // under 2 to the power of 53, up to which a double holds every whole number exactly, and it
    // keeps the cast below in range.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

QString string(const QJsonObject& arguments, const QString& key) {
    const QJsonValue value = arguments.value(key);
    return value.isString() ? value.toString() : QString();
}

qsizetype limit(const QJsonObject& arguments) {
    const std::optional<qint64> given = integer(arguments, QStringLiteral("limit"));
    // A limit of the wrong kind is treated like a missing one: "5" as a string and 2.5 both give
    // 10, while -5 gives 0.
    if (!given) return 10;
    return static_cast<qsizetype>(std::max<qint64>(*given, 0));
}

QString trimmedBlanks(const QString& text) {
    // Moves two indexes inwards and copies once. In a text of blanks only, from reaches to, the
    // second loop does nothing and the result is empty. Line breaks stay, unlike with
    // QString::trimmed().
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

QString isoDate(double seconds) {
    // Rounds down before converting, so 12.9 s is written as second 12. The quoted T and Z are
    // literal letters, and the Z is true only because of toUTC().
    return Json::dateFromReferenceSeconds(std::floor(seconds))
        .toUTC()
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

}  // namespace detail

}  // namespace ordivo::MCPTools
