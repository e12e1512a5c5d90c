// Indexing a folder of 200 screenshots with the real recognition engine on
// the thread pool: the main thread's own processor time per file (which must
// stay under 2 ms, so the interface never stalls while a folder is read),
// the total time and the peak memory. Fails only on the main-thread figure.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "captures/capture_files.h"
#include "captures/capture_index.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

constexpr double kMainThreadLimit = 0.002;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A screenshot-sized picture with a few lines of text, different per file.
QImage screenshot(int n) {
    return test::textPicture(
        {QStringLiteral("Factura número %1 del mes de marzo").arg(n),
         QStringLiteral("Error: timeout while calling the webhook (%1 ms)").arg(n * 7),
         QStringLiteral("Reunión de equipo a las %1:30 en la sala grande").arg(n % 24),
         QStringLiteral("Total a pagar: %1,50 euros").arg(n * 3)},
        QSize(1280, 720));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The number of screenshots may be given (200 by default).
    const int kFiles = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    sim::SimPlatform::Options live;
    live.realTime = true;
    sim::SimPlatform platform(live);
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = folder.filePath(QStringLiteral("Captura %1.png").arg(i));
        screenshot(i).save(path);
        // Older than the reader's wait for files still being written.
        test::setDate(path, platform.loop().dateNow() - 60);
        files.append(path);
    }
    // No name suggestions: the program is not installed in this home.
    CaptureIndex index(platform, folder.filePath(QStringLiteral(".captures-text.json")));

    QElapsedTimer wall;
    wall.start();
    const double mainBefore = threadSeconds();
    QEventLoop waiting;
    QObject::connect(&index, &CaptureIndex::entriesChanged, [&] {
        if (index.entries().size() == kFiles) waiting.quit();
    });
    index.sync(files);
    waiting.exec();
    const double main = threadSeconds() - mainBefore;
    const double total = double(wall.nsecsElapsed()) / 1e9;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double perFile = main / kFiles;
    std::printf("indexed %d screenshots (1280x720) in %.1f s (%.0f ms each)\n", kFiles, total,
                total * 1000 / kFiles);
    std::printf("main thread: %.1f ms in all, %.3f ms per file (limit %.1f ms)\n", main * 1000,
                perFile * 1000, kMainThreadLimit * 1000);
    std::printf("peak memory: %.0f MiB\n", double(usage.ru_maxrss) / 1024);
    return perFile < kMainThreadLimit ? 0 : 1;
}
