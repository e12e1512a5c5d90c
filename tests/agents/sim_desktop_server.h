#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "../../tools/bench_desktop.h"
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
        bench::populate(platform.desktop(), windows);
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
