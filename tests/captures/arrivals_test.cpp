// The downloads list over a Downloads folder of the test's own; files are
// dated through their modification times.
#include "captures/arrivals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <atomic>

#include "captures/capture_files.h"
#include "platform/folder_watch.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using test::setDate;
using test::writeFile;

namespace {

constexpr double kDay = 24 * 3600.0;

struct ArrivalsTest : ::testing::Test {
    sim::SimPlatform platform;
    QString downloads = platform.paths().downloads();
    double now = platform.clock().dateNow();

    QString file(const QString& relative, double age) {
        return writeFile(downloads + QLatin1Char('/') + relative, now - age);
    }
    QString folder(const QString& relative, double age) {
        const QString path = downloads + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        setDate(path, now - age);
        return path;
    }
    QStringList scan() const {
        QStringList names;
        for (const QString& path : Arrivals::recent(downloads, now - Arrivals::kWindow,
                                                    Arrivals::kLimit, FileDates::modified))
            names.append(QDir(downloads).relativeFilePath(path));
        return names;
    }
};

}  // namespace

TEST_F(ArrivalsTest, TheScanKeepsRecentFinishedFilesNewestFirst) {
    file(QStringLiteral("cutoff.pdf"), Arrivals::kWindow);
    file(QStringLiteral("too-old.pdf"), Arrivals::kWindow + 1);
    file(QStringLiteral("new.zip"), 10);
    file(QStringLiteral("video.mp4.PART"), 5);
    file(QStringLiteral("x.crdownload"), 5);
    file(QStringLiteral(".hidden"), 5);
    // Unpacked together: the folder and its files within ten minutes.
    file(QStringLiteral("unpacked/readme.txt"), 100);
    folder(QStringLiteral("unpacked"), 120);
    // Saved today into a folder that was there long before.
    file(QStringLiteral("Facturas/enero.pdf"), 3600);
    file(QStringLiteral("Facturas/2019.pdf"), 900 * kDay);
    // Too deep, however new.
    file(QStringLiteral("Facturas/deep/ahora.pdf"), 1);
    folder(QStringLiteral("Facturas"), 90 * kDay);
    // A package-like folder is not a regular file.
    folder(QStringLiteral("Juego.app"), 3 * kDay);

    EXPECT_EQ(scan(), test::strings({"new.zip", "Facturas/enero.pdf", "cutoff.pdf"}));
}

TEST_F(ArrivalsTest, AtMostSixtyOfTheNewest) {
    for (int i = 0; i < 75; ++i) file(QStringLiteral("f%1.bin").arg(i), 100 + i);
    const QStringList listed = scan();
    ASSERT_EQ(listed.size(), 60);
    EXPECT_EQ(listed.first(), QStringLiteral("f0.bin"));
    EXPECT_EQ(listed.last(), QStringLiteral("f59.bin"));
}

TEST_F(ArrivalsTest, AMissingFolderListsNothing) {
    EXPECT_EQ(scan(), QStringList());
}

// The watch is made once; each start scans again and publishes on the loop.
TEST_F(ArrivalsTest, StartingTwiceMakesOneWatchAndTwoScans) {
    struct Watch final : FolderWatcher {};
    int watches = 0;
    std::function<void()> changed;
    Arrivals arrivals(platform, downloads, FileDates::modified,
                      [&](const QString& path, std::function<void()> onChange) {
                          EXPECT_EQ(path, downloads);
                          ++watches;
                          changed = std::move(onChange);
                          return std::make_unique<Watch>();
                      });
    file(QStringLiteral("a.pdf"), 10);
    int published = 0;
    QObject::connect(&arrivals, &Arrivals::filesChanged, [&] { ++published; });
    arrivals.start();
    arrivals.start();
    EXPECT_EQ(watches, 1);
    EXPECT_EQ(arrivals.scans(), 2u);
    platform.clock().runPending();
    EXPECT_EQ(arrivals.files(), QStringList({downloads + QStringLiteral("/a.pdf")}));
    // The same list again wakes nobody.
    EXPECT_EQ(published, 1);

    file(QStringLiteral("b.pdf"), 5);
    changed();
    platform.clock().runPending();
    EXPECT_EQ(arrivals.files().size(), 2);
    EXPECT_EQ(published, 2);
}

// Scans overlap on real threads; one that ends after a later one has
// published is dropped.
TEST(ArrivalsOverlapTest, AnOlderScanNeverReplacesANewerList) {
    sim::SimPlatform::Options live;
    live.realTime = true;
    sim::SimPlatform platform(live);
    const QString downloads = platform.paths().downloads();
    writeFile(downloads + QStringLiteral("/a.pdf"), platform.loop().dateNow() - 10);
    std::atomic<bool> release = false;
    std::atomic<int> scans = 0;
    // The first scan stalls until released; later ones go straight through.
    auto created = [&](const QString& path) {
        if (scans.fetch_add(1) == 0)
            while (!release) QThread::msleep(1);
        return FileDates::modified(path);
    };
    Arrivals arrivals(platform, downloads, created,
                      [](const QString&, std::function<void()>) { return nullptr; });
    auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer limit(30000);
        while (!done() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    arrivals.reload();
    ASSERT_TRUE(waitFor([&] { return scans >= 1; }));
    QFile::remove(downloads + QStringLiteral("/a.pdf"));
    writeFile(downloads + QStringLiteral("/b.pdf"), platform.loop().dateNow() - 10);
    arrivals.reload();
    ASSERT_TRUE(waitFor([&] { return !arrivals.files().isEmpty(); }));
    EXPECT_EQ(arrivals.files(), QStringList({downloads + QStringLiteral("/b.pdf")}));
    // Let the stalled scan finish and hand its result back.
    release = true;
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(arrivals.files(), QStringList({downloads + QStringLiteral("/b.pdf")}));
}
