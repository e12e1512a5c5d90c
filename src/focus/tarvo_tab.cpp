/*
 * Queries an external command-line program about its windows and media, and reads its JSON
 * replies. current() goes through run(), which puts the call on the executor, and parse() then
 * reduces the reply to one line of text. pausePlaying() lists the media and pauses the playing
 * tabs within a single job. Results are handed over through the platform's loop, even when the
 * program is absent, so neither function calls back directly.
 */
#include "focus/tarvo_tab.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include "focus/timed_child.h"
#include "platform/platform.h"

namespace ordivo::TarvoTab {

namespace {

// The objects of a JSON array, or none when the output is not an array of
// objects.
std::optional<QList<QJsonObject>> objects(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QList<QJsonObject> list;
    for (const QJsonValue& item : value.toArray()) {
        // One item of another kind voids the whole array. An empty array is still valid and gives
        // an empty list.
        if (!item.isObject()) return std::nullopt;
        list.append(item.toObject());
    }
    return list;
}

std::optional<QList<QJsonObject>> objects(const QByteArray& output) {
    const QJsonDocument document = QJsonDocument::fromJson(output);
    if (!document.isArray()) return std::nullopt;
    return objects(QJsonValue(document.array()));
}

// Keeps only the host, without path or query. An address that is no string or does not parse gives
// an empty string, which parse() leaves out.
QString host(const QJsonValue& address) {
    if (!address.isString()) return {};
    const QUrl url(address.toString(), QUrl::StrictMode);
    return url.isValid() ? url.host(QUrl::FullyEncoded) : QString();
}

}  // namespace

// Checked afresh at each call, so a program installed or removed meanwhile is noticed without a
// restart.
std::optional<QString> program() {
    const QString path = Platform::current().paths().home() + QStringLiteral("/.local/bin/tarvo");
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable()) return std::nullopt;
    return path;
}

// Holds up the calling thread until the child is done or timed out, which is why the functions
// below call it from executor jobs. With input from the null device the child cannot wait for
// someone to type, and its error messages are discarded.
Output runBlocking(const QString& program, const QStringList& arguments, double timeout) {
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    return runTimed(child, timeout);
}

void run(const QStringList& arguments, std::function<void(Output)> done, double timeout) {
    Platform& platform = Platform::current();
    const std::optional<QString> path = program();
    if (!path) {
        platform.loop().post([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // The job runs after this function may have returned, so it captures copies of the path,
    // arguments and timeout.
    platform.executor().run<Output>(
        platform.loop(),
        [path = *path, arguments, timeout] {
            return whileBlocked([&] { return runBlocking(path, arguments, timeout); });
        },
        std::move(done), Executor::Job::holdsItsOwn);
}

void current(std::function<void(std::optional<QString>)> done, double timeout) {
    // A failed call and a reply that parse() cannot use look the same to the caller: both arrive
    // as no value.
    run(
        {QStringLiteral("windows"), QStringLiteral("--json")},
        [done = std::move(done)](Output output) { done(output ? parse(*output) : std::nullopt); },
        timeout);
}

void pausePlaying(std::function<void()> done, double timeout) {
    Platform& platform = Platform::current();
    const std::optional<QString> path = program();
    // Allows an empty done, and drops the job's result: the caller learns that the attempt is
    // over, not whether anything was paused.
    auto finish = [done = std::move(done)](bool) {
        if (done) done();
    };
    if (!path) {
        platform.loop().post([finish] { finish(true); });
        return;
    }
    platform.executor().run<bool>(
        platform.loop(),
        [path = *path, timeout] {
            // The timeout applies to each call separately, not to the job: with three playing tabs
            // there are four calls in a row, each with its own limit.
            return whileBlocked([&] {
                const Output list =
                    runBlocking(path,
                                {QStringLiteral("call"), QStringLiteral("media.list"),
                                 QStringLiteral("--json")},
                                timeout);
                if (!list) return false;
                for (const QString& tab : playingTabs(*list)) {
                    // The result is ignored, so a tab that fails to pause does not keep the next
                    // ones from being tried.
                    runBlocking(path,
                                {QStringLiteral("call"), QStringLiteral("media.control"),
                                 QStringLiteral("-p"), QStringLiteral("tab=") + tab,
                                 QStringLiteral("-p"), QStringLiteral("action=pause")},
                                timeout);
                }
                return true;
            });
        },
        std::move(finish), Executor::Job::holdsItsOwn);
}

// Takes the focused window, or the first if none is focused, and in it the first active tab. The
// title "Notes" and the host "localhost" give "Notes · localhost"; with no active tab there is no
// value.
std::optional<QString> parse(const QByteArray& output) {
    const std::optional<QList<QJsonObject>> windows = objects(output);
    if (!windows || windows->isEmpty()) return std::nullopt;
    QJsonObject window = windows->first();
    for (const QJsonObject& w : *windows) {
        // Only a JSON true counts. A missing field or the string "true" compares unequal.
        if (w.value(QStringLiteral("focused")) == QJsonValue(true)) {
            window = w;
            break;
        }
    }
    // A window without tabs yields an undefined value here, which objects() rejects as not being
    // an array.
    const std::optional<QList<QJsonObject>> tabs = objects(window.value(QStringLiteral("tabs")));
    if (!tabs) return std::nullopt;
    for (const QJsonObject& tab : *tabs) {
        if (tab.value(QStringLiteral("active")) != QJsonValue(true)) continue;
        const QJsonValue title = tab.value(QStringLiteral("title"));
        QStringList parts{title.isString() ? title.toString() : QString(),
                          host(tab.value(QStringLiteral("url")))};
        // Removes empty parts before joining, so that a tab with only a title or only a host gets
        // no stray separator.
        parts.removeAll(QString());
        if (parts.isEmpty()) return std::nullopt;
        return parts.join(QStringLiteral(" · "));
    }
    return std::nullopt;
}

QStringList playingTabs(const QByteArray& output) {
    QStringList tabs;
    // An unreadable reply is treated as an empty list, so nothing gets paused. Entries whose tab
    // is not a string are skipped one by one.
    for (const QJsonObject& item : objects(output).value_or(QList<QJsonObject>())) {
        const QJsonValue tab = item.value(QStringLiteral("tab"));
        if (item.value(QStringLiteral("state")) == QJsonValue(QStringLiteral("playing")) &&
            tab.isString()) {
            tabs.append(tab.toString());
        }
    }
    return tabs;
}

}  // namespace ordivo::TarvoTab
