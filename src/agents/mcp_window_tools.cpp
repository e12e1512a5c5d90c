// The tools on open windows: listing, capturing and reading them.
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <variant>

#include "agents/mcp_tools_internal.h"
#include "captures/capture_tools.h"
#include "captures/captures.h"
#include "finding/window_shots.h"
#include "platform/applications.h"
#include "platform/json.h"

namespace ordivo::MCPTools::detail {

namespace {

using Items = QList<WindowIndex::Item>;
using Picked = std::variant<WindowIndex::Item, MCPError>;
using Saved = std::variant<QString, MCPError>;

// One text for both ways of choosing a window, so the agent learns that the user's setting is the
// reason and that trying another id or name for this window will not help.
const QString kNeverCaptured = QStringLiteral(
    "That window is on the user's list of windows that are never captured (Ordivo > Settings > "
    "System).");

// The window list, front to back, read off the main thread.
void windows(const Context& context, std::function<void(Items)> then) {
    // The monitors are read here, on the calling thread, and only the finished list travels to the
    // worker, which must not call into the Context.
    const QList<WindowIndex::Monitor> monitors =
        context.monitors ? context.monitors() : QList<WindowIndex::Monitor>();
    offMain<Items>([monitors] { return WindowIndex::all(monitors); }, std::move(then));
}

// The block list is read anew for each window, so a changed setting applies from the next check. A
// process that is not found leaves the bundle identifier empty, and the app name and title still
// decide.
bool blocked(const WindowIndex::Item& item) {
    const auto app = Platform::current().apps().byPid(item.pid);
    return isBlocked(item.appName, item.title, app ? app->bundleIdentifier : QString(),
                     blockList());
}

QJsonObject describe(const WindowIndex::Item& item, const QSet<std::uint32_t>& inSlots) {
    QJsonObject out{{QStringLiteral("window_id"), static_cast<qint64>(item.id)},
                    {QStringLiteral("app"), item.appName},
                    {QStringLiteral("title"), item.title},
                    {QStringLiteral("place"), item.place},
                    {QStringLiteral("in_ordivo_slot"), inSlots.contains(item.id)}};
    // A blocked window stays in the list, with a note; the "blocked" key is absent for the others.
    // The refusal itself happens in choose().
    if (blocked(item)) {
        out.insert(QStringLiteral("blocked"),
                   QStringLiteral("The user does not allow capturing this window"));
    }
    return out;
}

Picked choose(const Items& items, const QJsonObject& arguments) {
    // A usable window_id decides alone: if no window has it the call fails, even when app was
    // given too. A window_id that is not a whole number is ignored, and app is tried instead.
    if (const std::optional<qint64> id = integer(arguments, QStringLiteral("window_id"))) {
        for (const WindowIndex::Item& item : items) {
            if (item.id != *id) continue;
            if (blocked(item)) return MCPError{kNeverCaptured};
            return item;
        }
        return MCPError{QStringLiteral("No window with id %1. Call list_windows again.").arg(*id)};
    }
    // An empty text would be found in every name, so it is refused instead of picking the front
    // window.
    const QString app = string(arguments, QStringLiteral("app")).toLower();
    if (app.isEmpty()) return MCPError{QStringLiteral("Give window_id or app.")};
    bool matched = false;
    // The items run from front to back, so the frontmost permitted match wins. If "fire" matches a
    // blocked window in front and a permitted one behind it, the second is returned; matched only
    // chooses between the two error texts once nothing permitted is left.
    for (const WindowIndex::Item& item : items) {
        if (!item.appName.toLower().contains(app) && !item.title.toLower().contains(app)) continue;
        matched = true;
        if (!blocked(item)) return item;
    }
    if (matched) return MCPError{kNeverCaptured};
    return MCPError{QStringLiteral("No open window matches \"") + app + QStringLiteral("\".")};
}

// Lists the windows afresh for each call, so an id from an earlier list_windows is checked against
// what is open now. The arguments are copied into the callback because it runs after this function
// has returned.
void pick(const Context& context, const QJsonObject& arguments, std::function<void(Picked)> then) {
    windows(context, [arguments, then = std::move(then)](const Items& items) {
        then(choose(items, arguments));
    });
}

// "Captura Ordivo <app> <date> a las <time>", local time.
QString captureName(const QString& app, double date) {
    const QDateTime moment = Json::dateFromReferenceSeconds(date).toLocalTime();
    QString name = app;
    // A slash in the app name would be read as a folder separator in the path: "A/B" becomes
    // "A-B".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The arg() overload with three strings replaces all places in one pass, so a "%2" inside an
    // app name is kept as text and not filled in.
    return QStringLiteral("Captura Ordivo %1 %2 a las %3")
        .arg(name, moment.toString(QStringLiteral("yyyy-MM-dd")),
             moment.toString(QStringLiteral("HH.mm.ss")));
}

// Writes the PNG under the first free name "<base>.png", "<base> 2.png", …
// so that captures of one second never replace each other.
Saved save(const QImage& image, const QString& folder, const QString& base) {
    const MCPError failed{QStringLiteral("Could not save the capture.")};
    QByteArray png;
    QBuffer buffer(&png);
    // Encodes before any file is opened, so an image that cannot be written as PNG leaves no empty
    // file behind.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return failed;
    QDir().mkpath(folder);
    for (int n = 1; n < 10000; ++n) {
        const QString path = folder + QLatin1Char('/') + base +
                             (n == 1 ? QString() : QStringLiteral(" %1").arg(n)) +
                             QStringLiteral(".png");
        QFile file(path);
        // NewOnly makes the check for a free name and the creation a single step, so two workers
        // saving in the same second cannot both take one name. The second one moves on to "<base>
        // 2.png".
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.write(png) != png.size()) return failed;
            return path;
        }
        // Opening failed although nothing has this name, so the cause is something like a missing
        // folder or permission, and further numbers would fail too. exists() follows links and
        // says no for a dangling one, hence the extra link test, which lets the search go on.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return failed;
    }
    return failed;
}

// Captures the window into a new file of the captures folder; the list is
// not reloaded.
void capture(const Context& context, const WindowIndex::Item& item,
             std::function<void(Saved)> then) {
    // The folder is read before the asynchronous part and carried along as a string, so neither
    // callback needs the context.
    const QString folder = context.captures().folder();
    WindowShots::capture(
        {item.id}, std::nullopt, true,
        [item, folder, then = std::move(then)](const WindowShots::Shots& shots) {
            const auto found = shots.constFind(item.id);
            // A window may be missing from the shots or be there with a null image; both count as
            // no picture.
            if (found == shots.cend() || found->isNull()) {
                return then(MCPError{
                    QStringLiteral("Could not capture \"") + item.title +
                    QStringLiteral("\": the display server gave no picture of it. A minimized "
                                   "window, or one on another desktop, may have none until "
                                   "it is shown.")});
            }
            // The name carries the time at which the picture arrived, not that of the request.
            const QString base = captureName(item.appName, Platform::current().loop().dateNow());
            const QImage image = *found;
            offMain<Saved>([image, folder, base] { return save(image, folder, base); }, then);
        });
}

// Picks and captures in one go.
void pickAndCapture(const Context& context, const QJsonObject& arguments,
                    std::function<void(const WindowIndex::Item&, const QString&)> then, Done fail) {
    // Calls either then or fail, once. The context is copied into the callbacks, since the
    // caller's reference may be gone by the time the window list and the picture are ready.
    pick(context, arguments, [context, then, fail](const Picked& picked) {
        if (const auto* e = std::get_if<MCPError>(&picked)) return fail(failure(e->message));
        const WindowIndex::Item item = std::get<WindowIndex::Item>(picked);
        capture(context, item, [item, then, fail](const Saved& saved) {
            if (const auto* e = std::get_if<MCPError>(&saved)) return fail(failure(e->message));
            then(item, std::get<QString>(saved));
        });
    });
}

void answerText(const QString& path, Done done) {
    CaptureTools::text(path, [path, done = std::move(done)](const QString& text) {
        // An image without readable text is a normal answer that names the file, not an error
        // result.
        if (!text.isEmpty()) return done(MCPTools::text(text));
        done(MCPTools::text(QStringLiteral("No text found in ") + QFileInfo(path).fileName() +
                            QLatin1Char('.')));
    });
}

}  // namespace

void listWindows(const Context& context, Done done) {
    // The slot numbers are read on the calling thread, before the list is requested, so the
    // callback only compares two finished sets of data.
    const QSet<std::uint32_t> inSlots =
        context.slotWindows ? context.slotWindows() : QSet<std::uint32_t>();
    windows(context, [inSlots, done = std::move(done)](const Items& items) {
        QJsonArray out;
        for (const WindowIndex::Item& item : items) out.append(describe(item, inSlots));
        const std::optional<QString> written = json(out);
        done(written ? text(*written)
                     : failure(QStringLiteral("The window list could not be written.")));
    });
}

void captureWindow(const Context& context, const QJsonObject& arguments, Done done) {
    // Anything but a JSON true, including the string "true", leaves the capture unframed.
    const bool frame = arguments.value(QStringLiteral("frame")).toBool(false);
    auto captured = [context, frame, done](const WindowIndex::Item& item, const QString& path) {
        using Framed = std::pair<QString, std::optional<QByteArray>>;
        // Framing a large capture takes seconds: it is made with the preview.
        std::function<std::optional<QString>(const QString&)> framed;
        // Stays empty when no frame is wanted or the context cannot make one; the worker then uses
        // the plain capture.
        if (frame) framed = context.framed;
        offMain<Framed>(
            [path, framed] {
                // If framing fails, the plain file is reported and previewed instead, so the agent
                // still gets a path that exists.
                const QString file = framed ? framed(path).value_or(path) : path;
                return Framed{file, preview(file)};
            },
            [context, item, done](const Framed& made) {
                // Back on the main loop. capture() leaves the list of captures alone, so it is
                // reloaded here once, after the framed copy has been written too.
                context.captures().reload();
                const QJsonObject result =
                    text(QStringLiteral("Capture of \"") + item.title + QStringLiteral("\" (") +
                         item.appName + QStringLiteral(") saved at ") +
                         QFileInfo(made.first).absoluteFilePath());
                // Without a preview the answer is still a success, with the path as its only
                // content.
                done(made.second ? withImage(result, *made.second) : result);
            });
    };
    pickAndCapture(context, arguments, captured, done);
}

void readText(const Context& context, const QJsonObject& arguments, Done done) {
    // A path given as a string, even an empty one, takes precedence over window_id and app. It has
    // to pass inCaptures() before anything is read.
    if (arguments.value(QStringLiteral("path")).isString()) {
        const Checked checked = inCaptures(context, string(arguments, QStringLiteral("path")));
        if (const auto* e = std::get_if<MCPError>(&checked)) return done(failure(e->message));
        return answerText(std::get<QString>(checked), std::move(done));
    }
    // A window is first saved as a capture and then read from that file, so the block list applies
    // here as in capture_window and the image stays in the folder.
    pickAndCapture(
        context, arguments,
        [done](const WindowIndex::Item&, const QString& path) { answerText(path, done); }, done);
}

}  // namespace ordivo::MCPTools::detail
