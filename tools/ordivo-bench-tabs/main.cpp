// ordivo-bench-tabs: what refreshing the tab bars costs on a simulated
// desktop of many slots, each stacking two windows. See README.md.
#include <time.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "../bench_figures.h"
#include "app/app_state.h"
#include "companions/tab_bar_controller.h"
#include "engine/window_manager.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using bench::Figures;
using bench::figures;

namespace {

// CPU time of this thread: the bars are built on the main thread only, and
// other work on a shared machine does not count.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A width of -12 pads the name on the right, so the figures of successive lines stand in columns.
void print(QTextStream& out, const QString& name, const Figures& f) {
    out << QStringLiteral("%1  median %2 ms  mean %3 ms  worst %4 ms\n")
               .arg(name, -12)
               .arg(f.median, 0, 'f', 3)
               .arg(f.mean, 0, 'f', 3)
               .arg(f.worst, 0, 'f', 3);
    // Shows each line as soon as its measurement is done instead of at the end of the run.
    out.flush();
}

// The CPU time of each of `rounds` runs of `step`, given the round.
std::vector<double> measure(int rounds, const std::function<void(int)>& step) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = threadMs();
        step(i);
        // The clock is read before push_back runs, so growing the vector is not counted.
        times.push_back(threadMs() - start);
    }
    return times;
}

// One big monitor whose layout is a grid of `count` slots, each holding two
// windows of one of 16 applications.
struct Desk {
    // Declared before the state, so it is constructed first and destroyed last.
    sim::SimPlatform platform;
    // Stays empty until the constructor body has given the desktop its screen.
    std::unique_ptr<AppState> state;
    QList<QUuid> slots;
    QList<AXElement> windows;  // two per slot, in slot order

    explicit Desk(int count) {
        sim::Desktop& desk = platform.desktop();
        sim::ScreenSetup screen;
        screen.name = QStringLiteral("Monitor");
        screen.frame = Rect(0, 0, 7680, 4320);
        screen.uuid = QStringLiteral("SCREEN-1");
        desk.addScreen(screen);
        state = std::make_unique<AppState>();
        state->refreshScreens();
        QList<std::int32_t> pids;
        for (int i = 0; i < 16; ++i) {
            sim::AppSetup app;
            app.bundleIdentifier = QStringLiteral("com.example.app%1").arg(i);
            app.name = app.bundleIdentifier;
            pids.append(desk.launch(app));
        }
        // About twice as many columns as rows: 2048 slots give 64 columns and 32 rows, each slot
        // 120 by 135 pixels on this monitor. Five slots give 4 columns and 2 rows, with the last
        // three cells left empty.
        const int columns = int(std::ceil(std::sqrt(double(count) * 2)));
        const int rows = (count + columns - 1) / columns;
        QList<Slot> grid;
        for (int i = 0; i < count; ++i) {
            const double w = 1.0 / columns, h = 1.0 / rows;
            // Slots are placed in fractions of the screen, filled row by row. With 64 columns and
            // 32 rows, slot 65 is in column 1 of row 1, at x 1/64 and y 1/32.
            grid.append(Slot::fresh(Rect((i % columns) * w, (i / columns) * h, w, h)));
        }
        // The grid goes into a local workspace, which takes effect through the save below. Only
        // the layout whose key is that of the one screen is replaced.
        Workspace ws = state->library().active();
        const QString key = state->screens().first().layoutKey();
        for (ScreenLayout& layout : ws.screens) {
            if (layout.screenKey == key) layout.slots = grid;
        }
        state->save(ws);
        WindowManager& engine = state->windows();
        for (int i = 0; i < count; ++i) {
            QList<WindowManager::Entry> stack;
            for (int k = 0; k < 2; ++k) {
                sim::WindowSetup setup;
                setup.title = QStringLiteral("Ventana %1.%2").arg(i).arg(k);
                setup.frame = Rect(100, 100, 800, 600);
                // Both windows of a slot belong to the same application, and the applications
                // repeat every 16 slots: slot 17 uses the one at index 1.
                const AXElement el = desk.addWindow(pids[i % pids.size()], setup);
                windows.append(el);
                const WindowManager::Win win = engine.makeWin(el);
                stack.append({win.bundle, win, QString()});
            }
            // The stacks are written straight into the engine's tables, keyed by the ids of the
            // slots saved above, with the first window of each active.
            engine.stacks.insert(grid[i].id, stack);
            engine.active.insert(grid[i].id, 0);
            slots.append(grid[i].id);
        }
        // Runs what the setup left pending, so that it does not fall into the first measurement.
        platform.clock().runPending();
    }

    TabBarController& bars() { return state->tabBars(); }
    // Moves the simulated clock on by nothing, for work that was put off but is already due. The
    // measured steps call it themselves, so that work is part of their time.
    void turn() { platform.clock().advance(0); }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("What refreshing the tab bars costs with many slots."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("slots"), QStringLiteral("How many slots."),
                      QStringLiteral("n"), QStringLiteral("2048")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("How often each is measured."),
                      QStringLiteral("n"), QStringLiteral("50")});
    parser.process(app);
    // Text that is not a number converts to 0. At least one slot is needed, since zero would give
    // zero columns and a division by zero in the grid, and again in the modulo below.
    const int count = std::max(1, parser.value(QStringLiteral("slots")).toInt());
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
    QTextStream out(stdout);

    Desk desk(count);
    // Timed apart from the rounds, because it is the only refresh that starts without bars built
    // by an earlier one.
    const double start = threadMs();
    desk.bars().refresh();
    out << QStringLiteral("%1 slots, %2 bars; first build %3 ms\n")
               .arg(count)
               .arg(desk.bars().barSlots().size())
               .arg(threadMs() - start, 0, 'f', 1);

    // Everything rebuilt, nothing changed: monitors, gap, workspace switch.
    print(out, QStringLiteral("full"),
          figures(measure(std::max(1, rounds / 5), [&](int) { desk.bars().refresh(); })));
    // The engine changed one slot's active tab, as a claim or a click does.
    WindowManager& engine = desk.state->windows();
    print(out, QStringLiteral("engine"), figures(measure(rounds, [&](int i) {
              // Steps of 7919, a prime, scatter the rounds over the desktop: with 2048 slots they
              // visit 0, 1775, 1502 and so on. No slot comes up twice before all have had a turn,
              // unless the count is a multiple of 7919.
              const QUuid& slot = desk.slots[(i * 7919) % count];
              // Flips between 0 and 1, which relies on every stack holding exactly two windows.
              engine.active.insert(slot, 1 - engine.active.value(slot));
              desk.bars().engineChanged();
              desk.turn();
          })));
    // One window's title changed.
    sim::Desktop& sim = desk.platform.desktop();
    print(out, QStringLiteral("title"), figures(measure(rounds, [&](int i) {
              const int at = (i * 7919) % count;
              // Windows are listed two per slot, so this is the first one of the slot: slot 1775
              // has window 3550. The round number in the title makes it differ from the one
              // before.
              sim.setTitle(desk.windows[at * 2], QStringLiteral("Nuevo %1").arg(i));
              desk.bars().refreshLater(desk.slots[at]);
              desk.turn();
          })));
    return 0;
}
