/*
 * Checks the row of workspace chips at two levels. The model test turns hand-built libraries into
 * chips without any widget. The other tests build a real row on an AppState, then click chips or
 * change the library through the state, and compare the row with the library afterwards. Chips are
 * looked up by workspace id, which is what ties a button to its workspace through renames,
 * removals and copies.
 */
#include "menu/workspace_chips.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app/app_state_fixture.h"

namespace ordivo::test {
namespace {

using Chip = WorkspaceChipsModel::Chip;

// Builds `count` workspaces named from "Espacio 1" on. A negative `active` gives a random id that
// matches none of them. `defaultIndex` has no such case and must be a valid index, so `count` is
// at least 1.
WorkspaceLibrary libraryOf(int count, int active, int defaultIndex) {
    WorkspaceLibrary library;
    for (int i = 0; i < count; ++i)
        library.items.append(Workspace::fresh(QStringLiteral("Espacio %1").arg(i + 1)));
    library.activeID = active < 0 ? QUuid::createUuid() : library.items[active].id;
    library.defaultID = library.items[defaultIndex].id;
    return library;
}

// Number, help text, the active capsule and the default's star for each
// chip, in library order.
TEST(WorkspaceChipsModelTest, EachChipShowsItsPlaceAndMarks) {
    const struct {
        const char* what;
        // The indices count from 0 while chips show numbers from 1: active 10 of 11 is the chip
        // numbered 11. With -1 the comparison below holds for no chip, so each one is expected to
        // be inactive.
        int count, active, defaultIndex;
    } cases[] = {
        {"one workspace, active and default", 1, 0, 0},
        {"default and active apart", 3, 2, 0},
        {"more than nine", 11, 10, 4},
        {"no chip for an unknown active id", 2, -1, 1},
    };
    for (const auto& c : cases) {
        const WorkspaceLibrary library = libraryOf(c.count, c.active, c.defaultIndex);
        const QList<Chip> chips = WorkspaceChipsModel::chips(library);
        // Stops the test on a mismatch, because the loop below indexes the chips up to this count.
        ASSERT_EQ(chips.size(), c.count) << c.what;
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(chips[i].id, library.items[i].id);
            EXPECT_EQ(chips[i].number, i + 1);
            EXPECT_EQ(chips[i].name, library.items[i].name);
            EXPECT_EQ(chips[i].help, QStringLiteral("Ctrl+Alt+") + QString::number(i + 1));
            EXPECT_EQ(chips[i].active, i == c.active);
            EXPECT_EQ(chips[i].isDefault, i == c.defaultIndex);
        }
    }
    // Index 9 is the tenth chip. The text is written out here, so the check does not depend on the
    // number formatting that the loop uses.
    EXPECT_EQ(WorkspaceChipsModel::chips(libraryOf(11, 0, 0))[9].help,
              QStringLiteral("Ctrl+Alt+10"));
}

TEST_F(AppStateTest, ChipClicksSwitchAndCopy) {
    // The checks below count on the first seeded workspace being both the active one and the
    // default.
    const WorkspaceLibrary seeded = seed({{QStringLiteral("a")}, {QStringLiteral("b")}});
    launchState();
    WorkspaceChips row(*state);
    row.resize(324, WorkspaceChips::chipHeight);
    ASSERT_EQ(row.chipsInOrder().size(), 2);
    EXPECT_EQ(row.plusChip()->toolTip(), QStringLiteral("Nuevo espacio desde el actual"));

    // The active chip: nothing changes.
    QSignalSpy changes(state.get(), &AppState::libraryChanged);
    // The spy is created before this click, so even a change that leaves the library equal would
    // be counted.
    QTest::mouseClick(row.chip(seeded.items[0].id), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);

    QTest::mouseClick(row.chip(seeded.items[1].id), Qt::LeftButton);
    // Read right after the click, with no waiting: the library and both chips must be up to date
    // when mouseClick returns.
    EXPECT_EQ(state->library().activeID, seeded.items[1].id);
    EXPECT_TRUE(row.chip(seeded.items[1].id)->chip().active);
    EXPECT_FALSE(row.chip(seeded.items[0].id)->chip().active);
    // The star stays with the default.
    EXPECT_TRUE(row.chip(seeded.items[0].id)->chip().isDefault);

    // "+" copies the active workspace, appends it and makes it active.
    QTest::mouseClick(row.plusChip(), Qt::LeftButton);
    const WorkspaceLibrary& library = state->library();
    ASSERT_EQ(library.items.size(), 3);
    // The workspaces so far are "a" and "b", so the copy's name is a new one and not taken from
    // its source.
    EXPECT_EQ(library.items[2].name, QStringLiteral("Espacio 3"));
    EXPECT_EQ(library.activeID, library.items[2].id);
    const QList<WorkspaceChipButton*> chips = row.chipsInOrder();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[2]->chip().id, library.items[2].id);
    EXPECT_TRUE(chips[2]->chip().active);
    EXPECT_EQ(chips[2]->activeness(), 1.0) << "a new chip shows its state at once";
}

// A chip belongs to its workspace: a rename keeps it (and its animation),
// a removal takes it away; a long name stays on one line.
TEST_F(AppStateTest, ChipsFollowTheLibraryByIdentity) {
    const WorkspaceLibrary seeded =
        seed({{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
    launchState();
    WorkspaceChips row(*state);
    // Kept to compare addresses after the rename: the same pointer shows that the button was
    // updated in place and not rebuilt, which would lose a running animation.
    WorkspaceChipButton* second = row.chip(seeded.items[1].id);
    const QString longName = QStringLiteral("Un espacio de trabajo con un nombre muy largo");
    state->renameWorkspace(seeded.items[1].id, longName);
    EXPECT_EQ(row.chip(seeded.items[1].id), second);
    EXPECT_EQ(second->chip().name, longName);
    EXPECT_EQ(second->sizeHint().height(), WorkspaceChips::chipHeight);
    // Wider than the name alone, so the text is not shortened and there is room for the rest of
    // the chip.
    EXPECT_GT(second->sizeHint().width(), QFontMetrics(second->font()).horizontalAdvance(longName));

    state->deleteWorkspace(seeded.items[2].id);
    EXPECT_EQ(row.chipsInOrder().size(), 2);
    // Looking up an id that has no chip gives null, so callers have to check before using the
    // result.
    EXPECT_EQ(row.chip(seeded.items[2].id), nullptr);

    // More chips than fit: the row scrolls, without scroll bars.
    for (int i = 0; i < 8; ++i) state->duplicateWorkspace();
    // Two workspaces were left and eight copies were added, so ten chips compete for 324 pixels.
    row.resize(324, WorkspaceChips::chipHeight);
    // A child of a hidden widget is never visible, so without this the two scroll bar checks below
    // would pass whatever the row did.
    row.show();
    // A maximum above 0 means that the content is wider than the visible part, so there is
    // something to scroll.
    EXPECT_GT(row.horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(row.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(row.verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace ordivo::test
