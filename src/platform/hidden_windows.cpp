/*
 * Keeps the records of hidden windows as a JSON array with one object per window. write replaces
 * the file through Json::writeFileAtomically, and read checks each entry by itself, so one bad
 * entry does not cost the others. Both sort by window id, whatever order the caller or the file
 * had.
 */
#include "platform/hidden_windows.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "platform/json.h"

namespace ordivo::HiddenWindows {

namespace {

void sortByWindow(QList<HiddenWindow>& windows) {
    std::sort(windows.begin(), windows.end(),
              [](const HiddenWindow& a, const HiddenWindow& b) { return a.window < b.window; });
}

}  // namespace

QString fileName() {
    return QStringLiteral("ventanas-escondidas.json");
}

QList<HiddenWindow> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString reason;
    const std::optional<QJsonValue> parsed = Json::parse(file.readAll(), &reason);
    // Text that does not parse, including an object with a repeated key, discards the whole list.
    if (!parsed || !parsed->isArray()) return {};
    QList<HiddenWindow> out;
    for (const QJsonValue& value : parsed->toArray()) {
        const QJsonObject o = value.toObject();
        // The default of -1 makes a missing or non-numeric field fail the range check below, as
        // does an entry that is not an object.
        const double window = o.value(QStringLiteral("window")).toDouble(-1);
        const double pid = o.value(QStringLiteral("pid")).toDouble(-1);
        const QJsonValue app = o.value(QStringLiteral("app"));
        // An id or a process that no number names matches no window.
        if (window < 1 || window > 0xFFFFFFFF || window != std::floor(window) || pid < 1 ||
            pid > 0x7FFFFFFF || pid != std::floor(pid) || !app.isString()) {
            continue;
        }
        // The checks above make both casts exact; a missing `parked` counts as false and does not
        // drop the record.
        out.append(HiddenWindow{std::uint32_t(window), std::int32_t(pid), app.toString(),
                                o.value(QStringLiteral("parked")).toBool(false)});
    }
    sortByWindow(out);
    return out;
}

bool write(const QString& path, QList<HiddenWindow> windows) {
    // A file that is already absent counts as success.
    if (windows.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
    sortByWindow(windows);
    QJsonArray array;
    for (const HiddenWindow& w : windows) {
        // A double holds every 32-bit integer exactly, so ids up to 4294967295 survive the round
        // trip.
        array.append(QJsonObject{{QStringLiteral("window"), double(w.window)},
                                 {QStringLiteral("pid"), double(w.pid)},
                                 {QStringLiteral("app"), w.app},
                                 {QStringLiteral("parked"), w.parked}});
    }
    return Json::writeFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

}  // namespace ordivo::HiddenWindows
