// The simulated desktop the benchmark tools fill with windows.
#pragma once

#include <QString>

#include "platform/sim/sim_platform.h"

namespace ordivo::bench {

// One large monitor on one desktop and `windows` windows over it, ten to an
// application.
inline void populate(sim::Desktop& desk, int windows) {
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

}  // namespace ordivo::bench
