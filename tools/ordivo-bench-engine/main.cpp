// ordivo-bench-engine [--per-app M] [--strip] [--startup] [--write FILE] [WINDOWS...]:
// runs the window engine on generated scenarios (three monitors, 19 grid
// slots and a strip, M windows per application; default 100, 1000 and 5000
// windows) and prints the process CPU time, the part of it spent up to the
// engine's start line, and the accessibility reads per placed window. With
// --strip the scenarios are one long strip stepped through for a minute
// instead. With --startup the application's whole start-up runs instead of
// the bare engine start, as "startup": true does in a scenario. With --write
// it only writes the scenario of the first size to FILE.

#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

#include "app/app_state.h"
#include "engine/window_manager.h"
#include "engine_run.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_platform.h"
#include "scenario_gen.h"

namespace {

using namespace ordivo;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures {
    int windows = 0;
    int placed = 0;
    double cpu = 0;      // seconds
    double toStart = 0;  // seconds, up to the start line
    std::uint64_t reads = 0;
};

// One run: the desktop is loaded outside the measure; the engine's start,
// the events and the delayed sweeps inside it.
QJsonObject generate(int windows, int perApp, bool strip) {
    const int apps = std::max(1, windows / perApp);
    return strip ? sim::generateStripScenario(apps, perApp) : sim::generateScenario(apps, perApp);
}

std::optional<Figures> run(int windows, int perApp, bool strip, bool startup, QTextStream& err) {
    const QJsonObject scenario = generate(windows, perApp, strip);
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    if (const std::optional<QString> error = sim::loadScenario(desk, scenario)) {
        err << "ordivo-bench-engine: " << *error << "\n";
        return std::nullopt;
    }
    platform.clock().runPending();
    if (!sim::writeWorkspace(scenario)) return std::nullopt;
    const std::uint64_t reads = desk.axReads;
    const double start = cpuSeconds();
    AppState state;
    if (startup) {
        state.start(StartupOptions{});
    } else {
        state.refreshScreens();
        state.windows().start();
    }
    const double toStart = cpuSeconds() - start;
    if (const std::optional<QString> error = sim::playEvents(platform, scenario, [](double) {})) {
        err << "ordivo-bench-engine: " << *error << "\n";
        return std::nullopt;
    }
    Figures f;
    f.windows = windows;
    f.cpu = cpuSeconds() - start;
    f.toStart = toStart;
    f.reads = desk.axReads - reads;
    for (const QList<WindowManager::Entry>& stack : std::as_const(state.windows().stacks)) {
        for (const WindowManager::Entry& e : stack) f.placed += e.win ? 1 : 0;
    }
    // No Qt event loop turns on the virtual clock: what the run posted is
    // delivered here, so that tearing the widgets down does not scan it
    // once per widget.
    QCoreApplication::sendPostedEvents();
    return f;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The engine's panels (the focus border) are widgets; no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    int perApp = 10;
    bool startup = false;
    QString writeTo;
    bool strip = false;
    QList<int> sizes;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--per-app") && i + 1 < args.size()) {
            perApp = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--strip")) {
            strip = true;
        } else if (args[i] == QLatin1String("--startup")) {
            startup = true;
        } else if (args[i] == QLatin1String("--write") && i + 1 < args.size()) {
            writeTo = args[++i];
        } else if (args[i].toInt() > 0) {
            sizes.append(args[i].toInt());
        } else {
            err << "usage: ordivo-bench-engine [--per-app M] [--strip] [--startup] [--write FILE] "
                   "[WINDOWS...]\n";
            return 2;
        }
    }
    if (sizes.isEmpty()) sizes = {100, 1000, 5000};
    if (!writeTo.isEmpty()) {
        QFile file(writeTo);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        QJsonObject scenario = generate(sizes.first(), perApp, strip);
        if (startup) scenario[QStringLiteral("startup")] = true;
        file.write(QJsonDocument(scenario).toJson());
        return 0;
    }
    out << "windows  placed   cpu s  start s  ms/window  reads/window\n";
    for (const int n : sizes) {
        const std::optional<Figures> f = run(n, perApp, strip, startup, err);
        if (!f) return 1;
        const double per = f->placed > 0 ? double(f->placed) : 1.0;
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(f->windows, 7)
                   .arg(f->placed, 6)
                   .arg(f->cpu, 6, 'f', 3)
                   .arg(f->toStart, 7, 'f', 3)
                   .arg(f->cpu * 1000 / per, 9, 'f', 3)
                   .arg(double(f->reads) / per, 12, 'f', 1);
        out.flush();
    }
    return 0;
}
