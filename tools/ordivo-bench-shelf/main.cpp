// ordivo-bench-shelf: main-thread time per frame while the shelf scrolls
// through many captures and their thumbnails arrive. See README.md.
#include <time.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>
#include <QThread>
#include <memory>
#include <vector>

#include "../bench_figures.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "captures/screenshot_location.h"
#include "captures/shelf/drying_view.h"
#include "captures/shelf/thumbnails.h"
#include "captures/shelf/tile_grid.h"
#include "platform/file_dates.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// CPU time of the calling thread in milliseconds; 2 s and 500000000 ns give 2500. Its start is
// arbitrary, so only the difference of two readings means anything, and neither sleeping nor the
// work of other threads adds to it.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// `count` screenshot-sized pictures, each a little different, and an index
// that has read them all.
void fill(const QString& folder, int count) {
    QDir().mkpath(folder);
    QJsonObject index;
    QImage shot(1440, 900, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        // 37 and 53 share no factor with 360, so each hue comes back only after 360 pictures. The
        // white box shifts with a period of 400, so a whole picture repeats after 3600.
        shot.fill(QColor::fromHsv((i * 37) % 360, 60, 240));
        QPainter p(&shot);
        p.fillRect(QRect(0, 0, 1440, 60), QColor::fromHsv((i * 53) % 360, 160, 180));
        p.fillRect(QRect(80 + i % 400, 200, 600, 300), Qt::white);
        p.end();
        // The number is padded to four digits, 7 giving "Captura 0007.png", so that names sort in
        // number order up to 9999.
        const QString name = QStringLiteral("Captura %1.png").arg(i, 4, 10, QLatin1Char('0'));
        const QString path = folder + QLatin1Char('/') + name;
        shot.save(path, "PNG", 90);
        // The date is read after the save, so the entry carries the one the finished file has. A
        // date that cannot be read is stored as 0.
        index.insert(
            name, QJsonObject{{QStringLiteral("text"), name},
                              {QStringLiteral("modified"), FileDates::modified(path).value_or(0)}});
    }
    QFile file(folder + QStringLiteral("/.captures-text.json"));
    if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(index).toJson());
}

}  // namespace

int main(int argc, char* argv[]) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("captures"), QStringLiteral("How many captures."),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("step"), QStringLiteral("Pixels scrolled per frame."),
                      QStringLiteral("px"), QStringLiteral("40")});
    parser.process(app);
    const int count = parser.value(QStringLiteral("captures")).toInt();
    const int step = parser.value(QStringLiteral("step")).toInt();

    sim::SimPlatform::Options options;
    options.realTime = true;
    sim::SimPlatform platform(options);
    const QString folder = platform.home() + QStringLiteral("/capturas");
    QTextStream out(stdout);
    out << "writing " << count << " captures…\n";
    out.flush();
    // The pictures and their index have to be on disk before the index and the captures below are
    // constructed.
    fill(folder, count);
    // The variable names the folder only while these two objects are constructed and is removed
    // straight after.
    qputenv("ORDIVO_CAPTURES_DIR", folder.toUtf8());
    CaptureIndex index(platform, CaptureIndex::defaultFile(platform));
    Captures captures(platform, ScreenshotLocation::forThisSystem(), index, FileDates::modified);
    qunsetenv("ORDIVO_CAPTURES_DIR");

    DryingView view(captures, index);
    view.resize(380, 800);
    view.show();
    // One image serves all frames, so allocating it is not part of any measurement.
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.grid()->verticalScrollBar();

    std::vector<double> times;
    int direction = 1, passes = 0;
    // One pass down and one back up. With a maximum of 1000 and a step of 40 that is 25 frames
    // each way. When everything fits, the maximum is 0 and both checks below hold in the first
    // frame, which ends the loop after a single measurement.
    while (passes < 2) {
        const double start = threadMs();
        // Inside the measured stretch, so that what other threads have queued for the main thread
        // counts towards the frame.
        QCoreApplication::processEvents();
        // The scroll bar clamps the value to its range, so the last step of a pass lands exactly
        // on the end that the checks below look for.
        bar->setValue(bar->value() + direction * step);
        frame.fill(Qt::transparent);
        view.render(&frame);
        times.push_back(threadMs() - start);
        if (direction > 0 && bar->value() >= bar->maximum()) direction = -1, ++passes;
        if (direction < 0 && bar->value() <= 0) direction = 1, ++passes;
        QThread::msleep(16);  // the rest of a 60 Hz frame, for the pool to work in
    }
    const bench::Figures f = bench::figures(times);
    const auto slow = std::count_if(times.begin(), times.end(), [](double t) { return t > 16; });
    out << QStringLiteral("frames %1  median %2 ms  mean %3 ms  worst %4 ms  over 16 ms: %5\n")
               .arg(times.size())
               .arg(f.median, 0, 'f', 3)
               .arg(f.mean, 0, 'f', 3)
               .arg(f.worst, 0, 'f', 3)
               .arg(slow);
    // More than the captures when the cache let some go and the way back remade them.
    out << QStringLiteral("thumbnails made %1 for %2 captures\n")
               .arg(Thumbnails::shared().made())
               .arg(count);
    return 0;
}
