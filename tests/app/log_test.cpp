/*
 * Checks the log file through the simulated platform, which supplies its folder and its clock.
 * Messages go in through Log::info and the tests read the whole file back, looking at the time
 * stamp, the order, text that was there before and writes from two threads. A platform has to
 * exist for a line to be written; the last test shows that a call without one is harmless.
 */
#include "app/log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {
// A file that cannot be opened reads as empty, so a missing log fails the check that follows.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(Log, FirstCallCreatesFolderAndFileWithTimedLine) {
    sim::SimPlatform platform;
    const QString folder = platform.paths().logFolder();
    ASSERT_FALSE(QDir(folder).exists());
    Log::info(QStringLiteral("permiso concedido"));
    EXPECT_EQ(Log::filePath(), folder + QStringLiteral("/ordivo.log"));
    const QString text = QString::fromUtf8(readAll(Log::filePath()));
    static const QRegularExpression line(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} permiso concedido\\n$"));
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
}

TEST(Log, AppendsInOrderKeepsLineFeedsAndNeverTruncates) {
    sim::SimPlatform platform;
    // Opening a file for writing does not create its folder, and here the test writes before the
    // log does.
    QDir().mkpath(platform.paths().logFolder());
    {
        // The inner scope closes the file, so its line is on disk before the log appends to it.
        QFile existing(Log::filePath());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("earlier run\n");
    }
    Log::info(QStringLiteral("uno"));
    platform.clock().advance(1.25);
    Log::info(QStringLiteral("dos\ntres"));
    const QList<QByteArray> lines = readAll(Log::filePath()).split('\n');
    ASSERT_EQ(lines.size(), 5);  // four lines and the empty rest after the last line feed
    EXPECT_EQ(lines[0], QByteArray("earlier run"));
    EXPECT_TRUE(lines[1].endsWith(" uno"));
    EXPECT_TRUE(lines[2].endsWith(" dos"));
    // The stamp is written once per call, so the second line of a message has none.
    EXPECT_EQ(lines[3], QByteArray("tres"));
    // Twelve characters are the whole stamp, HH:mm:ss.zzz.
    EXPECT_EQ(lines[1].left(12) != lines[2].left(12), true) << "the clock moved 1.25 s";
}

TEST(Log, LinesFromSeveralThreadsAreNeverInterleaved) {
    sim::SimPlatform platform;
    auto writer = [](int id) {
        for (int i = 0; i < 200; ++i) Log::info(QStringLiteral("hilo %1 línea %2").arg(id).arg(i));
    };
    QThread* a = QThread::create(writer, 1);
    QThread* b = QThread::create(writer, 2);
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    const QList<QByteArray> lines = readAll(Log::filePath()).split('\n');
    // Two threads with 200 lines each, and the empty rest after the last line feed.
    ASSERT_EQ(lines.size(), 401);
    static const QRegularExpression shape(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} hilo [12] línea \\d+$"));
    // Checks the shape of each line and not its place, as the threads may take turns in any order.
    for (int i = 0; i < 400; ++i)
        EXPECT_TRUE(shape.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].constData();
}

TEST(Log, WithoutPlatformNothingHappens) {
    EXPECT_FALSE(Platform::installed());
    Log::info(QStringLiteral("nadie escucha"));  // must not crash
}
