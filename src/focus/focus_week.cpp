/*
 * Sums focus records into weekly figures, sets two spans of seven calendar days side by side and
 * counts runs of days. compare() splits the records by date into two lists and hands each to the
 * constructor, which adds them up and ranks the distractions. streak() works apart from those
 * sums, on the set of local days that hold a record.
 */
#include "focus/focus_week.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace ordivo {

namespace {

constexpr qsizetype kTopSize = 3;

QList<FocusWeek::Tally> topDistractions(const QList<FocusRecord>& records) {
    QHash<QString, int> counts;
    for (const FocusRecord& record : records) {
        if (!record.distractions) continue;
        // Counts mentions, not records: a name listed twice in one record adds two.
        for (const QString& name : *record.distractions) ++counts[name];
    }
    QList<FocusWeek::Tally> tallies;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        tallies.append({it.key(), it.value()});
    // QString's operator< compares UTF-16 code units, which orders characters
    // beyond the 16-bit range wrongly against U+E000...U+FFFF: compare code points.
    std::sort(tallies.begin(), tallies.end(), [](const auto& a, const auto& b) {
        // Names are hash keys and so unique, which leaves no ties: the hash's arbitrary iteration
        // order cannot show in the result.
        if (a.count != b.count) return a.count > b.count;
        const QList<uint> left = a.name.toUcs4();
        const QList<uint> right = b.name.toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    if (tallies.size() > kTopSize) tallies.resize(kTopSize);
    return tallies;
}

}  // namespace

FocusWeek::FocusWeek(const QList<FocusRecord>& records) {
    for (const FocusRecord& record : records) {
        ++blocks;
        if (record.result == FocusRecord::Result::done) ++done;
        minutes += record.minutes;
        offMinutes += record.offMinutes;
        detours += record.detours;
    }
    top = topDistractions(records);
}

FocusWeek::Comparison FocusWeek::compare(const QList<FocusRecord>& records, const QDateTime& now,
                                         const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    // With today the 14th, start is midnight of the 8th and lastStart midnight of the 1st. A
    // record dated exactly at a boundary belongs to the later week; one before lastStart is
    // dropped.
    const QDateTime start = today.addDays(-6).startOfDay(zone);
    const QDateTime lastStart = today.addDays(-13).startOfDay(zone);
    QList<FocusRecord> current;
    QList<FocusRecord> previous;
    for (const FocusRecord& record : records) {
        if (record.date >= start) {
            current.append(record);
        } else if (record.date >= lastStart) {
            previous.append(record);
        }
    }
    return {FocusWeek(current), FocusWeek(previous)};
}

int FocusWeek::streak(const QList<FocusRecord>& records, const QDateTime& now,
                      const QTimeZone& zone) {
    QSet<QDate> days;
    for (const FocusRecord& record : records) days.insert(record.date.toTimeZone(zone).date());
    QDate day = now.toTimeZone(zone).date();
    // A day still without a record does not break the run. With today the 14th, records on the
    // 12th and 13th give 2, but one on the 12th alone gives 0.
    if (!days.contains(day)) day = day.addDays(-1);
    int count = 0;
    while (days.contains(day)) {
        ++count;
        day = day.addDays(-1);
    }
    return count;
}

}  // namespace ordivo
