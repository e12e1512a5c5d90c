#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include "focus/focus_history.h"

namespace ordivo {

// The figures of a set of blocks: counts, sums and the most frequent
// distractions. Which records count is the caller's choice.
struct FocusWeek {
    struct Tally {
        QString name;
        int count = 0;
        bool operator==(const Tally&) const = default;
    };

    int blocks = 0;
    int done = 0;
    int minutes = 0;
    int offMinutes = 0;
    int detours = 0;
    // At most three, by count and then by name in code-point order.
    QList<Tally> top;

    bool operator==(const FocusWeek&) const = default;

    FocusWeek() = default;
    explicit FocusWeek(const QList<FocusRecord>& records);

    struct Comparison;
    // Day boundaries are local midnights in `zone`, counted in calendar days
    // so that a change of daylight-saving time does not move them.
    static Comparison compare(const QList<FocusRecord>& records, const QDateTime& now,
                              const QTimeZone& zone);
    // Consecutive days with at least one block, ending today, or yesterday
    // while today has none yet.
    static int streak(const QList<FocusRecord>& records, const QDateTime& now,
                      const QTimeZone& zone);
};

struct FocusWeek::Comparison {
    // Today and the six days before it; records dated after now count too.
    FocusWeek thisWeek;
    // The seven days before those.
    FocusWeek lastWeek;
};

}  // namespace ordivo
