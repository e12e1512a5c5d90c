// Serves the agent server on a simulated desktop until its standard input
// closes. Prints "<port> <token>" on its first line once it listens.
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>

#include "agents/sim_desktop_server.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int windows = argc > 1 ? std::atoi(argv[1]) : 12;
    ordivo::test::SimDesktopServer served(windows);
    if (!served.server->listening()) {
        std::fprintf(stderr, "the agent server did not start\n");
        return 1;
    }
    std::printf("%u %s\n", served.server->port(), served.server->token().toUtf8().constData());
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    return QApplication::exec();
}
