/*
 * Runs layout operations on a launched AppState and reads back the library, the saved defaults and
 * the log. The fixture seeds two workspaces before the launch, the first with an editor and a
 * browser side by side, the second with the editor alone, so a change to one can be told from a
 * change to both. Slots are looked up anew after an operation, because ids and indexes follow the
 * live layout.
 */
#include "app/defaults_keys.h"
#include "app_state_fixture.h"

namespace ordivo::test {
namespace {

class LayoutOpsTest : public AppStateTest {
  protected:
    WorkspaceLibrary seeded;
    void SetUp() override {
        seeded =
            seed({{QStringLiteral("com.example.editor"), QStringLiteral("com.example.browser")},
                  {QStringLiteral("com.example.editor")}});
        launchState();
    }
    // Returns a copy of the active layout, so one taken before an operation can be compared with
    // one taken after it. The monitor's layout must exist.
    ScreenLayout current() const { return *state->library().active().layout(layoutKey()); }
    QUuid slotID(int i) const { return current().slots.at(i).id; }
    const Screen& screen() const { return state->screens().constFirst(); }
};

// Closing by the parent's id or by the companion's own id removes the same companion.
TEST_F(LayoutOpsTest, CloseCompanionByEitherId) {
    for (bool byParent : {true, false}) {
        SCOPED_TRACE(byParent);
        const QUuid parent = slotID(0);
        // The second round starts from what the first left: two slots grow to three and shrink to
        // two again, with slot 0 back at its exact former rectangle.
        const Rect before = current().slots.at(0).rect;
        state->openCompanion(Companion::notes, parent);
        ASSERT_EQ(current().slots.size(), 3);
        const QUuid docked = current().companion(parent)->id;
        state->closeCompanion(byParent ? parent : docked);
        ASSERT_EQ(current().slots.size(), 2);
        EXPECT_EQ(current().slots.at(0).rect, before);
    }
}

TEST_F(LayoutOpsTest, TerminalCompanionsExpectTheirTerminal) {
    const QUuid parent = slotID(0);
    state->openCompanion(Companion::terminal, parent);
    EXPECT_EQ(state->windows().expectingTerminal, current().companion(parent)->id);

    state->fillSlot(Companion::terminal, slotID(2));
    EXPECT_EQ(state->windows().expectingTerminal, slotID(2));
    // Closing a filled slot empties it in place.
    state->closeCompanion(slotID(2));
    // Index 2 must still exist here, where closing a docked companion would have left two slots.
    const Slot emptied = current().slots.at(2);
    EXPECT_FALSE(emptied.companion.has_value());
    EXPECT_TRUE(emptied.apps.isEmpty());
}

TEST_F(LayoutOpsTest, ScreenModeAndTemplatesOnStrips) {
    state->setScreenMode(screen(), false);  // already a grid
    EXPECT_EQ(logCount(QStringLiteral(": modo")), 0);
    state->setScreenMode(screen(), true);
    EXPECT_EQ(logCount(QStringLiteral("Monitor: modo cinta")), 1);
    const ScreenLayout strip = current();
    // A template has no effect on a strip: the whole layout must compare equal.
    state->applyTemplate(GridTemplate::grid2x2, screen());
    EXPECT_EQ(current(), strip);
    state->setScreenMode(screen(), false);
    EXPECT_EQ(logCount(QStringLiteral("Monitor: modo grid")), 1);
    EXPECT_EQ(current().slots.size(), 2);
}

TEST_F(LayoutOpsTest, ExcludingRemovesFromEveryWorkspaceForGood) {
    const QString editor = QStringLiteral("com.example.editor");
    state->setExcluded(editor, true);
    for (const Workspace& w : state->library().items) {
        EXPECT_FALSE(w.apps({layoutKey()}).contains(editor)) << w.name.toStdString();
    }
    EXPECT_EQ(platform.defaults().get(Keys::excludedApps), QStringList{editor});
    state->setExcluded(editor, false);
    EXPECT_TRUE(state->excludedApps().isEmpty());
    // Taking the exclusion back does not put the application into its slots again.
    EXPECT_FALSE(state->library().active().apps({layoutKey()}).contains(editor));
}

TEST_F(LayoutOpsTest, PruneDropsLayoutsOfMonitorsNotAttached) {
    // The copy keeps its id, so saving it changes the second workspace. Its one layout then
    // belongs to no attached monitor, and pruning leaves none.
    Workspace other = seeded.items[1];
    other.screens[0].screenKey = QStringLiteral("GONE@DESK");
    state->save(other);
    state->pruneStaleLayouts(other.id);
    EXPECT_TRUE(state->library().items[1].screens.isEmpty());
    state->pruneStaleLayouts(state->library().activeID);
    EXPECT_EQ(current().slots.size(), 2);
}

}  // namespace
}  // namespace ordivo::test
