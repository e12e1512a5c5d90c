#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "agents/ordivo_mcp.h"
#include "app/defaults_keys.h"
#include "app/screens.h"
#include "platform/sim/sim_platform.h"

// The agent server on a simulated desktop of `windows` windows in real time,
// for the programs that talk to it from outside: the protocol client's test
// and the benchmark. Its tools list windows; nothing is captured.
namespace ordivo::test {

struct SimDesktopServer {
    explicit SimDesktopServer(int windows) : platform(options()) {
        sim::Desktop& desk = platform.desktop();
        sim::ScreenSetup screen;
        screen.name = QStringLiteral("Monitor");
        screen.uuid = QStringLiteral("SCREEN-A");
        screen.frame = Rect(0, 0, 1920, 1080);
        desk.addDesktop(desk.addScreen(screen),
                        sim::DesktopSetup{1, QStringLiteral("DESK-1"), 0, false});
        for (int a = 0; a < 5; ++a) {
            sim::AppSetup app;
            app.name = QStringLiteral("App %1").arg(a);
            app.bundleIdentifier = QStringLiteral("org.example.app%1").arg(a);
            const std::int32_t pid = desk.launch(app);
            for (int w = a; w < windows; w += 5) {
                sim::WindowSetup setup;
                setup.title = QStringLiteral("Window %1").arg(w);
                setup.frame = Rect(40.0 + w, 40.0 + w, 800, 600);
                desk.addWindow(pid, setup);
            }
        }
        MCPTools::Context context;
        context.monitors = [] {
            QList<WindowIndex::Monitor> out;
            for (const Screen& s : Screens::current()) out.append({s.key, s.name, s.space});
            return out;
        };
        context.slotWindows = [] { return QSet<std::uint32_t>(); };
        platform.defaults().set(Keys::mcpServer, true);
        server = std::make_unique<OrdivoMCP>(platform, context, 0);
        server->refresh();
    }
    static sim::SimPlatform::Options options() {
        sim::SimPlatform::Options o;
        o.realTime = true;
        return o;
    }

    sim::SimPlatform platform;
    std::unique_ptr<OrdivoMCP> server;
};

}  // namespace ordivo::test
