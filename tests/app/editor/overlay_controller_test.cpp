/*
 * Drives the overlay controller on two simulated monitors and checks which floating panels exist
 * for each screen, how they are set up and where a toolbar stands. The fixture adds the second
 * monitor before the state is launched; the tests then change the mode, the drag preview or the
 * screens and read the controller's two panel maps, keyed by screen. Panels are compared by
 * address, because a mode change must alter the panels in place and not rebuild them. The
 * placement test needs no fixture, since the frame follows from its arguments alone.
 */
#include "app/editor/overlay_controller.h"

#include "app/app_state_fixture.h"
#include "app/panels/floating_panel.h"

namespace ordivo::test {
namespace {

using Mode = AppState::Mode;

// Two monitors side by side.
class OverlayTest : public AppStateTest {
  protected:
    // Id that the desktop gives the added monitor; the detach test needs it to remove that same
    // screen.
    std::uint32_t second = 0;
    void SetUp() override {
        sim::ScreenSetup side;
        side.name = QStringLiteral("Lateral");
        side.uuid = QStringLiteral("SCREEN-B");
        side.frame = Rect(1920, 0, 1440, 900);
        second = desk.addScreen(side);
        desk.addDesktop(second, sim::DesktopSetup{2, QStringLiteral("DESK-TWO-1"), 0, false});
        // Work queued by the new monitor and its desktop runs first, so launchState starts with
        // both already in place.
        platform.clock().runPending();
        launchState();
    }
    const OverlayController& overlay() { return state->overlays(); }
    // Keys come out in the map's own iteration order, which the tests compare with A before B.
    static QStringList keys(const OverlayController::Panels& panels) {
        QStringList out;
        for (const auto& [key, panel] : panels) out.append(key);
        return out;
    }
};

TEST_F(OverlayTest, PanelsFollowTheModeAndTheDragPreview) {
    const QStringList both = {QStringLiteral("SCREEN-A"), QStringLiteral("SCREEN-B")};
    state->setMode(Mode::windows);
    ASSERT_EQ(keys(overlay().grids()), both);
    ASSERT_EQ(keys(overlay().toolbars()), both);
    // Borrowed pointers, kept to prove that later mode changes reuse the same panels. They must
    // not be read once the mode is off, because the maps are empty then.
    const FloatingPanel* grid = overlay().grids().at(both[0]).get();
    EXPECT_EQ(grid->windowTitle(), QStringLiteral("Grid Monitor"));
    EXPECT_EQ(grid->level(), 3);
    EXPECT_EQ(grid->collectionBehavior(), 337u);
    EXPECT_EQ(grid->frame(), state->screens().at(0).visibleFrame());
    const FloatingPanel* toolbar = overlay().toolbars().at(both[1]).get();
    EXPECT_EQ(toolbar->windowTitle(), QStringLiteral("Barra Lateral"));
    EXPECT_EQ(toolbar->level(), 4);
    EXPECT_EQ(toolbar->collectionBehavior(), 337u);
    for (const auto& [key, panel] : overlay().grids()) {
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->ignoresMouseEvents()) << key.toStdString();
    }

    // Windows to grid and back flips click-through on the same panels.
    state->setMode(Mode::grid);
    EXPECT_EQ(overlay().grids().at(both[0]).get(), grid);
    EXPECT_EQ(overlay().toolbars().at(both[1]).get(), toolbar);
    EXPECT_FALSE(grid->ignoresMouseEvents());
    state->setMode(Mode::windows);
    EXPECT_EQ(overlay().grids().at(both[0]).get(), grid);
    EXPECT_TRUE(grid->ignoresMouseEvents());

    state->setMode(Mode::off);
    EXPECT_TRUE(overlay().grids().empty());
    EXPECT_TRUE(overlay().toolbars().empty());

    // A window drag with the editor off: slots shown, click-through, no toolbar.
    state->setDragPreview(true);
    ASSERT_EQ(keys(overlay().grids()), both);
    EXPECT_TRUE(overlay().grids().at(both[1])->ignoresMouseEvents());
    EXPECT_TRUE(overlay().toolbars().empty());
    state->setDragPreview(false);
    EXPECT_TRUE(overlay().grids().empty());
}

TEST_F(OverlayTest, ADetachedScreenLosesItsPanels) {
    state->setMode(Mode::grid);
    const FloatingPanel* kept = overlay().grids().at(QStringLiteral("SCREEN-A")).get();
    desk.removeScreen(second);
    state->refreshScreens();
    // The state's screen list is refreshed first, then the overlays are brought in line with it.
    state->overlays().update();
    EXPECT_EQ(keys(overlay().grids()), QStringList{QStringLiteral("SCREEN-A")});
    EXPECT_EQ(keys(overlay().toolbars()), QStringList{QStringLiteral("SCREEN-A")});
    EXPECT_EQ(overlay().grids().at(QStringLiteral("SCREEN-A")).get(), kept);
}

TEST(ToolbarPlacementTest, CentredAboveTheBottomAndNeverWiderThanTheScreen) {
    const struct {
        Rect visible;
        QSizeF size;
        Rect frame;
    } cases[] = {
        {Rect(0, 0, 1440, 875), {512.3, 52.2}, Rect(463.5, 20, 513, 53)},
        {Rect(0, 0, 800, 600), {900, 52}, Rect(12, 20, 776, 52)},
        // The Dock at the bottom: the visible frame starts at y = 70.
        {Rect(1440, 70, 1920, 985), {600, 52}, Rect(2100, 90, 600, 52)},
    };
    // First row: the size rounds up to 513 by 53, x is (1440 - 513) / 2 = 463.5 and y is 20 above
    // the bottom. Second row: 900 does not fit, so the width becomes 800 - 2 * 12 = 776.
    for (const auto& c : cases) {
        EXPECT_EQ(OverlayController::toolbarFrame(c.visible, c.size), c.frame);
    }
    // Room for the shadow hangs outside: the toolbar itself stands where the
    // rule puts it, and the clamp applies to the toolbar without that room.
    const QMargins shadow(20, 2, 20, 38);
    // Without the margins the toolbar is 512.3 by 52.2, rounded up to 513 by 53, and stands at
    // (463.5, 90). Adding the room back moves the origin by 20 to the left and 38 down, to (443.5,
    // 52).
    EXPECT_EQ(OverlayController::toolbarFrame(Rect(0, 70, 1440, 805), {552.3, 92.2}, shadow),
              Rect(443.5, 52, 553, 93));
    // Here the toolbar is 940 - 40 = 900 wide and is clamped to 776; with its room the panel is
    // 816 wide and may start outside the screen, at 12 - 20 = -8.
    EXPECT_EQ(OverlayController::toolbarFrame(Rect(0, 0, 800, 600), {940, 92}, shadow),
              Rect(-8, -18, 816, 92));
}

}  // namespace
}  // namespace ordivo::test
