#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "app/app_state.h"
#include "app/log.h"
#include "engine/terminal.h"
#include "engine/window_manager.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

namespace ordivo::test {

// A simulated desktop, an AppState over it and its engine, on a virtual
// clock. Tests add screens, applications and windows, give the active
// workspace its slots, then start the engine and move time.
class EngineTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    std::unique_ptr<AppState> state;

    void SetUp() override { Terminal::ours().clear(); }
    void TearDown() override {
        state.reset();
        Terminal::ours().clear();
    }

    // A monitor in screen coordinates; its visible frame loses 25 points at
    // the top unless given.
    std::uint32_t addScreen(const Rect& frame, const QString& name = QStringLiteral("Monitor"),
                            std::optional<Rect> visible = std::nullopt) {
        sim::ScreenSetup setup;
        setup.name = name;
        setup.frame = frame;
        setup.visibleFrame = visible;
        setup.uuid = QStringLiteral("SCREEN-%1").arg(desk.screens().size() + 1);
        return desk.addScreen(setup);
    }

    // Makes the AppState (which reads the screens) once the desktop is set up.
    AppState& makeState() {
        state = std::make_unique<AppState>();
        state->refreshScreens();
        return *state;
    }

    WindowManager& engine() { return state->windows(); }

    // Replaces the slots of the layout of screen `index` (in AppState order).
    void setSlots(int index, const QList<Slot>& slots) {
        Workspace ws = state->library().active();
        const QString key = state->screens().at(index).layoutKey();
        for (ScreenLayout& layout : ws.screens) {
            if (layout.screenKey == key) layout.slots = slots;
        }
        state->save(ws);
    }

    static Slot slot(const Rect& rect, const QStringList& apps = {},
                     std::optional<QStringList> titles = std::nullopt) {
        Slot s = Slot::fresh(rect);
        s.apps = apps;
        s.titles = titles;
        return s;
    }

    std::int32_t launch(const QString& bundle, std::int32_t pid = 0) {
        sim::AppSetup setup;
        setup.bundleIdentifier = bundle;
        setup.name = bundle;
        setup.pid = pid;
        return desk.launch(setup);
    }

    AXElement addWindow(std::int32_t pid, const QString& title,
                        const Rect& frame = Rect(100, 100, 800, 600)) {
        sim::WindowSetup setup;
        setup.title = title;
        setup.frame = frame;
        return desk.addWindow(pid, setup);
    }

    WindowManager::Win win(const AXElement& element) { return engine().makeWin(element); }

    Rect frameOf(const AXElement& element) { return desk.windowSetup(element)->frame; }

    void advance(double seconds) { platform.clock().advance(seconds); }

    // Bundle and window (or "-") of each place of a slot's stack.
    QStringList stackOf(const QUuid& slot) {
        QStringList out;
        for (const WindowManager::Entry& e : engine().stacks.value(slot)) {
            out.append(e.bundle + QLatin1Char(':') +
                       (e.win ? desk.windowSetup(e.win->el)->title : QStringLiteral("-")));
        }
        return out;
    }
};

}  // namespace ordivo::test
