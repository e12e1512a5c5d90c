#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/model/workspace_store.h"
#include "engine/window_manager.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

namespace ordivo::test {

// No feed address: the updater's checks end at once, without a name lookup
// or a connection, however far a test runs the clock.
inline void withoutUpdateFeed(sim::SimPlatform& platform) {
    platform.defaults().set(Keys::updateFeed, QString());
}

// A simulated desktop with one monitor on one desktop, and an AppState over
// it on the virtual clock. Tests add what they need, then `launchState`.

class AppStateTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    std::unique_ptr<AppState> state;
    std::uint32_t display = 0;

    AppStateTest() {
        sim::ScreenSetup screen;
        screen.name = QStringLiteral("Monitor");
        screen.uuid = QStringLiteral("SCREEN-A");
        screen.frame = Rect(0, 0, 1920, 1080);
        display = desk.addScreen(screen);
        desk.addDesktop(display, sim::DesktopSetup{1, QStringLiteral("DESK-ONE-1"), 0, false});
        // A user who finished the first-run guide: otherwise every launch
        // opens its window over what a test looks at. Tests of the guide
        // take the flag away.
        platform.defaults().set(QStringLiteral("onboardingDone"), true);
        withoutUpdateFeed(platform);
        platform.clock().runPending();
    }

    void TearDown() override { state.reset(); }

    QString layoutKey() const { return QStringLiteral("SCREEN-A@DESK-ONE-1"); }

    // Creates the state and runs the start-up.
    AppState& launchState(StartupOptions options = {}) {
        state = std::make_unique<AppState>();
        state->start(options);
        platform.clock().runPending();
        return *state;
    }

    void advance(double seconds) { platform.clock().advance(seconds); }

    std::int32_t launch(const QString& bundle, const QString& window = QString()) {
        sim::AppSetup setup;
        setup.bundleIdentifier = bundle;
        setup.name = bundle;
        const std::int32_t pid = desk.launch(setup);
        if (!window.isEmpty()) {
            sim::WindowSetup w;
            w.title = window;
            desk.addWindow(pid, w);
        }
        return pid;
    }

    // Writes a workspace file before launch: one workspace per entry of
    // `workspaces`, each with one slot per application side by side on the
    // monitor. The first is active and the default.
    WorkspaceLibrary seed(const QList<QStringList>& workspaces) {
        WorkspaceLibrary library;
        for (int n = 0; n < workspaces.size(); ++n) {
            Workspace ws = Workspace::fresh(QStringLiteral("W%1").arg(n + 1));
            ScreenLayout layout;
            layout.screenKey = layoutKey();
            const QStringList& apps = workspaces[n];
            for (int i = 0; i < apps.size(); ++i) {
                Slot slot = Slot::fresh(Rect(double(i) / apps.size(), 0, 1.0 / apps.size(), 1));
                slot.apps = {apps[i]};
                layout.slots.append(slot);
            }
            ws.screens = {layout};
            library.items.append(ws);
        }
        library.activeID = library.defaultID = library.items.constFirst().id;
        WorkspaceStore::save(library);
        return library;
    }

    Rect frameOf(std::int32_t pid) {
        return desk.windowSetup(desk.windowsOf(pid).constFirst())->frame;
    }
};

}  // namespace ordivo::test
