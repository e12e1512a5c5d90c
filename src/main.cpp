#include <QApplication>

#include "app/app_state.h"
#include "app/entry/headless.h"
#include "app/entry/ordivo_app.h"
#include "app/entry/quit_signals.h"
#include "desktop_session.h"
#include "platform/process_limits.h"
#include "platform/process_memory.h"

int main(int argc, char* argv[]) {
    ordivo::ProcessMemory::returnLargeBlocks();
    ordivo::ProcessLimits::raiseOpenFiles();
    ordivo::fallBackToOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordivo"));
    QApplication::setApplicationVersion(QStringLiteral(ORDIVO_VERSION));
    // The application lives in the menu bar; closing a window ends nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    // A logout's SIGTERM, or ^C, quits through the loop like any other quit.
    ordivo::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &ordivo::QuitSignals::received, &app,
                     [] { QApplication::quit(); });

    const QStringList arguments = QApplication::arguments();
    ordivo::DesktopSession session;
    if (!session.open(arguments)) return 1;

    ordivo::AppState state;
    state.start(ordivo::StartupOptions::fromProcess());
    session.logChoice();
    ordivo::OrdivoApp entry(state, arguments);
    QApplication::exec();
    return 0;
}
