// ordivo-bench-catalog [--windows N] [--seconds S]: what the window catalog's
// periodic pass costs the main thread on a simulated desktop of N windows
// (default 500) watched every second for S seconds (default 10), in real
// time: the list passes and the pictures run on the thread pool, as in the
// application. Prints the CPU time of the main thread and of the rest of the
// process, and the longest the main thread was kept from its other work.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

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

// Ten windows an application, spread over one large monitor.
void populate(sim::Desktop& desk, int windows) {
    sim::ScreenSetup screen;
    screen.name = QStringLiteral("Monitor");
    screen.uuid = QStringLiteral("SCREEN-A");
    screen.frame = Rect(0, 0, 2560, 1440);
    const std::uint32_t display = desk.addScreen(screen);
    desk.addDesktop(display, sim::DesktopSetup{1, QStringLiteral("DESK-1"), 0, false});
    std::int32_t pid = 0;
    for (int i = 0; i < windows; ++i) {
        if (i % 10 == 0) {
            sim::AppSetup app;
            app.name = QStringLiteral("App %1").arg(i / 10);
            app.bundleIdentifier = QStringLiteral("org.example.app%1").arg(i / 10);
            pid = desk.launch(app);
        }
        sim::WindowSetup w;
        w.title = QStringLiteral("Documento %1").arg(i);
        w.frame = Rect(20 + i % 40 * 30, 40 + i % 25 * 20, 800 + i % 7 * 100, 600 + i % 5 * 80);
        desk.addWindow(pid, w);
    }
}

// Runs the event loop for `ms` with a heartbeat every 2 ms; returns the
// longest gap between two beats beyond the 2 ms, in milliseconds.
double runWithHeartbeat(int ms) {
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    double last = 0, worst = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, now - last - 2);
        last = now;
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    clock.start();
    beat.start(2);
    loop.exec();
    return worst;
}

struct Phase {
    double main = 0, process = 0, stall = 0;
};

Phase measure(int ms) {
    const double main = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    Phase p;
    p.stall = runWithHeartbeat(ms);
    p.main = cpuMs(CLOCK_THREAD_CPUTIME_ID) - main;
    p.process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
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
    populate(desk, windows);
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

    const Phase idle = measure(seconds * 500);
    desk.windowCaptures.clear();
    catalog.watch(QStringLiteral("cajon"), 1);
    const Phase watched = measure(seconds * 1000);
    catalog.stopWatching(QStringLiteral("cajon"));

    const double ticks =
        double(desk.windowCaptures.size()) / double(std::min<qsizetype>(24, listed));
    // The heartbeat's own cost, from the idle half as long.
    const double mainCost = watched.main - 2 * idle.main;
    const double background = watched.process - watched.main;
    out << QStringLiteral("%1 windows (%2 listed), \"cajon\" every 1 s for %3 s\n")
               .arg(windows)
               .arg(listed)
               .arg(seconds);
    out << QStringLiteral("one list pass run on the main thread, for scale: %1 ms\n")
               .arg(directMs, 0, 'f', 1);
    out << QStringLiteral("catalog: %1 ticks, %2 list passes, %3 pictures\n")
               .arg(ticks, 0, 'f', 0)
               .arg(passes)
               .arg(desk.windowCaptures.size());
    out << QStringLiteral(
               "main thread: %1 ms CPU (%2 ms a tick); longest stall %3 ms "
               "(%4 ms idle)\n")
               .arg(mainCost, 0, 'f', 1)
               .arg(mainCost / std::max(1.0, ticks), 0, 'f', 2)
               .arg(watched.stall, 0, 'f', 1)
               .arg(idle.stall, 0, 'f', 1);
    out << QStringLiteral("background: %1 ms CPU (%2 ms a tick)\n")
               .arg(background, 0, 'f', 1)
               .arg(background / std::max(1.0, ticks), 0, 'f', 2);
    return 0;
}
