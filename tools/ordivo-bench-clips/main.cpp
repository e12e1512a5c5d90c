// The clipboard history's cost on the main thread: recording a text copy
// and a screenshot-sized image copy into a full history (200 clips, 20 of
// them pinned, images with recognised text), and searching it.
#include <time.h>

#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "../bench_figures.h"
#include "clipboard/clip_history.h"
#include "platform/json.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// The clock counts only the calling thread, so both readings of a span must be taken on the same
// thread. Time that thread spends asleep adds nothing to the difference.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString ocrText(int i) {
    QStringList lines;
    for (int l = 0; l < 30; ++l) {
        lines.append(QStringLiteral("Línea %1 del documento %2 con texto de prueba y algo más")
                         .arg(l)
                         .arg(i));
    }
    // fullHistory() asks for this text only when i is a multiple of 4, so the extra line lands on
    // i = 0 and i = 100, the only common multiples of 4 and 25 below 200. It is the line the
    // search for "factura" is aimed at.
    if (i % 25 == 0) lines.append(QStringLiteral("Factura nº %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// 200 clips, every fourth an image with 30 recognised lines, 20 pinned.
QList<Clip> fullHistory() {
    QList<Clip> clips;
    for (int i = 0; i < 200; ++i) {
        Clip c;
        c.id = QUuid::createUuid();
        // The dates rise with i, so the last clip appended is the newest.
        c.date = 1000 + i;
        c.pinned = i % 10 == 0;
        c.source = QStringLiteral("org.example.App%1").arg(i % 7);
        if (i % 4 == 0) {
            c.kind = Clip::Kind::image;
            // The hash is made from the clip's number rather than from picture bytes, which is
            // enough to keep the 50 images distinct. The file name takes its first 16 characters,
            // and no picture is written under that name here.
            c.hash = ClipHistory::hash(QStringLiteral("image"), QByteArray::number(i));
            c.image = c.hash.left(16) + QStringLiteral(".png");
            c.ocr = ocrText(i);
        } else {
            c.kind = Clip::Kind::text;
            c.text =
                QStringLiteral("Texto copiado número %1, una frase de longitud normal.").arg(i);
            // The same "text" label and hash function are used in main() to work out the hash a
            // recorded copy should have.
            c.hash = ClipHistory::hash(QStringLiteral("text"), *c.text);
        }
        clips.append(c);
    }
    return clips;
}

// The seed is drawn into each of the 30 lines, so every run yields a different picture and with it
// different PNG bytes. Two equal pictures would share a hash, and record() could no longer tell
// the new copy from the earlier one.
QByteArray screenshot(int seed) {
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 247));
    QPainter p(&image);
    p.setPen(Qt::black);
    for (int l = 0; l < 30; ++l)
        p.drawText(40, 30 + l * 28, QStringLiteral("Línea %1 · %2").arg(l).arg(seed));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PNG is encoded into memory through the buffer, which fills `bytes` without touching the
    // disk.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Main-thread CPU time from the copy until the history holds it.
double record(sim::SimPlatform& platform, ClipHistory& history,
              const QMap<QString, QByteArray>& reps, const QString& hash) {
    const double start = threadCpuMs();
    platform.desktop().copyFromOtherApp(reps);
    QEventLoop wait;
    // The connection is made after the copy, so the change has to be announced from a later turn
    // of the event loop.
    const QMetaObject::Connection quit =
        QObject::connect(&history, &ClipHistory::itemsChanged, &wait, [&] {
            // itemsChanged alone does not say which change happened, so the wait ends only when
            // the expected hash is at the front. A wrong hash from the caller would leave the loop
            // running, as there is no timeout.
            if (history.items().first().hash == hash) wait.quit();
        });
    // While the loop sleeps the thread's CPU clock stands still, so the result holds the work done
    // on this thread and not the delay before the copy is noticed.
    wait.exec();
    QObject::disconnect(quit);
    return threadCpuMs() - start;
}

void print(const char* what, const std::vector<double>& times) {
    // figures() sorts its own copy, so the caller's samples keep their order. It needs at least
    // one sample, since it reads the middle and the last one.
    const bench::Figures f = bench::figures(times);
    std::printf("%-34s median %7.3f ms  mean %7.3f ms  worst %7.3f ms\n", what, f.median, f.mean,
                f.worst);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    sim::SimPlatform::Options options;
    options.realTime = true;
    sim::SimPlatform platform(options);
    {
        // The seeded index is on disk before the ClipHistory below is constructed. The block also
        // drops the JSON array before anything is measured.
        QJsonArray records;
        for (const Clip& c : fullHistory()) records.append(c.toJson());
        Json::writeFileAtomically(
            platform.paths().appFolder() + QStringLiteral("/clipboard/index.json"),
            QJsonDocument(records).toJson(QJsonDocument::Compact));
    }
    ClipHistory history;
    history.refresh();

    // Recognition runs on other threads; only what the main thread spends counts.
    std::vector<double> text, image, search;
    for (int run = 0; run < 20; ++run) {
        // The run number makes each text new, so its hash cannot already be at the front when
        // record() starts to wait.
        const QString copied = QStringLiteral("copia de prueba %1").arg(run);
        text.push_back(record(platform, history, {{PasteboardType::string, copied.toUtf8()}},
                              ClipHistory::hash(QStringLiteral("text"), copied)));
    }
    for (int run = 0; run < 5; ++run) {
        // The picture is drawn and encoded before record() takes its first reading, so that cost
        // stays out of the figure.
        const QByteArray png = screenshot(run);
        image.push_back(record(platform, history, {{PasteboardType::png, png}},
                               ClipHistory::hash(QStringLiteral("image"), png)));
    }
    int found = 0;
    for (int run = 0; run < 50; ++run) {
        const double start = threadCpuMs();
        // Reset on each pass, so the printed number is the matches of one pass and not the sum of
        // 50.
        found = 0;
        for (const Clip& c : history.items()) {
            found += c.searchable().contains(QStringLiteral("factura"), Qt::CaseInsensitive);
        }
        search.push_back(threadCpuMs() - start);
    }
    std::printf("history: %lld clips\n", static_cast<long long>(history.items().size()));
    print("record a text copy", text);
    print("record a 1440x900 image copy", image);
    std::printf("search \"factura\" (%d found):\n", found);
    print("  over every clip", search);
    // The exit status depends on the search alone: 0 when its median is under 2 ms, 1 otherwise.
    // The recording times are only printed.
    return bench::figures(search).median < 2.0 ? 0 : 1;
}
