// Text recognition of a screenshot-sized picture: the first call, warm calls
// and peak memory.
#include <sys/resource.h>
#include <time.h>

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "captures/capture_tools.h"

using namespace ordivo;

namespace {

QStringList sampleLines() {
    const QStringList words = {
        QStringLiteral("Informe"),   QStringLiteral("semanal"),  QStringLiteral("del"),
        QStringLiteral("proyecto"),  QStringLiteral("window"),   QStringLiteral("layout"),
        QStringLiteral("reunión"),   QStringLiteral("martes"),   QStringLiteral("build"),
        QStringLiteral("passed"),    QStringLiteral("captura"),  QStringLiteral("pantalla"),
        QStringLiteral("terminal"),  QStringLiteral("session"),  QStringLiteral("archivo"),
        QStringLiteral("descargas"), QStringLiteral("settings"), QStringLiteral("escritorio"),
    };
    QStringList lines;
    for (int i = 0; i < 30; ++i) {
        QStringList line{QStringLiteral("%1.").arg(i + 1)};
        for (int w = 0; w < 7; ++w) line.append(words.at((i * 5 + w * 3) % words.size()));
        lines.append(line.join(QLatin1Char(' ')));
    }
    return lines;
}

QImage render(const QStringList& lines) {
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor(252, 252, 250));
    QPainter p(&image);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(QColor(25, 25, 28));
    // The baselines are 28 pixels apart; the thirtieth is at 40 + 29 * 28 = 852, still inside the
    // 900-pixel height.
    for (int i = 0; i < lines.size(); ++i) p.drawText(60, 40 + i * 28, lines.at(i));
    return image;
}

// CPU time of this thread: what a call costs whatever else the machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The value is a high-water mark for the whole process and never falls, so a later reading shows
// growth only if the earlier peak was passed. Linux gives it in kilobytes, which the division by
// 1024 in main() relies on.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    int runs = 5;
    QString keep;
    const QStringList args = app.arguments();
    // Each option takes the argument after it, so the loop stops one short of the end. Arguments
    // it does not know are passed over.
    for (int i = 1; i + 1 < args.size(); ++i) {
        // Text that is not a number converts to 0 and is raised to 1, so there is at least one
        // warm call for the median.
        if (args.at(i) == QLatin1String("--runs")) runs = std::max(1, args.at(i + 1).toInt());
        if (args.at(i) == QLatin1String("--keep")) keep = args.at(i + 1);
    }
    QTemporaryDir dir;
    // The temporary folder and the picture in it go when `dir` is destroyed at the end of main().
    // A path given with --keep is used as it stands, and the picture stays there.
    const QString path = keep.isEmpty() ? dir.filePath(QStringLiteral("pantalla.png")) : keep;
    const QStringList lines = sampleLines();
    if (!render(lines).save(path)) {
        std::fprintf(stderr, "ordivo-bench-ocr: cannot write %s\n", qPrintable(path));
        return 1;
    }
    // Read after the picture is drawn and saved, so the cost of making it is already in this first
    // peak.
    const long before = peakKilobytes();

    QElapsedTimer timer;
    timer.start();
    // Both clocks are read around the call: the timer gives the wait, the thread clock only this
    // thread's share. Work done on other threads shows in the first number alone.
    double cpu = threadCpuMs();
    CaptureTools::textNow(path);
    std::printf("first call (makes the engine): %.0f ms, %.0f ms of CPU\n",
                double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu);

    std::vector<double> times;
    QString text;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        cpu = threadCpuMs();
        // Each call replaces the text, so the word count below judges the last warm call.
        text = CaptureTools::textNow(path);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("warm call %d: %.0f ms, %.0f ms of CPU\n", i + 1, times.back(),
                    threadCpuMs() - cpu);
    }
    // Sorting puts the median at size / 2: the third of 5 runs, and the upper of the two middle
    // ones for an even number, such as the third of 4.
    std::sort(times.begin(), times.end());
    std::printf("median warm call: %.0f ms\n", times.at(times.size() / 2));
    std::printf("peak memory: %ld MB (%ld MB before reading)\n", peakKilobytes() / 1024,
                before / 1024);

    // Words, not lines: the engine may split a line at its number.
    QStringList readWords =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    qsizetype total = 0, found = 0;
    for (const QString& line : lines) {
        for (const QString& word : line.split(QLatin1Char(' '))) {
            ++total;
            if (const qsizetype at = readWords.indexOf(word); at >= 0) {
                readWords.removeAt(at);
                ++found;
            }
        }
    }
    std::printf("words read exactly: %lld of %lld\n", static_cast<long long>(found),
                static_cast<long long>(total));
    // Only an empty reading fails the run; the share of words read exactly is printed but does not
    // change the exit status.
    return text.isEmpty() ? 1 : 0;
}
