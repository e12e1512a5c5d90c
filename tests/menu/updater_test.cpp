/*
 * These tests drive the updater through version comparison, feed checks, downloads and the quit
 * after an install, using a local release server and a simulated clock. Most of them publish a
 * release, replace one answer of the server with a bad one, start a check or an install, and turn
 * the event loop until its callback runs. The tests of time limits first wait until the server has
 * counted the request and only then advance the clock, so no real time-out has to pass. Outcomes
 * are read from the phase, the log lines and the server's hit counts.
 */
#include "menu/updater.h"

#include <gtest/gtest.h>

#include "menu/updater_test_fixture.h"

using namespace ordivo;
using namespace ordivo::test;

namespace {

// Versions are compared piece by piece as numbers, so 1.10 beats 1.9. A missing piece counts 0,
// which makes 1.2 and 1.2.0 equal, and neither is newer. Empty pieces are dropped: "1..3" reads as
// 1.3 and beats 1.2, while ".2." equals 2.
TEST(UpdaterVersion, ComparesDottedNumbers) {
    const struct {
        const char *a, *b;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},
        {"1.2.0", "1.2", false},
        {"1.2", "1.2.0", false},
        {"2.0-beta", "2.0", false},
        {"1..3", "1.2", true},
        {"1", "0", true},
        {"0.9.9", "1.0", false},
        {"1.0.1", "1", true},
        {".2.", "2", false},
        // A suffixed piece counts 0: "1.9-beta" reads as 1.0.
        {"1.9-beta", "1.2", false},
        {"9.0-rc1", "8.9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Updater::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer)
            << c.a << " vs " << c.b;
    }
}

// The line feed rows matter because a pattern that ends in a plain $ also matches before a final
// line feed and would let "1.3\n" through. The check is about form only: "1..3" passes although it
// has an empty piece.
TEST(UpdaterVersion, AcceptsOneWordAnchoredAtBothEnds) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1", true},     {"1.9-beta", true}, {"1..3", true},   {"2.0+build~1_x", true},
        {"", false},     {"1.3\n", false},   {"\n1.3", false}, {" 1.3", false},
        {"1.3 ", false}, {"1/2", false},     {"1.3\t", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Updater::isVersion(QString::fromUtf8(c.text)), c.accepted) << c.text;
    }
    // 64 characters is the longest version accepted. Both strings repeat one valid digit, so only
    // the length can decide.
    EXPECT_TRUE(Updater::isVersion(QString(64, QLatin1Char('1'))));
    EXPECT_FALSE(Updater::isVersion(QString(65, QLatin1Char('1'))));
}

TEST_F(UpdaterTest, CheckPublishesOnlyANewerWellFormedRelease) {
    // The last two columns give three outcomes. Both set: a release is offered and logged. Both
    // null: the feed was fine but has nothing newer, and the log stays silent. Only the log set:
    // the check failed.
    const struct {
        const char* name;
        QByteArray body;
        int status;
        const char* available;  // nullptr: none
        const char* logged;
    } cases[] = {
        {"newer", R"({"version":"1.10","url":"https://h/a.tar.gz","sha256":"ab","notes":"n"})", 200,
         "1.10", "actualización: hay 1.10 (tengo 1.2.0)"},
        {"no notes", R"({"version":"2.0.1","url":"https://h/a","sha256":"ab"})", 200, "2.0.1",
         "actualización: hay 2.0.1"},
        {"same", R"({"version":"1.2","url":"https://h/a","sha256":"ab"})", 200, nullptr, nullptr},
        {"older", R"({"version":"1.1.9","url":"https://h/a","sha256":"ab"})", 200, nullptr,
         nullptr},
        {"no url", R"({"version":"3.0","sha256":"ab"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
        {"url not a url", R"({"version":"3.0","url":"not a url","sha256":"ab"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
        {"server error", "Internal error", 500, nullptr, "actualización: no se pudo revisar ("},
        {"path-like version",
         R"({"version":"9.0/../../../tmp/x","url":"https://h/a","sha256":"a"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
        {"spaced version", R"({"version":" 9.0","url":"https://h/a","sha256":"a"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
        {"trailing line feed", R"({"version":"9.0\n","url":"https://h/a","sha256":"a"})", 200,
         nullptr, "actualización: no se pudo revisar ("},
        {"newer again", R"({"version":"1.3","url":"https://h/a","sha256":"a"})", 200, "1.3",
         "actualización: hay 1.3"},
        // Read as 1.0, so the release offered before is withdrawn.
        {"suffixed version", R"({"version":"1.9-beta","url":"https://h/a","sha256":"a"})", 200,
         nullptr, nullptr},
        {"suffixed and newer", R"({"version":"9.0-beta","url":"https://h/a","sha256":"a"})", 200,
         "9.0-beta", "actualización: hay 9.0-beta"},
        {"file address", R"({"version":"9.1","url":"file:///etc/passwd","sha256":"a"})", 200,
         nullptr, "actualización: no se pudo revisar (\"url\" no es una dirección https)"},
        {"plain http elsewhere", R"({"version":"9.1","url":"http://example.org/a","sha256":"a"})",
         200, nullptr, "actualización: no se pudo revisar (\"url\" no es una dirección https)"},
        {"http on loopback", R"({"version":"9.1","url":"http://127.0.0.1:9/a","sha256":"a"})", 200,
         "9.1", "actualización: hay 9.1"},
    };
    // All rows run on the same updater, so their order counts: "suffixed version" has something to
    // withdraw only because the row before it offered 1.3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A release left over from the case before must go when the feed stops offering one.
        server.answer(kFeed, {c.status, c.body, false});
        // The log keeps growing across the rows, so the lines of this check are those past the old
        // size.
        const int linesBefore = int(logLines().size());
        ASSERT_TRUE(checkAndWait());
        // A failed check ends in idle too and shows only in the log; the failed phase is not used
        // for it.
        EXPECT_EQ(updater.phase().kind, Kind::idle);
        const QStringList newLines = logLines().mid(linesBefore);
        if (c.available) {
            ASSERT_TRUE(updater.available().has_value());
            EXPECT_EQ(updater.available()->version, QString::fromUtf8(c.available));
        } else if (!c.logged) {
            // Asserted only for a check that succeeded without an offer. After a failed check the
            // test leaves open whether an earlier release is still available.
            EXPECT_FALSE(updater.available().has_value());
        }
        if (c.logged) {
            ASSERT_EQ(newLines.size(), 1);
            // Only the beginning is compared, so a row may leave out the detail that follows, such
            // as the reason in parentheses.
            EXPECT_TRUE(newLines.front().startsWith(QString::fromUtf8(c.logged)))
                << newLines.front().toStdString();
        } else {
            EXPECT_TRUE(newLines.isEmpty());
        }
    }
}

TEST_F(UpdaterTest, ARequestWithoutAnswerGivesUpAfterTheTimeOut) {
    // The feed never answers: the check ends after the time-out, logged.
    server.answer(kFeed, {200, {}, true});
    bool checked = false;
    updater.check([&] { checked = true; });
    ASSERT_TRUE(turnUntil(platform, [&] { return server.hits(kFeed) == 1; }));
    // Just short of the limit the check must still be waiting; the next step reaches the limit
    // exactly.
    platform.clock().advance(Updater::requestTimeout - 1);
    EXPECT_FALSE(checked);
    platform.clock().advance(1);
    ASSERT_TRUE(turnUntil(platform, [&] { return checked; }));
    EXPECT_EQ(updater.phase().kind, Kind::idle);
    EXPECT_EQ(logCount(QStringLiteral(
                  "actualización: no se pudo revisar (se agotó el tiempo de espera)")),
              1);

    // The archive never comes: the install fails the same way.
    publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    // This has to follow publish(), which sets a good answer for the archive and would undo the
    // stall. The feed and the signature keep their good answers.
    server.answer(kArchive, {200, {}, true});
    bool ended = false;
    updater.install([&] { ended = true; });
    ASSERT_TRUE(turnUntil(platform, [&] { return server.hits(kArchive) == 1; }));
    platform.clock().advance(Updater::requestTimeout);
    ASSERT_TRUE(turnUntil(platform, [&] { return ended; }));
    // Unlike the check above, an install that times out ends in the failed phase and carries the
    // reason as its message.
    EXPECT_EQ(updater.phase(),
              (Updater::Phase{Kind::failed, QStringLiteral("se agotó el tiempo de espera")}));
    expectUntouched();
}

TEST_F(UpdaterTest, ASecondInstallWhileOneRunsDoesNothing) {
    // The first install is held up in its own check, then in its download.
    for (const QString& stalled : {kFeed, kArchive}) {
        SCOPED_TRACE(stalled.toStdString());
        publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
        // publish() at the top of each round restores the answer stalled in the round before, so
        // just one path hangs at a time.
        server.answer(stalled, {200, {}, true});
        const int feedHits = server.hits(kFeed), archiveHits = server.hits(kArchive);
        bool first = false, second = false;
        updater.install([&] { first = true; });
        // An install asks for the feed first and the archive second. Stalled at the feed it has
        // made one request, stalled at the archive two, and only then is the first install held
        // where the round wants it.
        ASSERT_TRUE(turnUntil(platform, [&] {
            return server.hits(kFeed) + server.hits(kArchive) ==
                   feedHits + archiveHits + (stalled == kFeed ? 1 : 2);
        }));
        const Updater::Phase phase = updater.phase();

        updater.install([&] { second = true; });
        // The refused call still runs its callback, so a caller waiting for it does not hang, and
        // the phase of the running install stays as it was.
        ASSERT_TRUE(turnUntil(platform, [&] { return second; }));
        EXPECT_FALSE(first);
        EXPECT_EQ(updater.phase(), phase);
        // The time-out ends the first install, so the next round starts with none running.
        platform.clock().advance(Updater::requestTimeout);
        ASSERT_TRUE(turnUntil(platform, [&] { return first; }));
        // The totals show that the second call sent no request: one feed request per round, and an
        // archive request only when the first install got that far.
        EXPECT_EQ(server.hits(kFeed), feedHits + 1);
        EXPECT_EQ(server.hits(kArchive), archiveHits + (stalled == kFeed ? 0 : 1));
    }
}

TEST_F(UpdaterTest, ARefusedQuitEndsTheInstallAndForgetsTheRelaunch) {
    publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    ASSERT_TRUE(installAndWait());
    ASSERT_EQ(quitRequests, 1);
    ASSERT_TRUE(defaults().get(Keys::relaunchingForUpdate));

    // The application is still running after the grace: the quit was refused.
    platform.clock().advance(Updater::quitGrace);
    EXPECT_EQ(updater.phase().kind, Kind::failed);
    EXPECT_FALSE(defaults().get(Keys::relaunchingForUpdate));
    // A later ordinary quit starts nothing.
    leaving();
    EXPECT_TRUE(launches.isEmpty());
    // And the updater checks again.
    ASSERT_TRUE(checkAndWait());
    EXPECT_EQ(updater.phase().kind, Kind::idle);
}

TEST_F(UpdaterTest, ChecksTenSecondsAfterStartThenEverySixHours) {
    // Version 1.2 equals the installed 1.2.0, so the checks succeed without offering anything.
    server.answer(kFeed, {200, R"({"version":"1.2","url":"https://h/a","sha256":"ab"})", false});
    updater.start();
    platform.clock().advance(Updater::firstCheckDelay - 0.5);
    EXPECT_EQ(updater.phase().kind, Kind::idle);
    platform.clock().advance(0.5);
    // Waits for the check to finish and not just for the request, so the first check is over
    // before the clock jumps ahead.
    ASSERT_TRUE(turnUntil(platform, [&] { return updater.lastCheck().has_value(); }));
    EXPECT_EQ(server.hits(kFeed), 1);
    // The first delay has already passed, so this brings the time since start() to exactly
    // checkInterval. The second check must have come by then, which means the interval is not
    // counted from the end of the first check.
    platform.clock().advance(Updater::checkInterval - Updater::firstCheckDelay);
    ASSERT_TRUE(turnUntil(platform, [&] { return server.hits(kFeed) == 2; }));
}

TEST_F(UpdaterTest, OversizedAnswersFailWithoutBeingHeldWhole) {
    Updater::Limits limits;
    limits.archiveBytes = 4096;
    updater.setLimits(limits);
    // One byte over the lowered limit, 4097 against 4096. Sent without an announced length, it can
    // be refused only by counting what arrives.
    const QByteArray big(limits.archiveBytes + 1, 'x');
    const QString tooBig = QStringLiteral("el servidor manda más de 4096 bytes");
    const struct {
        const char* name;
        QString path;
        // The announced archive claims 2^40 bytes but sends one and then holds the connection, so
        // waiting for the body would end in a time-out and a different message. The signature row
        // keeps the good archive, which fits the lowered limit, and exceeds its own limit by one
        // byte, 513 against 512.
        ReleaseServer::Answer answer;
        QString message;
    } cases[] = {
        // Refused on the announcement, before a byte of the body.
        {"announced archive", kArchive, {200, "x", false, qint64(1) << 40, true}, tooBig},
        {"unannounced archive", kArchive, {200, big, false, ReleaseServer::kNoLength}, tooBig},
        {"signature",
         kArchive + QStringLiteral(".sig"),
         {200, QByteArray(513, 's')},
         QStringLiteral("el servidor manda más de 512 bytes")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
        server.answer(c.path, c.answer);
        ASSERT_TRUE(installAndWait());
        EXPECT_EQ(updater.phase(), (Updater::Phase{Kind::failed, c.message}));
        expectUntouched();
    }

    // A feed past its few kilobytes fails the check.
    const QByteArray padded = R"({"version":"9.0","url":"https://h/a","sha256":"a","notes":")" +
                              QByteArray(Updater::Limits().feedBytes, 'n') + "\"}";
    // The notes alone fill the default limit of 16384 bytes and the JSON around them goes past it.
    // The text is otherwise a valid, newer release, so only its size can fail the check.
    server.answer(kFeed, {200, padded});
    ASSERT_TRUE(checkAndWait());
    EXPECT_EQ(logCount(QStringLiteral(
                  "actualización: no se pudo revisar (el servidor manda más de 16384 bytes)")),
              1);
}

TEST_F(UpdaterTest, ADownloadThatTricklesOnEndsAtItsDeadline) {
    Updater::Limits limits;
    // Half the request time-out, so the deadline for the whole download comes first and the
    // failure message shows which of the two limits ended it.
    limits.archiveDeadline = Updater::requestTimeout / 2;
    updater.setLimits(limits);
    publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    // The server sends a first piece and then holds the connection.
    server.answer(kArchive, {200, "first piece", false, 1 << 20, true});
    bool ended = false;
    updater.install([&] { ended = true; });
    ASSERT_TRUE(turnUntil(platform, [&] { return server.hits(kArchive) == 1; }));
    platform.clock().advance(limits.archiveDeadline - 1);
    EXPECT_EQ(updater.phase().kind, Kind::downloading);
    platform.clock().advance(1);
    ASSERT_TRUE(turnUntil(platform, [&] { return ended; }));
    EXPECT_EQ(updater.phase(),
              (Updater::Phase{Kind::failed, QStringLiteral("la descarga no terminó a tiempo")}));
    expectUntouched();
    // Checks run again.
    ASSERT_TRUE(checkAndWait());
    EXPECT_EQ(updater.phase().kind, Kind::idle);
}

}  // namespace
