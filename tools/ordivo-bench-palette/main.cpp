// ordivo-bench-palette: what one keystroke costs a palette of 5,000 entries.
// See README.md.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>
#include <algorithm>
#include <numeric>
#include <vector>

#include "../bench_figures.h"
#include "finding/palette_view.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using bench::Figures;
using bench::figures;

namespace {

constexpr int entryCount = 5000;

// Titles and subtitles like the ones a busy desktop lists, some accented.
QList<PaletteAction> entries(int count, int offset, const QString& subtitle) {
    static const char* const words[] = {"Informe", "Descargas", "Canción", "proyecto", "Guía",
                                        "notas",   "Diseño",    "factura", "Página",   "correo",
                                        "Año",     "tareas",    "Música",  "reunión",  "código"};
    const int wordCount = int(std::size(words));
    QList<PaletteAction> list;
    for (int i = 0; i < count; ++i) {
        const int n = i + offset;
        PaletteAction action;
        action.title = QStringLiteral("%1 %2 %3")
                           .arg(QString::fromUtf8(words[n % wordCount]),
                                QString::fromUtf8(words[(n / wordCount) % wordCount]))
                           .arg(n);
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
    const QString typed = QStringLiteral("guia informe 12");
    QStringList steps;
    for (int i = 1; i <= typed.size(); ++i) steps << typed.left(i);
    for (int i = typed.size() - 1; i >= 0; --i) steps << typed.left(i);
    return steps;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("What one keystroke costs a palette of 5,000 entries."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("How often the query is typed."),
                      QStringLiteral("n"), QStringLiteral("20")});
    parser.process(app);
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
    sim::SimPlatform platform;

    PaletteViewModel::Input input;
    input.context = QStringLiteral("Casilla 1 · Pantalla");
    input.windows =
        entries(entryCount * 3 / 5, 0, QStringLiteral("Editor · Pantalla · escritorio %1"));
    input.apps = entries(entryCount / 5, 3000, QStringLiteral("Abrir app"));
    input.actions = entries(entryCount / 5, 4000, QStringLiteral("Orden %1"));
    input.dismiss = [] {};
    const QStringList steps = keystrokes();

    std::vector<double> filter;
    PaletteViewModel model(input);
    for (int round = 0; round < rounds; ++round) {
        for (const QString& query : steps) {
            QElapsedTimer timer;
            timer.start();
            model.setQuery(query);
            filter.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    std::vector<double> view;
    PaletteView palette(input);
    palette.resize(palette.sizeHint());
    palette.show();
    for (int round = 0; round < rounds; ++round) {
        for (const QString& query : steps) {
            QElapsedTimer timer;
            timer.start();
            palette.searchField()->setText(query);
            palette.repaint();
            view.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    QTextStream out(stdout);
    out << entryCount << " entries, " << steps.size() << " keystrokes x " << rounds << " rounds\n";
    print(out, "filter", figures(filter));
    print(out, "view", figures(view));
    return 0;
}
