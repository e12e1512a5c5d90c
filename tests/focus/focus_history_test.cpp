// The focus history file in a home of the test's own, and the figures read
// from it.
#include "focus/focus_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

using namespace ordivo;

namespace {

// The text must carry its own zone, "Z" or an offset; without one Qt reads it as local time and
// results would depend on the machine.
QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A valid record with its optional fields, distractions and blocker, left unset. Tests overwrite
// only what they are about, so two records made here differ just in date and task.
FocusRecord record(const char* date, const char* task) {
    FocusRecord r;
    r.date = utc(date);
    r.task = QString::fromUtf8(task);
    r.plannedMinutes = 25;
    r.minutes = 20;
    r.offMinutes = 2;
    r.detours = 1;
    r.result = FocusRecord::Result::progress;
    return r;
}

struct FocusHistoryTest : ::testing::Test {
    // Must stay above file: members are initialised in declaration order, and FocusHistory::url()
    // answers with a path inside this platform's application folder.
    sim::SimPlatform platform;
    QString file = FocusHistory::url();

    // Returns no bytes when the file cannot be opened, so a missing file and an empty one look the
    // same here.
    QByteArray contents() const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole file, since WriteOnly truncates it. The bytes are flushed when f goes out
    // of scope. A failed ASSERT_TRUE leaves only this helper, and the calling test runs on.
    void write(const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

}  // namespace

TEST_F(FocusHistoryTest, LivesInTheFocusFolderOfTheApplicationFolder) {
    EXPECT_EQ(file, platform.paths().appFolder() + QStringLiteral("/foco/historial.jsonl"));
    // The folder is already there before anything has been appended, while a history with no file
    // yet reads as an empty list.
    EXPECT_TRUE(QFileInfo(QFileInfo(file).path()).isDir());
    EXPECT_TRUE(FocusHistory::all().isEmpty());
}

TEST_F(FocusHistoryTest, AppendsOneCompactLineEachAndReadsThemBack) {
    FocusRecord first = record("2026-03-03T14:05:00Z", "Informe «Q3»");
    FocusRecord second = record("2026-03-04T09:00:00Z", "Correo");
    second.result = FocusRecord::Result::done;
    second.distractions = QStringList{QStringLiteral("youtube.com"), QStringLiteral("Slack")};
    second.blocker = QStringLiteral("una reunión");
    FocusRecord third = record("2026-03-05T09:00:00Z", "Nada que contar");
    // Set but empty, unlike first, where the field is unset. The two must remain distinct through
    // a write and a read.
    third.distractions = QStringList();

    FocusHistory::append(first);
    const QByteArray one = contents();
    EXPECT_EQ(one.count('\n'), 1);
    EXPECT_TRUE(one.endsWith('\n'));
    EXPECT_TRUE(one.contains("\"date\":\"2026-03-03T14:05:00Z\"")) << one.constData();
    // Absent optionals leave their keys out; an empty list is kept as a list.
    EXPECT_FALSE(one.contains("distractions") || one.contains("blocker"));

    FocusHistory::append(second);
    FocusHistory::append(third);
    // The earlier bytes are still the start of the file, so an append adds to it and does not
    // rewrite what was there.
    EXPECT_TRUE(contents().startsWith(one));
    EXPECT_TRUE(contents().contains("\"distractions\":[]"));
    const QList<FocusRecord> read = FocusHistory::all();
    EXPECT_EQ(read, (QList<FocusRecord>{first, second, third}));
    ASSERT_EQ(read.size(), 3);
    EXPECT_FALSE(read[0].distractions.has_value());
    EXPECT_EQ(read[2].distractions, QStringList());
}

TEST_F(FocusHistoryTest, DamagedLinesAreSkippedAndTheOthersKeptInOrder) {
    // Holds an unknown key, "extra", which must not cost the line its place.
    const QByteArray good1 =
        R"({"date":"2026-03-03T14:05:00Z","task":"a","plannedMinutes":25,"minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"progress","extra":true})";
    // The offset makes this 09:00 UTC, which the date check below relies on. A null blocker reads
    // as an unset one.
    const QByteArray good2 =
        R"({"date":"2026-03-04T10:00:00+01:00","task":"b","plannedMinutes":25,"minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"stuck","blocker":null})";
    // Each entry breaks one thing: no JSON at all, an unknown result, a date without its "T" and
    // zone, a date without a zone, a number given as a string, a missing key, a list holding a
    // number, and a line cut short. A distinct task letter in most of them shows which one got
    // through if the test fails.
    const QByteArray bad[] = {
        "no es json",
        R"({"date":"2026-03-03T14:05:00Z","task":"c","plannedMinutes":25,"minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"abandoned"})",
        R"({"date":"2026-03-03 14:05","task":"d","plannedMinutes":25,"minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"done"})",
        R"({"date":"2026-03-03T14:05:00","task":"e","plannedMinutes":25,"minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"done"})",
        R"({"date":"2026-03-03T14:05:00Z","task":"f","plannedMinutes":"25","minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"done"})",
        R"({"date":"2026-03-03T14:05:00Z","task":"g","minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"done"})",
        R"({"date":"2026-03-03T14:05:00Z","task":"h","plannedMinutes":25,"minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"done","distractions":["a",1]})",
        R"({"date":"2026-03-03T14:05:00Z","task":"i","plannedMinutes":2)",  // cut short
    };
    // The second line feed makes an empty line, which has to be skipped just like the damaged
    // ones.
    QByteArray bytes = good1 + "\n\n";
    for (const QByteArray& line : bad) bytes += line + '\n';
    write(bytes + good2);  // the last line without its line feed

    const QList<FocusRecord> read = FocusHistory::all();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].task, QStringLiteral("a"));
    EXPECT_EQ(read[1].task, QStringLiteral("b"));
    // QDateTime compares instants, so 10:00+01:00 equals 09:00Z whatever zone the record keeps.
    EXPECT_EQ(read[1].date, utc("2026-03-04T09:00:00Z"));
    EXPECT_EQ(read[1].result, FocusRecord::Result::stuck);
    EXPECT_FALSE(read[1].blocker.has_value());
}

// A last line without its line feed (a write cut short, a copy from
// elsewhere) stays a line of its own: the next record goes on a new line.
TEST_F(FocusHistoryTest, AnAppendAfterALineWithoutItsLineFeedStartsANewLine) {
    const QByteArray whole =
        R"({"date":"2026-03-03T14:05:00Z","task":"a","plannedMinutes":25,"minutes":20,)"
        R"("offMinutes":2,"detours":1,"result":"done"})";
    struct Case {
        const char* name;
        QByteArray before;
        std::vector<const char*> tasks;
    };
    // The half-written record is lost either way; what matters is that "dos" is not glued to its
    // end, which would lose both.
    const Case cases[] = {
        {"half-written record", R"({"date":"2026-03-03T14:05:00Z","task":"i","plann)", {"dos"}},
        {"whole record", whole, {"a", "dos"}},
        {"ends in a line feed", whole + '\n', {"a", "dos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.before);
        FocusHistory::append(record("2026-03-04T14:05:00Z", "dos"));
        std::vector<QString> tasks, expected;
        for (const FocusRecord& r : FocusHistory::all()) tasks.push_back(r.task);
        for (const char* task : c.tasks) expected.push_back(QString::fromUtf8(task));
        EXPECT_EQ(tasks, expected);
        EXPECT_TRUE(contents().startsWith(c.before));
        // Two in each case: without a final line feed, the append writes one before its record and
        // one after it; with one already there, it adds only the one after. A blank line would
        // mean it added one too many.
        EXPECT_EQ(contents().count('\n'), 2);
        EXPECT_FALSE(contents().contains("\n\n"));
    }
}

TEST_F(FocusHistoryTest, AnAppendThatCannotOpenTheFileNeverReplacesTheHistory) {
    // A history this user may read but not write (left by a run as another
    // user): the new line is dropped and logged, the old lines stay.
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    FocusHistory::append(record("2026-03-03T14:05:00Z", "uno"));
    FocusHistory::append(record("2026-03-04T14:05:00Z", "dos"));
    const QByteArray before = contents();
    // Owner may read but not write, so opening for append fails while all() can still read the two
    // earlier records.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    FocusHistory::append(record("2026-03-05T14:05:00Z", "tres"));
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(FocusHistory::all().size(), 2);
    EXPECT_EQ(test::logCount(QStringLiteral("foco: no se pudo añadir el bloque al historial")), 1);
}

TEST_F(FocusHistoryTest, AnAppendThroughABrokenLinkKeepsTheLink) {
    // The history is a link into a folder that is not there now (a drive
    // that is not mounted): the line is dropped and the link stays a link.
    const QString elsewhere = platform.home() + QStringLiteral("/montado/historial.jsonl");
    // QFile::link fails if the name is taken, so anything at this path has to go first.
    QFile::remove(file);
    ASSERT_TRUE(QFile::link(elsewhere, file));
    FocusHistory::append(record("2026-03-03T14:05:00Z", "perdida"));
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), elsewhere);
    // The append must not create the missing folder or file at the target, and the check on the
    // link shows that no plain file took the link's place either.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(test::logCount(QStringLiteral("foco: no se pudo añadir el bloque al historial")), 1);

    // Once the folder is back, appends go on at the end of what is there.
    QDir().mkpath(QFileInfo(elsewhere).path());
    FocusHistory::append(record("2026-03-03T14:05:00Z", "uno"));
    FocusHistory::append(record("2026-03-04T14:05:00Z", "dos"));
    const QList<FocusRecord> read = FocusHistory::all();
    // "perdida" is not among them: a dropped line is not held back and written once the target can
    // be opened.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].task, QStringLiteral("uno"));
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), elsewhere);
}

TEST(FocusHistoryFigures, TodayCountsByTheCalendarDayOfTheZone) {
    const QTimeZone madrid("Europe/Madrid");
    // 23:59 and 00:01 in Madrid (UTC+1 in March) fall on different days.
    const QList<FocusRecord> records{record("2026-03-03T22:59:00Z", "tarde"),
                                     record("2026-03-03T23:01:00Z", "pronto"),
                                     record("2026-03-04T22:30:00Z", "noche")};
    // 08:00Z is 09:00 on 4 March in Madrid, a day that runs from 23:00Z on the 3rd to 23:00Z on
    // the 4th. It takes in 23:01Z and 22:30Z, but not 22:59Z.
    EXPECT_EQ(FocusHistory::today(records, utc("2026-03-04T08:00:00Z"), madrid), 2);
    EXPECT_EQ(FocusHistory::today(records, utc("2026-03-03T12:00:00Z"), madrid), 1);
    // In UTC the first two share a day.
    EXPECT_EQ(FocusHistory::today(records, utc("2026-03-03T12:00:00Z"), QTimeZone::utc()), 2);
}

TEST(FocusHistoryFigures, DigestWritesTheLastRecordsInSpanish) {
    const QTimeZone madrid("Europe/Madrid");
    // Madrid is at UTC+1 on both dates used, so 13:05Z is written as 14:05 and 08:07Z as 09:07.
    // This record has a blocker and the next has none, which shows that the closing part of the
    // line is left out when the field is unset.
    FocusRecord stuck = record("2026-03-03T13:05:00Z", "Informe");
    stuck.result = FocusRecord::Result::stuck;
    stuck.blocker = QStringLiteral("el correo");
    FocusRecord done = record("2026-11-20T08:07:00Z", "Slides");
    done.result = FocusRecord::Result::done;
    done.minutes = 31;
    done.plannedMinutes = 30;
    done.offMinutes = 0;
    done.detours = 0;
    const QList<FocusRecord> records{record("2026-03-01T09:00:00Z", "viejo"), stuck, done};

    const QString expected = QStringLiteral(
        "- 3 mar 14:05 · \"Informe\" · 20 de 25 min, 2 fuera, 1 desvíos · no avanzó · "
        "lo frenó: \"el correo\"\n"
        "- 20 nov 09:07 · \"Slides\" · 31 de 30 min, 0 fuera, 0 desvíos · terminó");
    // A limit of 2 drops the oldest record, "viejo", and keeps the other two in their stored
    // order, oldest first.
    EXPECT_EQ(FocusHistory::digest(records, 2, madrid), expected);
    // A limit above the number of records gives all three. Three lines have two line feeds between
    // them because none follows the last.
    EXPECT_EQ(FocusHistory::digest(records, 8, madrid).count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(FocusHistory::digest(records, 8, madrid).endsWith(QStringLiteral("terminó")));
    EXPECT_TRUE(FocusHistory::digest({}, 8, madrid).isEmpty());
    EXPECT_TRUE(FocusHistory::digest(records, 0, madrid).isEmpty());
}
