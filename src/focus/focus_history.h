#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

namespace ordivo {

// One finished block of work, as the check-in recorded it.
struct FocusRecord {
    enum class Result { done, progress, stuck };

    // When the block started.
    QDateTime date;
    QString task;
    int plannedMinutes = 0;
    int minutes = 0;
    int offMinutes = 0;
    int detours = 0;
    Result result = Result::done;
    // Labels of the windows the user was nudged about; none when none were
    // kept (an empty list is kept as such).
    std::optional<QStringList> distractions;
    // What held the user up, as typed at the check-in.
    std::optional<QString> blocker;

    bool operator==(const FocusRecord&) const = default;

    // "done", "progress", "stuck".
    static QString rawValue(Result result);
    static std::optional<Result> resultFrom(const QString& rawValue);

    // The date in UTC to the second ("2026-03-03T14:05:00Z"); absent
    // optionals are left out.
    QJsonObject toJson() const;
    // None when a required key is missing or of the wrong type, the result is
    // not one of the three, or the date is no such date-time.
    static std::optional<FocusRecord> fromJson(const QJsonObject& object);
};

// The focus history: "foco/historial.jsonl" in the application folder, one
// record per line. The file only grows; every call reads or appends it whole
// and synchronously.
namespace FocusHistory {

// The file's path; creates its folder (a failure shows later as an
// unreadable or unwritable file).
QString url();

// The records of every line that decodes, in file order; damaged lines (a
// half-written last one among them) are skipped.
QList<FocusRecord> all();

// Adds one line at the end of the file, creating it when needed. The file
// is opened for appending only, so a failure can lose this line but never
// what was written before; it is logged and the line dropped.
void append(const FocusRecord& record);

// How many records fall on the calendar day of `now` in `zone`.
int today(const QList<FocusRecord>& records, const QDateTime& now, const QTimeZone& zone);

// Spanish lines for the last `last` records, oldest first, joined by line
// feeds; dates in `zone`:
//   - 3 mar 14:05 · "tarea" · 20 de 25 min, 2 fuera, 1 desvíos · avanzó · lo frenó: "x"
QString digest(const QList<FocusRecord>& records, int last,
               const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace FocusHistory

}  // namespace ordivo
