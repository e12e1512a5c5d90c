// ordivo-bench-palette: what one keystroke costs a palette of 50,000 entries.
// See README.md.
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

#include "../bench_desktop.h"
#include "../bench_figures.h"
#include "app/app_state.h"
#include "app/panels/floating_panel.h"
#include "app/screens.h"
#include "finding/palette_controller.h"
#include "finding/palette_view.h"
#include "finding/window_catalog.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using bench::Figures;
using bench::figures;
using bench::threadMilliseconds;

namespace {

// Titles and subtitles like the ones a busy desktop lists, some accented.
QList<PaletteAction> entries(int count, int offset, const QString& subtitle) {
    static const char* const words[] = {"Informe", "Descargas", "Canción", "proyecto", "Guía",
                                        "notas",   "Diseño",    "factura", "Página",   "correo",
                                        "Año",     "tareas",    "Música",  "reunión",  "código"};
    const int wordCount = int(std::size(words));
    QList<PaletteAction> list;
    for (int i = 0; i < count; ++i) {
        // The offset continues the numbering from one list to the next, so titles stay distinct
        // across windows, apps and actions.
        const int n = i + offset;
        PaletteAction action;
        // The first word changes with every entry, the second every 15. For n = 17 that is
        // words[2] and words[1], "Canción Descargas 17". Word pairs come round again after 225
        // entries, and the number is what keeps the titles apart.
        action.title = QStringLiteral("%1 %2 %3")
                           .arg(QString::fromUtf8(words[n % wordCount]),
                                QString::fromUtf8(words[(n / wordCount) % wordCount]))
                           .arg(n);
        // Only a subtitle with a place marker is filled in, with 0 to 6; calling arg() on one
        // without a marker would make Qt print a warning for every entry.
        action.subtitle = subtitle.contains(QLatin1String("%1")) ? subtitle.arg(n % 7) : subtitle;
        action.symbol = QStringLiteral("macwindow");
        action.run = [] {};
        list.append(action);
    }
    return list;
}

void print(QTextStream& out, const char* name, const Figures& f) {
    out << QStringLiteral("%1  median %2 ms  mean %3 ms  worst %4 ms\n")
               .arg(QString::fromLatin1(name), -7)
               .arg(f.median, 0, 'f', 3)
               .arg(f.mean, 0, 'f', 3)
               .arg(f.worst, 0, 'f', 3);
}

// The query typed one character at a time, then erased the same way.
QStringList keystrokes() {
    // Fifteen characters give 15 steps up to the whole query and 15 back down, the last of them
    // the empty query: 30 in all. "guia" is typed without the accent that "Guía" has in the
    // titles.
    const QString typed = QStringLiteral("guia informe 12");
    QStringList steps;
    for (int i = 1; i <= typed.size(); ++i) steps << typed.left(i);
    for (int i = typed.size() - 1; i >= 0; --i) steps << typed.left(i);
    return steps;
}

// Each round opens the palette's model afresh, as the user does, so that no
// round starts from what the one before had filtered.
void keystrokes(QTextStream& out, int rounds, int entryCount) {
    sim::SimPlatform platform;
    PaletteViewModel::Input input;
    input.context = QStringLiteral("Casilla 1 · Pantalla");
    // Three fifths are windows, one fifth apps and one fifth actions, each starting at the number
    // where the share before it ends. 50,000 entries give 30,000 windows from 0, 10,000 apps from
    // 30,000 and 10,000 actions from 40,000. Each share is rounded down.
    input.windows =
        entries(entryCount * 3 / 5, 0, QStringLiteral("Editor · Pantalla · escritorio %1"));
    input.apps = entries(entryCount / 5, entryCount * 3 / 5, QStringLiteral("Abrir app"));
    input.actions = entries(entryCount / 5, entryCount * 4 / 5, QStringLiteral("Orden %1"));
    input.dismiss = [] {};
    const QStringList steps = keystrokes();

    std::vector<double> open, first, filter;
    for (int round = 0; round < rounds; ++round) {
        const double opening = threadMilliseconds();
        // Only the construction is timed here. The input was built once before the rounds, so
        // generating the entries is in none of the figures.
        PaletteViewModel model(input);
        open.push_back(threadMilliseconds() - opening);
        for (const QString& query : steps) {
            const double start = threadMilliseconds();
            model.setQuery(query);
            filter.push_back(threadMilliseconds() - start);
            // Comparing addresses picks out the first keystroke of the round, which works because
            // the loop takes the steps by reference; a copy would never match. The sample also
            // stays in `filter`, so 20 rounds give 20 first samples and 600 in all.
            if (&query == &steps.front()) first.push_back(filter.back());
        }
    }

    std::vector<double> view, firstView;
    for (int round = 0; round < rounds; ++round) {
        // A new view for each round, for the same reason as the new model above. Building, sizing
        // and showing it come before the first reading and are not counted.
        PaletteView palette(input);
        palette.resize(palette.sizeHint());
        palette.show();
        for (const QString& query : steps) {
            const double start = threadMilliseconds();
            palette.searchField()->setText(query);
            // repaint() paints before it returns, so the drawing falls inside the timed span.
            // update() would only queue it for an event loop that is not turned here.
            palette.repaint();
            view.push_back(threadMilliseconds() - start);
            if (&query == &steps.front()) firstView.push_back(view.back());
        }
    }

    out << entryCount << " entries, " << steps.size() << " keystrokes x " << rounds << " rounds\n";
    print(out, "open", figures(open));
    print(out, "first", figures(first));
    print(out, "filter", figures(filter));
    print(out, "view-1", figures(firstView));
    print(out, "view", figures(view));
    out.flush();
}

// The main thread's part of Ctrl+Alt+K on a desktop of many windows: from
// the press to the panel's first frame, then handing in the fresh list of
// windows (listed on the thread pool, as in the application).
void opening(QTextStream& out, int rounds, int windows) {
    sim::SimPlatform::Options options;
    options.realTime = true;
    // Declared before the state, so it is destroyed after it and the desktop outlasts everything
    // that was set up on it.
    sim::SimPlatform platform(options);
    bench::populate(platform.desktop(), windows);
    AppState state;
    state.setScreens(Screens::current());
    PaletteController& palette = state.palette();
    // The catalog's list as start-up leaves it.
    bool listed = false;
    // The callback writes to a local variable, so the loop below must not be left before it has
    // run. The loop sleeps between events, which means the callback has to be delivered through
    // this thread's event loop.
    state.catalog().refresh([&listed](const QList<WindowIndex::Item>&) { listed = true; });
    while (!listed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    std::vector<double> open, frame, fresh;
    qsizetype shown = 0;
    for (int round = 0; round < rounds; ++round) {
        const double start = threadMilliseconds();
        palette.open();
        open.push_back(threadMilliseconds() - start);
        // Everything the first frame paints, the list's rows included.
        palette.panel()->grab();
        // Measured from the same start as `open`, so "frame-1" includes the opening and is not a
        // further cost on top of it.
        frame.push_back(threadMilliseconds() - start);
        // The window entries come back on a later turn of the loop.
        bool arrived = false;
        // Requested before `waiting` is read, so the cost of starting the refresh is left out of
        // the "windows" figure. The flag belongs to this round, and the wait below keeps it alive
        // until the callback has set it.
        state.catalog().refresh([&arrived](const QList<WindowIndex::Item>&) { arrived = true; });
        // This is the thread's CPU clock: sleeping until the list arrives costs nothing, while
        // every event the main thread handles in the meantime is counted, as is the repaint after
        // it.
        const double waiting = threadMilliseconds();
        while (!arrived) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        palette.panel()->repaint();
        fresh.push_back(threadMilliseconds() - waiting);
        // Read while the palette is still open. Each round overwrites it, so the line printed
        // below gives the count of the last opening.
        shown = palette.view()->model().filtered().size();
        palette.close();
    }
    out << windows << " windows, " << shown << " entries without a query, " << rounds
        << " openings\n";
    print(out, "open", figures(open));
    print(out, "frame-1", figures(frame));
    print(out, "windows", figures(fresh));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Both variables are set before the QApplication is constructed, because Qt reads them while
    // starting up. A value already in the environment wins, so the same run can be made on a real
    // display or at another scale.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "What one keystroke costs a palette of 50,000 entries, and opening it over 500 windows."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("How often the query is typed."),
                      QStringLiteral("n"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("entries"), QStringLiteral("How many entries it lists."),
                      QStringLiteral("n"), QStringLiteral("50000")});
    parser.addOption({QStringLiteral("windows"),
                      QStringLiteral("How many windows the desktop has when it opens."),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.process(app);
    // Zero, negative or unreadable input becomes 1. With no rounds the sample lists would be
    // empty, and figures() reads elements that must exist.
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
    QTextStream out(stdout);
    // Five is the smallest count that leaves no kind of entry empty: it splits into 3 windows, 1
    // app and 1 action.
    keystrokes(out, rounds, std::max(5, parser.value(QStringLiteral("entries")).toInt()));
    // Runs after keystrokes() has returned and its simulated platform is gone, so the two
    // platforms never exist at the same time.
    opening(out, rounds, std::max(1, parser.value(QStringLiteral("windows")).toInt()));
    return 0;
}
