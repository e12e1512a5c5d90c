/*
 * Checks when the window drawer opens, how it slides in and what closes it again, with injected
 * mouse events and a simulated clock. The geometry tests call the static functions of DrawerEdge
 * directly. The others share a fixture that sets up a screen and two windows, builds an AppState
 * on top, starts the drawer controller reached through it, and parks the pointer away from the
 * edges. An injected event takes effect once pending work has run, dwell times pass through
 * advance(), and the slide is a Qt animation whose time the tests set by hand.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/panels/floating_panel.h"
#include "finding/drawer_controller.h"
#include "finding/drawer_edge.h"
#include "finding/window_catalog.h"
#include "finding/window_drawer_view.h"
#include "finding/window_grid.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using Side = DrawerEdge::Side;

namespace {

// An edge is outer when no other monitor continues past it at the pointer's own height. At y 450
// the line x = 1440 lies between both monitors and gives no side, while at y 950 the left monitor
// has ended at 900, so the same line counts as a left edge. The band is less than one point deep:
// x = 0 is on the edge and x = 1 is not.
TEST(DrawerEdgeTest, OnlyOuterEdgesOpenTheDrawer) {
    // Two monitors side by side, the right one taller.
    const QList<Rect> frames = {Rect(0, 0, 1440, 900), Rect(1440, 0, 1920, 1080)};
    const struct {
        const char* where;
        Point p;
        std::optional<Side> side;
    } cases[] = {
        {"far left of the left monitor", {0, 450}, Side::left},
        {"far right of the right monitor", {3359.5, 500}, Side::right},
        {"the shared edge, left monitor's side", {1439.5, 450}, std::nullopt},
        {"the shared edge, right monitor's side", {1440, 450}, std::nullopt},
        {"the right monitor's left edge above the left one", {1440, 950}, Side::left},
        {"the middle of a monitor", {700, 450}, std::nullopt},
        {"one point in from the edge", {1, 450}, std::nullopt},
        {"off every monitor", {-5, 450}, std::nullopt},
    };
    // Each row names its case in the failure message, since the loop reports the same source line
    // for all of them.
    for (const auto& c : cases) {
        EXPECT_EQ(DrawerEdge::side(c.p, frames), c.side) << c.where;
    }
}

// With an 8 point gap all round, a visible frame of 1440 × 875 leaves a height of 875 - 16 = 859,
// and the right drawer rests at x = 1440 - 470 - 8 = 962. The slide starts 24 points nearer the
// edge it belongs to: 962 + 24 = 986 on the right, 8 - 24 = -16 on the left.
TEST(DrawerEdgeTest, TheDrawerRestsEightPointsInAndSlidesFromFurtherOut) {
    EXPECT_EQ(DrawerEdge::width(Rect(0, 0, 1440, 875)), 470);
    // On a narrow screen the width gives way so that both gaps still fit: 400 - 2 × 8 = 384.
    EXPECT_EQ(DrawerEdge::width(Rect(0, 0, 400, 875)), 384);
    const Rect visible(0, 0, 1440, 875);
    EXPECT_EQ(DrawerEdge::finalFrame(visible, Side::right), Rect(962, 8, 470, 859));
    EXPECT_EQ(DrawerEdge::startFrame(visible, Side::right), Rect(986, 8, 470, 859));
    EXPECT_EQ(DrawerEdge::finalFrame(visible, Side::left), Rect(8, 8, 470, 859));
    EXPECT_EQ(DrawerEdge::startFrame(visible, Side::left), Rect(-16, 8, 470, 859));
}

// One 1440 × 900 monitor (visible frame 1440 × 875 from the bottom), two
// applications with a window each, and a started drawer.
class DrawerTest : public ::testing::Test {
  protected:
    // Declared first, so that it is destroyed last: desk is a reference into it, and the state
    // runs on top of it.
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    std::unique_ptr<AppState> state;
    std::int32_t editor = 0, browser = 0;

    // The order matters. Screen, desktop and windows exist before the AppState is built, the state
    // gets its screens before the drawer starts, and the pointer then rests in the middle of the
    // monitor, so that no test begins on an edge.
    void SetUp() override {
        sim::ScreenSetup screen;
        screen.uuid = QStringLiteral("SCREEN-A");
        screen.frame = Rect(0, 0, 1440, 900);
        screen.visibleFrame = Rect(0, 0, 1440, 875);
        const std::uint32_t display = desk.addScreen(screen);
        desk.addDesktop(display, sim::DesktopSetup{1, QStringLiteral("DESK-1"), 0, false});
        editor = launch(QStringLiteral("Editor"), QStringLiteral("main.c"));
        browser = launch(QStringLiteral("Browser"), QStringLiteral("Inicio"));
        runPending();
        state = std::make_unique<AppState>();
        state->setScreens(Screens::current());
        drawer().start();
        moveTo({700, 450});
    }
    void TearDown() override { state.reset(); }

    DrawerController& drawer() { return state->drawer(); }
    void runPending() { platform.clock().runPending(); }
    void advance(double seconds) { platform.clock().advance(seconds); }
    // Runs the pending work as well, so the controller has handled the move before the test lets
    // time pass or checks anything.
    void moveTo(Point p) {
        desk.injectMouse(EventType::MouseMoved, p);
        runPending();
    }
    // Rests the pointer on the point for the dwell.
    void restAt(Point p) {
        moveTo(p);
        advance(DrawerController::dwell);
    }
    bool isOpen() { return drawer().panel() != nullptr; }
    // Ends the slide.
    void settle() {
        // Setting a Qt animation to its full duration ends it at its final values, without waiting
        // in real time. It does nothing when there is no slide.
        if (QVariantAnimation* slide = drawer().slide()) slide->setCurrentTime(slide->duration());
    }
    // Starts an application with one window and returns its process id, which the tests later
    // compare with the frontmost one.
    std::int32_t launch(const QString& name, const QString& title) {
        sim::AppSetup app;
        app.bundleIdentifier = QStringLiteral("org.example.") + name;
        app.name = name;
        const std::int32_t pid = desk.launch(app);
        sim::WindowSetup window;
        window.title = title;
        window.frame = Rect(100, 100, 800, 600);
        desk.addWindow(pid, window);
        return pid;
    }
};

TEST_F(DrawerTest, RestingOnTheRightEdgeSlidesTheDrawerInThere) {
    moveTo({1439.5, 400});
    // The dwell is longer than 0.3 seconds and over by 0.35, so the two steps enclose it from both
    // sides.
    advance(0.3);
    EXPECT_FALSE(isOpen()) << "before the dwell is over";
    advance(0.05);
    ASSERT_TRUE(isOpen());
    FloatingPanel& panel = *drawer().panel();
    EXPECT_TRUE(drawer().closesOnLeave());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Cajón de ventanas"));
    EXPECT_EQ(panel.level(), 5);
    EXPECT_TRUE(panel.joinsAllDesktops());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.frame(), Rect(986, 8, 470, 859)) << "the slide starts 24 points out";
    EXPECT_EQ(panel.windowOpacity(), 0);
    // Halfway through, the frame must lie strictly between the start at 986 and the rest at 962.
    // This shows that the panel moves and does not jump.
    drawer().slide()->setCurrentTime(DrawerController::slideMs / 2);
    EXPECT_GT(panel.frame().x(), 962);
    EXPECT_LT(panel.frame().x(), 986);
    settle();
    EXPECT_EQ(panel.frame(), Rect(962, 8, 470, 859));
    EXPECT_EQ(panel.windowOpacity(), 1);
    // The count is read after pending work has run, as the list of windows reaches the view that
    // way.
    runPending();
    EXPECT_EQ(drawer().view()->countText(), QStringLiteral("2"));
}

// Each case can step in twice: before() prepares the desktop while the pointer is off the edge,
// and during() acts 0.2 seconds into the dwell. The 0.5 seconds after that take the total to 0.7,
// well past the dwell, so a drawer that was merely late would show up.
TEST_F(DrawerTest, NothingOpensWhereTheDwellIsCutShortOrNotWanted) {
    const struct {
        const char* what;
        std::function<void()> before;
        std::function<void()> during;
    } cases[] = {
        {"pointer leaves the edge in time", [] {},
         [&] {
             moveTo({1200, 400});
         }},
        {"a button is down", [] {},
         [&] {
             desk.injectMouse(EventType::LeftMouseDown, {1439.5, 400});
         }},
        {"the grid editor is open", [&] { state->setMode(AppState::Mode::windows); }, [] {}},
        {"edge setting off", [&] { platform.defaults().set(Keys::drawerEdge, false); }, [] {}},
        {"no accessibility",
         [&] {
             // Dropping the state makes the loop build a new one, whose drawer starts without the
             // permission. Nothing grants it again, so this case has to stay last in the table.
             desk.setTrusted(false);
             state = nullptr;
         },
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        if (!state) {
            state = std::make_unique<AppState>();
            state->setScreens(Screens::current());
            drawer().start();
        }
        moveTo({1439.5, 400});
        advance(0.2);
        c.during();
        runPending();
        advance(0.5);
        EXPECT_FALSE(isOpen());
        // Back to a plain desktop for the next case.
        desk.injectMouse(EventType::LeftMouseUp, {700, 450});
        moveTo({700, 450});
        state->setMode(AppState::Mode::off);
        // Removing the key brings back the default, so the case that turned the setting off does
        // not decide the ones after it.
        platform.defaults().remove(Keys::drawerEdge.key());
    }
    // The setting leaves the key alone.
    platform.defaults().set(Keys::drawerEdge, false);
    moveTo({1439.5, 400});
    // No time passes between the move and the toggle, so the dwell cannot be what opened the
    // drawer.
    drawer().toggle();
    EXPECT_TRUE(isOpen());
}

// The pointer spends 0.6 seconds on edges in all, but only 0.3 on the left one, so nothing is open
// yet. Another 0.05 completes the left edge's own dwell, and the drawer rests at x = 8, on that
// side.
TEST_F(DrawerTest, MovingToTheOtherEdgeStartsTheDwellAfresh) {
    moveTo({1439.5, 400});
    advance(0.3);
    moveTo({0, 400});
    advance(0.3);
    EXPECT_FALSE(isOpen());
    advance(0.05);
    ASSERT_TRUE(isOpen());
    settle();
    EXPECT_EQ(drawer().panel()->frame().x(), 8);
}

TEST_F(DrawerTest, AnEdgeOpenedDrawerClosesOnlyWhenThePointerStaysAway) {
    restAt({1439.5, 400});
    ASSERT_TRUE(isOpen());
    settle();
    // 30 points left of the drawer's left edge at 962: inside the margin.
    moveTo({932, 400});
    advance(1);
    EXPECT_TRUE(isOpen());
    // 50 points out, back in time.
    moveTo({912, 400});
    advance(0.2);
    moveTo({1000, 400});
    advance(0.5);
    EXPECT_TRUE(isOpen()) << "the pointer came back before the check";
    moveTo({912, 400});
    // Leaving takes the same dwell as opening: the pointer must stay outside the margin for its
    // whole length.
    advance(DrawerController::dwell);
    EXPECT_FALSE(isOpen());

    // The edge it opened from counts as left only once the pointer moves
    // off it while the drawer is closed.
    moveTo({1439.5, 400});
    // The pointer went from 912 straight back to the edge, so the closed drawer has not yet seen
    // it anywhere else. The stop at 1200 below is what lets the edge open it again.
    advance(1);
    EXPECT_FALSE(isOpen());
    moveTo({1200, 400});
    restAt({1439.5, 400});
    EXPECT_TRUE(isOpen());
}

// Typing turns a drawer that closes on leave into one that stays. The pointer then waits far
// outside the margin for 2 seconds, much longer than the dwell.
TEST_F(DrawerTest, TypingKeepsAnEdgeOpenedDrawerOpen) {
    restAt({1439.5, 400});
    ASSERT_TRUE(isOpen());
    QTest::keyClicks(drawer().view()->grid()->searchField(), QStringLiteral("in"));
    EXPECT_FALSE(drawer().closesOnLeave());
    moveTo({100, 400});
    advance(2);
    EXPECT_TRUE(isOpen());
}

// The middle of the monitor is x = 720: a pointer at 1000 gives the right side, resting at 962,
// and one at 300 gives the left side, resting at 8.
TEST_F(DrawerTest, TheKeyOpensOnThePointersHalfAndClosesAgain) {
    const struct {
        Point mouse;
        double restingX;
    } cases[] = {{{1000, 400}, 962}, {{300, 400}, 8}};
    for (const auto& c : cases) {
        moveTo(c.mouse);
        drawer().toggle();
        ASSERT_TRUE(isOpen());
        EXPECT_FALSE(drawer().closesOnLeave());
        EXPECT_EQ(drawer().restingFrame().x(), c.restingX);
        // This point lies outside both possible drawers, 242 points from the nearer side of each,
        // so one position serves both cases.
        moveTo({720, 5});
        // Cleared after the pointer has moved, so only pictures taken during the next 2 seconds
        // count.
        desk.windowCaptures.clear();
        advance(2);
        EXPECT_TRUE(isOpen()) << "a drawer from the key stays when the pointer leaves";
        EXPECT_FALSE(desk.windowCaptures.isEmpty()) << "no pictures while it is open";
        drawer().toggle();
        EXPECT_FALSE(isOpen());
        desk.windowCaptures.clear();
        advance(3);
        EXPECT_TRUE(desk.windowCaptures.isEmpty()) << "pictures after it closed";
    }
}

TEST_F(DrawerTest, ClicksElsewhereCloseItAndAChosenCardComesToTheFront) {
    moveTo({1000, 400});
    drawer().toggle();
    settle();
    // A click in the drawer is its own.
    desk.injectMouse(EventType::LeftMouseDown, {1100, 400});
    runPending();
    EXPECT_TRUE(isOpen());
    desk.injectMouse(EventType::LeftMouseUp, {1100, 400});
    desk.injectMouse(EventType::RightMouseDown, {300, 400});
    runPending();
    EXPECT_FALSE(isOpen());
    desk.injectMouse(EventType::RightMouseUp, {300, 400});

    drawer().toggle();
    runPending();
    const QList<WindowIndex::Item> windows = state->catalog().items();
    ASSERT_EQ(windows.size(), 2);
    QLineEdit* field = drawer().view()->grid()->searchField();
    // The first card starts out selected, so one Down moves to the second and Return picks
    // windows[1]. The expected process comes from the catalog's own order, so the test does not
    // assume which application is listed first.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(desk.frontmostPid(), windows[1].pid);
}

}  // namespace
