/*
 * Converts finished blocks of work to and from JSON and keeps them, one per line, in a text file
 * that is only appended to. A record goes out through toJson and append; it comes back through
 * all, which hands the parsed objects to fromJson and drops those it refuses. The day count and
 * the Spanish digest never touch the file: they work on the list the caller passes. No records are
 * held between calls, so a list read earlier does not show later appends.
 */
#include "focus/focus_history.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "app/log.h"
#include "focus/focus_json.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// An internet date-time to the second with its zone: "Z" or "+01:00".
QDateTime readDate(const QJsonValue& value) {
    // Qt's ISO parser alone would also take a date without a time or zone, so the shape is checked
    // first. The pattern does not check ranges: month 13 passes it, then parses to an invalid date
    // that fromJson refuses.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    if (!value.isString() || !pattern.match(value.toString()).hasMatch()) return {};
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

bool readInt(const QJsonObject& object, const char* key, int& out) {
    const std::optional<qint64> number = FocusJson::integer(object.value(QLatin1String(key)));
    // Checked before narrowing to int; on failure `out` keeps its value.
    if (!number || *number < INT_MIN || *number > INT_MAX) return false;
    out = int(*number);
    return true;
}

QString outcome(FocusRecord::Result result) {
    switch (result) {
        case FocusRecord::Result::done:
            return QStringLiteral("terminó");
        case FocusRecord::Result::progress:
            return QStringLiteral("avanzó");
        case FocusRecord::Result::stuck:
            return QStringLiteral("no avanzó");
    }
    return {};
}

QString digestLine(const FocusRecord& r, const QTimeZone& zone) {
    static const QLocale spanish(QLocale::Spanish);
    const QString quote = QStringLiteral("\"");
    // The task is joined with + and not passed through arg(), so a "%1" typed by the user stays as
    // it is. Only the numbers fill placeholders.
    QString line = QStringLiteral("- ") +
                   spanish.toString(r.date.toTimeZone(zone), QStringLiteral("d MMM HH:mm")) +
                   QStringLiteral(" · ") + quote + r.task + quote + QStringLiteral(" · ") +
                   QStringLiteral("%1 de %2 min, %3 fuera, %4 desvíos · ")
                       .arg(r.minutes)
                       .arg(r.plannedMinutes)
                       .arg(r.offMinutes)
                       .arg(r.detours) +
                   outcome(r.result);
    if (r.blocker) line += QStringLiteral(" · lo frenó: ") + quote + *r.blocker + quote;
    return line;
}

// Whether the file is empty or its last byte is a line feed.
bool historyEndsWithLineFeed(int fd) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Covers a failed seek (-1) as well as an empty file.
    if (size <= 0) return true;
    char last = '\n';
    // A failed read counts as a line feed. That is the case for the descriptor append opens for
    // writing only: no extra line feed is added then.
    return ::pread(fd, &last, 1, size - 1) != 1 || last == '\n';
}

}  // namespace

QString FocusRecord::rawValue(Result result) {
    switch (result) {
        case Result::done:
            return QStringLiteral("done");
        case Result::progress:
            return QStringLiteral("progress");
        case Result::stuck:
            return QStringLiteral("stuck");
    }
    return {};
}

std::optional<FocusRecord::Result> FocusRecord::resultFrom(const QString& rawValue) {
    // Searches through rawValue, so the spellings live in one place. A new Result must be added to
    // this list too, or its records are written but refused when read back.
    for (Result r : {Result::done, Result::progress, Result::stuck}) {
        if (FocusRecord::rawValue(r) == rawValue) return r;
    }
    return std::nullopt;
}

QJsonObject FocusRecord::toJson() const {
    QJsonObject object{
        {QStringLiteral("date"), date.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("task"), task},
        {QStringLiteral("plannedMinutes"), plannedMinutes},
        {QStringLiteral("minutes"), minutes},
        {QStringLiteral("offMinutes"), offMinutes},
        {QStringLiteral("detours"), detours},
        {QStringLiteral("result"), rawValue(result)},
    };
    // A present but empty list is written as [], which reads back as an empty list and not as
    // none.
    if (distractions) {
        object.insert(QStringLiteral("distractions"), QJsonArray::fromStringList(*distractions));
    }
    if (blocker) object.insert(QStringLiteral("blocker"), *blocker);
    return object;
}

std::optional<FocusRecord> FocusRecord::fromJson(const QJsonObject& object) {
    FocusRecord record;
    record.date = readDate(object.value(QStringLiteral("date")));
    const QJsonValue task = object.value(QStringLiteral("task"));
    const QJsonValue result = object.value(QStringLiteral("result"));
    const std::optional<Result> outcome =
        result.isString() ? resultFrom(result.toString()) : std::nullopt;
    if (!record.date.isValid() || !task.isString() || !outcome) return std::nullopt;
    record.task = task.toString();
    record.result = *outcome;
    // Stops at the first field that fails. The four numbers are required, since a missing key is
    // no number; the last two may be absent or null, but a wrong type there refuses the whole
    // record.
    const bool read = readInt(object, "plannedMinutes", record.plannedMinutes) &&
                      readInt(object, "minutes", record.minutes) &&
                      readInt(object, "offMinutes", record.offMinutes) &&
                      readInt(object, "detours", record.detours) &&
                      FocusJson::readOptional(object.value(QStringLiteral("distractions")),
                                              FocusJson::texts, record.distractions) &&
                      FocusJson::readOptional(object.value(QStringLiteral("blocker")),
                                              FocusJson::text, record.blocker);
    if (!read) return std::nullopt;
    return record;
}

namespace FocusHistory {

QString url() {
    const QString folder = Platform::current().paths().appFolder() + QStringLiteral("/foco");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/historial.jsonl");
}

QList<FocusRecord> all() {
    QFile file(url());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<FocusRecord> records;
    // The piece after the final line feed is empty and skipped, as is a blank line between
    // records.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject()) continue;
        if (std::optional<FocusRecord> record = FocusRecord::fromJson(document.object())) {
            records.append(*record);
        }
    }
    return records;
}

void append(const FocusRecord& record) {
    // Compact JSON has no line breaks of its own and escapes those inside strings, so a task with
    // several lines still takes one line of the file.
    QByteArray line = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact) + '\n';
    const QByteArray path = QFile::encodeName(url());
    // Read access serves only the look at the last byte; O_APPEND puts the writes at the end
    // wherever that look left the offset.
    int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // A file that can be added to but not read: appended without the check.
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // A last line cut short keeps its own line, so that the new record is
    // not glued to it and lost with it.
    if (fd >= 0 && !historyEndsWithLineFeed(fd)) line.prepend('\n');
    qsizetype written = 0;
    int error = fd < 0 ? errno : 0;
    // write() may take only part of the line, so the loop goes on from what was written. An
    // interrupted call is tried again.
    while (fd >= 0 && written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written sets no errno, so it is reported as EIO; without this exit the loop
        // could spin forever.
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    if (fd >= 0) ::close(fd);
    if (error != 0) {
        Log::info(QStringLiteral("foco: no se pudo añadir el bloque al historial: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
}

int today(const QList<FocusRecord>& records, const QDateTime& now, const QTimeZone& zone) {
    // The day depends on the zone: 23:30 UTC on 3 March is already 4 March at +01:00. Both sides
    // of the comparison are converted to the same one.
    const QDate day = now.toTimeZone(zone).date();
    return int(std::count_if(records.begin(), records.end(), [&](const FocusRecord& r) {
        return r.date.toTimeZone(zone).date() == day;
    }));
}

QString digest(const QList<FocusRecord>& records, int last, const QTimeZone& zone) {
    QStringList lines;
    // With 5 records and `last` 2 it starts at index 3; with `last` 9 the outer limit makes it 0.
    // A negative `last` counts as 0 and gives an empty text.
    const qsizetype first = std::max<qsizetype>(0, records.size() - std::max(last, 0));
    for (qsizetype i = first; i < records.size(); ++i) lines.append(digestLine(records[i], zone));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace FocusHistory

}  // namespace ordivo
