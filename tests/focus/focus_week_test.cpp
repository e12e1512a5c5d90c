/*
 * Checks how a list of focus records is reduced to week figures, to a ranking of distractions, to
 * a comparison of two weeks and to a streak of days. The helpers build records at Madrid
 * wall-clock times with fixed figures, so the expected sums follow from the number of records. The
 * comparison and the streak take the present moment and the zone as arguments, here `kNow` and
 * `kMadrid`, so neither the machine's clock nor its zone changes the result.
 */
#include "focus/focus_week.h"

#include <gtest/gtest.h>

using namespace ordivo;

namespace {

const QTimeZone kMadrid("Europe/Madrid");

// A record at a local date and time in Madrid.
FocusRecord at(const char* local, FocusRecord::Result result = FocusRecord::Result::progress) {
    FocusRecord r;
    r.date = QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate);
    // Parsing a text without an offset gives the machine's local time. `setTimeZone` keeps the
    // written date and hour and changes only the zone, where `toTimeZone` would shift the hour.
    r.date.setTimeZone(kMadrid);
    r.result = result;
    r.minutes = 25;
    r.offMinutes = 3;
    r.detours = 2;
    return r;
}

FocusRecord distracted(const QStringList& names) {
    FocusRecord r = at("2026-03-30T10:00:00");
    r.distractions = names;
    return r;
}

// Uses `kMadrid` while statics are being initialised, so it has to stay below it in the file.
const QDateTime kNow = [] {
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-30T10:00:00"), Qt::ISODate);
    now.setTimeZone(kMadrid);
    return now;
}();

}  // namespace

TEST(FocusWeek, FiguresOfAList) {
    // The braces matter: with parentheses this line would declare a function instead of an object.
    const FocusWeek empty{QList<FocusRecord>()};
    EXPECT_EQ(empty, FocusWeek());
    EXPECT_EQ(empty.blocks, 0);
    EXPECT_TRUE(empty.top.isEmpty());

    const FocusWeek week({at("2026-03-30T09:00:00", FocusRecord::Result::done),
                          at("2026-03-30T10:00:00", FocusRecord::Result::stuck),
                          at("2026-03-30T11:00:00", FocusRecord::Result::done)});
    EXPECT_EQ(week.blocks, 3);
    EXPECT_EQ(week.done, 2);
    EXPECT_EQ(week.minutes, 75);
    EXPECT_EQ(week.offMinutes, 9);
    EXPECT_EQ(week.detours, 6);
}

TEST(FocusWeek, TopCountsEveryMentionAndBreaksTiesByCodePoint) {
    using T = FocusWeek::Tally;
    const QString slack = QStringLiteral("Slack"), mail = QStringLiteral("Mail"),
                  web = QStringLiteral("Web");
    // Slack is named twice in one record and Mail once in each of two, so both count 2. Mail comes
    // first since M precedes S, and the record without distractions adds nothing.
    FocusWeek week(
        {distracted({slack, slack}), distracted({mail}), FocusRecord(), distracted({web, mail})});
    EXPECT_EQ(week.top, (QList<T>{{mail, 2}, {slack, 2}, {web, 1}}));

    // A fourth name of count 1 sorting after "Web" is dropped; case and
    // accents make names of their own, and upper case sorts before lower.
    week = FocusWeek({distracted(
        {slack, slack, mail, mail, web, QStringLiteral("Wiki"), QStringLiteral("mail")})});
    EXPECT_EQ(week.top, (QList<T>{{mail, 2}, {slack, 2}, {web, 1}}));

    // Code points, not UTF-16 units: U+1F600 sorts after U+FF21.
    const QString fullwidth = QStringLiteral("\uFF21"), emoji = QStringLiteral("\U0001F600");
    // Compared as UTF-16 the emoji would come first, as its leading surrogate D83D is below FF21.
    week = FocusWeek({distracted({emoji, fullwidth})});
    EXPECT_EQ(week.top, (QList<T>{{fullwidth, 1}, {emoji, 1}}));
}

TEST(FocusWeek, CompareSplitsAtLocalMidnightsSixAndThirteenDaysBack) {
    // Daylight-saving time began in Madrid on 29 March 2026: the boundaries
    // stay at local midnight all the same.
    const FocusRecord start = at("2026-03-24T00:00:00");
    const FocusRecord justBefore = at("2026-03-23T23:59:59");
    const FocusRecord lastStart = at("2026-03-17T00:00:00");
    const FocusRecord tooOld = at("2026-03-16T23:59:59");
    const FocusRecord later = at("2026-04-02T09:00:00");
    const FocusWeek::Comparison c =
        FocusWeek::compare({start, justBefore, lastStart, tooOld, later}, kNow, kMadrid);
    // There is no upper limit, so a record dated after `kNow` falls in this week. Going back 6 x
    // 24 hours from midnight on the 30th would land at 23:00 on the 23rd and wrongly take in
    // `justBefore`.
    EXPECT_EQ(c.thisWeek, FocusWeek({start, later}));
    EXPECT_EQ(c.lastWeek, FocusWeek({justBefore, lastStart}));
}

TEST(FocusWeek, StreakCountsConsecutiveDaysEndingTodayOrYesterday) {
    const struct {
        const char* name;
        QList<FocusRecord> records;
        int streak;
    } cases[] = {
        {"none", {}, 0},
        {"today and yesterday", {at("2026-03-30T08:00:00"), at("2026-03-29T23:59:00")}, 2},
        {"yesterday and the day before", {at("2026-03-29T08:00:00"), at("2026-03-28T08:00:00")}, 2},
        {"only two days ago", {at("2026-03-28T08:00:00")}, 0},
        {"several on one day",
         {at("2026-03-30T08:00:00"), at("2026-03-30T09:00:00"), at("2026-03-29T00:00:00"),
          at("2026-03-29T22:00:00")},
         2},
        {"a gap ends it",
         {at("2026-03-30T08:00:00"), at("2026-03-29T08:00:00"), at("2026-03-27T08:00:00")},
         2},
    };
    for (const auto& c : cases) {
        // Days count once however many records they hold. In the gap case the 30th and 29th count,
        // the missing 28th stops the walk, and the 27th is not reached.
        EXPECT_EQ(FocusWeek::streak(c.records, kNow, kMadrid), c.streak) << c.name;
    }
}
