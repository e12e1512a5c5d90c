#pragma once

#include "app_state_fixture.h"

namespace ordivo::test {

// Two monitors side by side, each on its own desktop; the first holds two
// full-height columns with an application each, the second the layout
// start-up gives it.
class ControlsTest : public AppStateTest {
  protected:
    void SetUp() override {
        sim::ScreenSetup second;
        second.name = QStringLiteral("Lateral");
        second.uuid = QStringLiteral("SCREEN-B");
        second.frame = Rect(1920, 0, 1600, 1000);
        const std::uint32_t id = desk.addScreen(second);
        desk.addDesktop(id, sim::DesktopSetup{2, QStringLiteral("DESK-TWO-1"), 0, false});
        platform.clock().runPending();
        seed({{QStringLiteral("com.example.editor"), QStringLiteral("com.example.browser")}});
        launchState();
    }

    const Screen& screenA() const { return state->screens().at(0); }
    const Screen& screenB() const { return state->screens().at(1); }
    ScreenLayout layoutOf(const Screen& s) const {
        return *state->activeWorkspace().layout(s.layoutKey());
    }
    ScreenLayout current() const { return layoutOf(screenA()); }
    QUuid slotID(int i) const { return current().slots.at(i).id; }
};

}  // namespace ordivo::test
