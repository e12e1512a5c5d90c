// The demo snapshot mode: which scene the environment stages, when the
// pictures are written, and what a picture of a framed window looks like.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "app/app_state_fixture.h"
#include "app/model/workspace_store.h"
#include "companions/companion_controller.h"
#include "companions/companion_panel.h"
#include "menu/dev_snapshot.h"
#include "menu/onboarding.h"
#include "menu/onboarding_guide.h"

using namespace ordivo;

namespace {

// Runs the application state with the snapshot variables set. The environment is read at launch,
// so a test sets its variables first, then calls `launchSnapshot()` and moves the simulated clock
// to the moment the pictures are due.
class DevSnapshotTest : public test::AppStateTest {
  protected:
    QTemporaryDir folder;
    // The environment belongs to the whole process, so these are cleared both before and after
    // each test; a value left behind would stage a scene in the next one.
    const QList<const char*> variables = {"ORDIVO_SNAPSHOT", "ORDIVO_MODE", "ORDIVO_SNAPSHOT_DELAY",
                                          "ORDIVO_ONBOARDING_STEP"};

    void SetUp() override {
        for (const char* v : variables) qunsetenv(v);
        qputenv("ORDIVO_SNAPSHOT", folder.path().toUtf8());
    }
    void TearDown() override {
        for (const char* v : variables) qunsetenv(v);
        AppStateTest::TearDown();
    }
    void launchSnapshot() { launchState(StartupOptions::fromProcess()); }
    // Sorted by name, so the expected lists have to be in alphabetical order too.
    QStringList pictures() const {
        return QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }
};

TEST_F(DevSnapshotTest, ModesStageTheirSceneAndOthersStageNothing) {
    // A `storedStep` of -1 means the stored step isn't checked. Mode names are case-sensitive, so
    // "Grid" stages nothing, and a step that is no number, such as "dos", is stored as 0.
    const struct {
        const char* mode;
        const char* step;
        AppState::Mode stateMode;
        QList<const char*> expected;
        int storedStep;
    } cases[] = {
        {"grid", nullptr, AppState::Mode::grid, {"Barra Monitor.png", "Grid Monitor.png"}, -1},
        {"windows",
         nullptr,
         AppState::Mode::windows,
         {"Barra Monitor.png", "Grid Monitor.png"},
         -1},
        {"Grid", nullptr, AppState::Mode::off, {}, -1},
        {"strip", nullptr, AppState::Mode::off, {"Cinta.png"}, -1},
        {"ask", nullptr, AppState::Mode::off, {"Burbuja.png"}, -1},
        {"companions", nullptr, AppState::Mode::off, {"Franjas.png"}, -1},
        {"onboarding", "2", AppState::Mode::off, {"Bienvenida a Ordivo.png"}, 2},
        {"onboarding", "dos", AppState::Mode::off, {"Bienvenida a Ordivo.png"}, 0},
        {"settings", nullptr, AppState::Mode::off, {"Ajustes.png"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Empties the folder between cases while keeping its path, so that a picture from the case
        // before can't pass for one of this case.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        qputenv("ORDIVO_MODE", c.mode);
        if (c.step) qputenv("ORDIVO_ONBOARDING_STEP", c.step);
        // Removes the step stored by an earlier case, so the value checked below was written by
        // this launch.
        platform.defaults().remove(QStringLiteral("onboardingStep"));
        launchSnapshot();
        // Two seconds is the delay used when the variable is unset, so the pictures exist right
        // after this.
        advance(2.0);
        EXPECT_EQ(state->mode(), c.stateMode);
        QStringList expected;
        for (const char* name : c.expected) expected.append(QString::fromUtf8(name));
        EXPECT_EQ(pictures(), expected);
        if (c.storedStep >= 0) {
            EXPECT_EQ(platform.defaults().get(Keys::onboardingStep), double(c.storedStep));
        }
        // The guide is kept for the run; the next case starts without it.
        if (QWidget* guide = Onboarding::window()) guide->hide();
        // Ends this case's application state, so that its windows and timers don't run on into the
        // next launch.
        state.reset();
    }
}

// One window of three companion panels side by side; the user's workspaces
// stay as they were and no companion panel of theirs opens.
TEST_F(DevSnapshotTest, TheCompanionsSceneShowsThreePanelsAndLeavesTheWorkspacesAlone) {
    qputenv("ORDIVO_MODE", "companions");
    launchSnapshot();
    // Taken after the launch but before the clock moves. The scene is staged at 0.5 s, so whatever
    // staging changed would show in the comparisons at the end.
    const WorkspaceLibrary before = state->library();
    // A file that can't be opened reads as empty, so the comparison also holds when there was no
    // file before and none is created.
    auto stored = [] {
        QFile f(WorkspaceStore::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray file = stored();
    advance(2.0);
    EXPECT_EQ(pictures(), QStringList{QStringLiteral("Franjas.png")});
    QWidget* window = nullptr;
    // The scene's window isn't reachable through the state, so it is found by its title among the
    // visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Franjas")) window = w;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(1020, 640));
    const QList<CompanionPanel*> panels = window->findChildren<CompanionPanel*>();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->kind(), Companion::notes);
    EXPECT_EQ(panels[1]->kind(), Companion::tasks);
    EXPECT_EQ(panels[2]->kind(), Companion::drying);
    // The first and last panel share one parent slot, so the three belong together instead of each
    // having a place of its own.
    EXPECT_EQ(panels[0]->parentSlot(), panels[2]->parentSlot());
    // Side by side, 14 apart, inside a margin of 20.
    EXPECT_EQ(panels[0]->geometry().left(), 20);
    // `QRect::right()` is the last pixel inside, left + width - 1, hence the extra 1 when
    // measuring a gap.
    EXPECT_EQ(panels[1]->geometry().left() - panels[0]->geometry().right() - 1, 14);
    // The same rule at the far edge: 1020 - 20 - 1 = 999 is the last pixel before the margin.
    EXPECT_EQ(panels[2]->geometry().right(), 1020 - 20 - 1);

    EXPECT_EQ(state->library().active().screens, before.active().screens);
    EXPECT_TRUE(state->companions().panelSlots().isEmpty());
    EXPECT_EQ(stored(), file);
}

TEST_F(DevSnapshotTest, PicturesWaitForTheDelayCountedFromStartUp) {
    // `before` and `at` are seconds since the launch, just ahead of the pictures and at their
    // time. A delay that is no number, "pronto", falls back to 2 s.
    const struct {
        const char* delay;
        double before, at;
        bool staged;
    } cases[] = {
        {"4.5", 4.4, 4.5, true},
        {"pronto", 1.9, 2.0, true},
        // Written before the scene is staged at 0.5 s.
        {"0.2", 0.1, 0.2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        qputenv("ORDIVO_MODE", "strip");
        qputenv("ORDIVO_SNAPSHOT_DELAY", c.delay);
        launchSnapshot();
        advance(c.before);
        EXPECT_EQ(pictures(), QStringList());
        // Advances only by the remainder, since the clock already stands at `before`: 4.4 + 0.1
        // reaches 4.5.
        advance(c.at - c.before);
        EXPECT_EQ(pictures(), c.staged ? QStringList{QStringLiteral("Cinta.png")} : QStringList());
        state.reset();
    }
}

TEST_F(DevSnapshotTest, WithoutTheFolderVariableNothingIsScheduled) {
    qunsetenv("ORDIVO_SNAPSHOT");
    qputenv("ORDIVO_MODE", "strip");
    launchSnapshot();
    // Well past both the staging at 0.5 s and the usual 2 s for the pictures. The loop looks at
    // hidden windows as well, so a scene built but not shown would be noticed.
    advance(5.0);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_NE(w->windowTitle(), QStringLiteral("Cinta"));
    }
}

TEST_F(DevSnapshotTest, TheLaterWindowOfTwoWithOneTitleWinsAndFramedOnesGetATitleBar) {
    // No mode is set, so no scene is staged and the test's own two windows are the ones to find.
    launchSnapshot();
    QWidget first;
    QWidget second;
    const QColor colours[] = {QColor(200, 30, 30), QColor(30, 30, 200)};
    QWidget* windows[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        // The title gives the file its name, so both windows lead to Doble.png and the colour
        // tells which one was kept.
        windows[i]->setWindowTitle(QStringLiteral("Doble"));
        windows[i]->setFixedSize(200, 100);
        QPalette palette;
        palette.setColor(QPalette::Window, colours[i]);
        windows[i]->setPalette(palette);
        windows[i]->setAutoFillBackground(true);
        windows[i]->show();
    }
    advance(2.0);
    const QImage saved(folder.filePath(QStringLiteral("Doble.png")));
    // The content is 100 high and the drawn title bar adds 30 above it, so a point at height 80
    // lies 50 into the content and one at 15 in the middle of the bar.
    ASSERT_EQ(saved.size(), QSize(200, 130));
    EXPECT_EQ(saved.pixelColor(100, 80), colours[1]);
    // The title bar takes the content's colour.
    EXPECT_EQ(saved.pixelColor(20, 15), colours[1]);

    // A frameless window gets no bar, so its picture keeps the widget's own size. The panel is
    // never shown: a picture can be taken of a hidden widget.
    QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint);
    panel.setFixedSize(120, 40);
    EXPECT_EQ(DevSnapshot::picture(panel).size(), QSize(120, 40));
}

}  // namespace
