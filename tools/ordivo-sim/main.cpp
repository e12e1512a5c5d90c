// ordivo-sim SCENARIO.json: loads a scenario into the simulated desktop and
// prints each screen's key, layout key and visible frame, and each
// application's standard windows with their frames.

#include <QApplication>
#include <QTextStream>
#include <cmath>

#include "app/ax.h"
#include "app/screens.h"
#include "engine_run.h"
#include "platform/process_memory.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_platform.h"

namespace {

// Shortest form of the number with at least one fractional digit.
QString decimal(double v) {
    QString s = QString::number(v, 'g', 17);
    const QString shorter = QString::number(v, 'g', 15);
    if (shorter.toDouble() == v) s = shorter;
    if (std::isfinite(v) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) {
        s += QStringLiteral(".0");
    }
    return s;
}

QString describe(const ordivo::Rect& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(decimal(r.x()), decimal(r.y()), decimal(r.width()), decimal(r.height()));
}

void printScreens(QTextStream& out) {
    for (const ordivo::Screen& s : ordivo::Screens::current()) {
        out << "screen " << s.key << " \"" << s.name << "\"\n";
        out << "  layout key: " << s.layoutKey() << "\n";
        out << "  visible frame: " << describe(s.visibleFrame()) << "\n";
    }
}

void printApplications(QTextStream& out) {
    ordivo::Platform& platform = ordivo::Platform::current();
    const std::int32_t self = platform.apps().currentProcess().pid;
    for (const ordivo::RunningApplication& app : platform.apps().running()) {
        if (app.pid == self) continue;
        out << "application " << app.bundleIdentifier << " (pid " << app.pid << ") \""
            << app.localizedName << "\"\n";
        for (const ordivo::AXElement& w : ordivo::AX::windows(app.pid)) {
            const QString title =
                ordivo::AX::attribute<QString>(w, QStringLiteral("AXTitle")).value_or(QString());
            const std::optional<ordivo::Rect> frame = ordivo::AX::frame(w);
            out << "  window \"" << title << "\" "
                << (frame ? describe(*frame) : QStringLiteral("?")) << "\n";
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // As the application does: its pictures' memory is what this measures.
    ordivo::ProcessMemory::returnLargeBlocks();
    // The engine's panels (the focus border) are widgets; no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: ordivo-sim SCENARIO.json\n";
        return 2;
    }
    ordivo::sim::SimPlatform platform;
    if (const std::optional<QString> error =
            ordivo::sim::loadScenarioFile(platform.desktop(), args[1])) {
        err << "ordivo-sim: " << *error << "\n";
        return 1;
    }
    platform.clock().runPending();
    if (const QJsonObject scenario = ordivo::sim::readScenarioObject(args[1]);
        ordivo::sim::wantsEngine(scenario)) {
        return ordivo::sim::runEngine(platform, scenario, out, err);
    }
    printScreens(out);
    printApplications(out);
    return 0;
}
