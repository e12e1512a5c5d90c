#pragma once

#include <QTest>

#include "app/app_state_fixture.h"
#include "app/editor/grid_canvas.h"
#include "app/panels/floating_panel.h"

namespace ordivo::test {

// One monitor with two applications side by side, each window in its slot,
// and the grid editor's canvas of that monitor.
class EditorTest : public AppStateTest {
  protected:
    const QString editor = QStringLiteral("com.example.editor");
    const QString browser = QStringLiteral("com.example.browser");
    std::int32_t editorPid = 0, browserPid = 0;

    void SetUp() override {
        seed({{editor, browser}});
        editorPid = launch(editor, QStringLiteral("main.cpp"));
        browserPid = launch(browser, QStringLiteral("Inicio"));
        launchState();
        advance(10);
    }

    ScreenLayout current() const { return *state->library().active().layout(layoutKey()); }
    QUuid slotID(int i) const { return current().slots.at(i).id; }

    // Turns the editor on in that mode and gives the monitor's canvas.
    GridCanvas& canvasIn(AppState::Mode mode) {
        state->setMode(mode);
        FloatingPanel& panel = *state->overlays().grids().at(QStringLiteral("SCREEN-A"));
        return *qobject_cast<GridCanvas*>(panel.contentView()->rootView());
    }

    QPointF centreOf(GridCanvas& canvas, const QUuid& slot) {
        return canvas.tile(slot)->targetRect().center();
    }

    // The monitor's layout as "espacios.json" holds it now.
    ScreenLayout inFile() const { return *WorkspaceStore::load().active().layout(layoutKey()); }
};

}  // namespace ordivo::test
