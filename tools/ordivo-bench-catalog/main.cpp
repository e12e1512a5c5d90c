// ordivo-bench-catalog [--windows N] [--seconds S]: what the window catalog's
// periodic pass costs the main thread on a simulated desktop of N windows
// (default 500) watched every second for S seconds (default 10), in real
// time: the list passes and the pictures run on the thread pool, as in the
// application. Prints the CPU time of the main thread and of the rest of the
// process, and how long the main thread worked each time it woke (the
// longest is how long it was kept from anything else).
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

#include "../bench_desktop.h"
#include "app/app_state.h"
#include "app/screens.h"
#include "finding/window_catalog.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What the main thread did over a stretch of the loop: CPU time of the main
// thread and of the whole process, and each time the loop woke, how long it
// worked before it could sleep again (wall time).
struct Phase {
    double mainCpu = 0, processCpu = 0;
    int wakes = 0;
    double busy = 0, longest = 0;
};

Phase runFor(int ms) {
    Phase p;
    QElapsedTimer clock;
    double since = -1;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection woke =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake,
                         [&] { since = double(clock.nsecsElapsed()) / 1e6; });
    const QMetaObject::Connection sleeps =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
            if (since < 0) return;
            const double span = double(clock.nsecsElapsed()) / 1e6 - since;
            since = -1;
            ++p.wakes;
            p.busy += span;
            p.longest = std::max(p.longest, span);
        });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const double main = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    clock.start();
    loop.exec();
    p.mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - main;
    p.processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
    QObject::disconnect(woke);
    QObject::disconnect(sleeps);
    return p;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int windows = 500, seconds = 10;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--windows") && i + 1 < args.size()) {
            windows = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = std::max(1, args[++i].toInt());
        } else {
            err << "usage: ordivo-bench-catalog [--windows N] [--seconds S]\n";
            return 2;
        }
    }

    sim::SimPlatform::Options options;
    options.realTime = true;
    sim::SimPlatform platform(options);
    sim::Desktop& desk = platform.desktop();
    bench::populate(desk, windows);
    AppState state;
    state.setScreens(Screens::current());
    WindowCatalog& catalog = state.catalog();
    int passes = 0;
    QObject::connect(&catalog, &WindowCatalog::itemsChanged, [&passes] { ++passes; });

    // For scale: one list pass run on the main thread, as it must not be.
    QList<WindowIndex::Monitor> monitors;
    for (const Screen& s : state.screens()) monitors.append({s.key, s.name, s.space});
    QElapsedTimer direct;
    direct.start();
    const qsizetype listed = WindowIndex::all(monitors).size();
    const double directMs = double(direct.nsecsElapsed()) / 1e6;

    const Phase idle = runFor(seconds * 1000);
    desk.windowCaptures.clear();
    catalog.watch(QStringLiteral("cajon"), 1);
    const Phase watched = runFor(seconds * 1000);
    catalog.stopWatching(QStringLiteral("cajon"));

    const qsizetype pictures = desk.windowCaptures.size();
    const double ticks = std::max(1.0, double(pictures) / double(std::min<qsizetype>(24, listed)));
    const double mainCpu = watched.mainCpu - idle.mainCpu;
    const double background =
        (watched.processCpu - watched.mainCpu) - (idle.processCpu - idle.mainCpu);
    out << QStringLiteral(
               "%1 windows (%2 listed), \"cajon\" every 1 s for %3 s: "
               "%4 ticks, %5 list passes, %6 pictures\n")
               .arg(windows)
               .arg(listed)
               .arg(seconds)
               .arg(ticks, 0, 'f', 0)
               .arg(passes)
               .arg(pictures);
    out << QStringLiteral("one list pass run on the main thread instead, for scale: %1 ms\n")
               .arg(directMs, 0, 'f', 1);
    out << QStringLiteral(
               "main thread: %1 ms CPU (%2 a tick); %3 wake-ups, busy %4 ms in all, "
               "longest %5 ms (idle: %6 wake-ups, longest %7 ms)\n")
               .arg(mainCpu, 0, 'f', 1)
               .arg(mainCpu / ticks, 0, 'f', 2)
               .arg(watched.wakes)
               .arg(watched.busy, 0, 'f', 1)
               .arg(watched.longest, 0, 'f', 2)
               .arg(idle.wakes)
               .arg(idle.longest, 0, 'f', 2);
    out << QStringLiteral("background: %1 ms CPU (%2 a tick)\n")
               .arg(background, 0, 'f', 1)
               .arg(background / ticks, 0, 'f', 2);
    return 0;
}
