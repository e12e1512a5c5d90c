// The clip fan's work on the main thread with hostile clips: the data
// detector over each 100 KB hostile text (each must take under 50 ms of this
// thread's processor time), a list of phone numbers,
// and the fan over a 5 MB text clip: opening it and typing in its search
// field. Fails only on the hostile texts' figures.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <cstdio>
#include <functional>
#include <vector>

#include "../../tools/bench_figures.h"
#include "clipboard/clip.h"
#include "clipboard/clip_deck_model.h"
#include "clipboard/clip_deck_view.h"
#include "clipboard/data_detector.h"
#include "clipboard/hostile_texts.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

constexpr double kDetectorLimitMs = 50;

// The fan's figures with a text clip of `size` characters on top.
void fanWithAHugeClip(qsizetype size) {
    QList<Clip> clips;
    for (int i = 0; i < 20; ++i) {
        Clip clip;
        clip.id = QUuid::createUuid();
        clip.text =
            i == 0 ? test::repeatedTo(QStringLiteral("Línea de un registro enorme, llamar al "
                                                     "612 34 56 78 el 3 de mayo a las 18:30.\n"),
                                      size)
                   : QStringLiteral("Recorte %1").arg(i);
        clip.date = 1000 + i;
        clips.append(clip);
    }
    ClipDeckModel model;
    model.setSource([&clips] { return clips; });
    QImage canvas(656, 448, QImage::Format_ARGB32_Premultiplied);
    const double openStart = bench::threadMilliseconds();
    ClipDeckView view(model, QString(), {}, {}, {}, 4);
    view.resize(canvas.size());
    {
        QPainter p(&canvas);
        view.render(&p);
    }
    const double opened = bench::threadMilliseconds() - openStart;
    std::vector<double> keys;
    for (const QChar c : QStringLiteral("registro")) {
        const double start = bench::threadMilliseconds();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(view.field(), &press);
        QPainter p(&canvas);
        view.render(&p);
        keys.push_back(bench::threadMilliseconds() - start);
    }
    const bench::Figures k = bench::figures(keys);
    std::printf(
        "fan, %lld MB text clip: open and paint %.1f ms; a key and a paint: median "
        "%.1f ms, worst %.1f ms\n",
        static_cast<long long>(size / (1024 * 1024)), opened, k.median, k.worst);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sim::SimPlatform platform;
    const QTimeZone zone(QByteArrayLiteral("Europe/Madrid"));
    const RuleDataDetector detector(QDateTime(QDate(2025, 3, 10), QTime(9, 0), zone), zone);
    bool slow = false;
    for (const test::HostileText& hostile : test::hostileTexts()) {
        std::vector<double> runs;
        qsizetype found = 0;
        for (int i = 0; i < 5; ++i) {
            const double start = bench::threadMilliseconds();
            found = detector.matches(hostile.text).size();
            runs.push_back(bench::threadMilliseconds() - start);
        }
        // Each family of rules alone, to tell which one costs.
        const QDateTime now(QDate(2025, 3, 10), QTime(9, 0), zone);
        const std::pair<const char*, std::function<void()>> families[] = {
            {"links", [&] { DetectorRules::links(hostile.text); }},
            {"addresses", [&] { DetectorRules::addresses(hostile.text); }},
            {"dates", [&] { DetectorRules::dates(hostile.text, now, zone); }},
            {"flights", [&] { DetectorRules::flights(hostile.text); }},
            {"phones", [&] { DetectorRules::phoneNumbers(hostile.text); }},
        };
        QStringList parts;
        for (const auto& [family, run] : families) {
            const double start = bench::threadMilliseconds();
            run();
            parts.append(QStringLiteral("%1 %2")
                             .arg(QLatin1String(family))
                             .arg(bench::threadMilliseconds() - start, 0, 'f', 1));
        }
        std::printf("  by family (ms): %s\n", qPrintable(parts.join(QStringLiteral(", "))));
        const bench::Figures f = bench::figures(runs);
        const bool over = f.median > kDetectorLimitMs;
        slow = slow || over;
        std::printf("detector, %s (%lld KB, %lld found): median %.1f ms, worst %.1f ms%s\n",
                    hostile.name, static_cast<long long>(hostile.text.size() / 1024),
                    static_cast<long long>(found), f.median, f.worst, over ? "  OVER 50 ms" : "");
    }
    // Told, not bounded: the phone-number library's cost per number found.
    const double phonesStart = bench::threadMilliseconds();
    const qsizetype phones = detector.matches(test::phoneList()).size();
    std::printf("detector, a list of phone numbers (100 KB, %lld found): %.1f ms\n",
                static_cast<long long>(phones), bench::threadMilliseconds() - phonesStart);
    fanWithAHugeClip(5 * 1024 * 1024);
    return slow ? 1 : 0;
}
