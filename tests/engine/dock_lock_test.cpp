/*
 * Checks the lock that keeps the Dock on one monitor by holding the pointer off the bottom edges
 * of the others. The pure functions come first: one turns monitors, the chosen key and the Dock's
 * side into blocked edges, the other moves a point away from them. The simulated desktop then
 * shows how a refresh applies those edges, through an event tap or, failing that, pointer
 * barriers. Since a refresh reads the stored choice, the Dock's side and the permission, each has
 * to be set before it. The last tests reach the lock through AppState, at launch, from its
 * permission timer and on a settings change.
 */
#include "engine/dock_lock.h"

#include <gtest/gtest.h>

#include "app/app_state_fixture.h"
#include "app/defaults_keys.h"
#include "app/screens.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

using namespace ordivo;

namespace {

using Edge = DockLock::Edge;
using Monitor = DockLock::Monitor;

// Both texts are compared with the log: the first appears when the lock takes hold, the second
// when neither a tap nor barriers can be set.
const QString kFixed = QStringLiteral("dock: fijo en un monitor");
const QString kFailed = QStringLiteral("dock: no se pudo escuchar el mouse");

}  // namespace

TEST(DockLockEdges, FollowTheChosenMonitorAndTheDocksSide) {
    const Monitor left{QStringLiteral("L"), Rect(0, 0, 1440, 900)};
    // It starts 180 points higher but is taller, so its bottom is -180 + 1080 = 900, level with
    // L's.
    const Monitor right{QStringLiteral("R"), Rect(1440, -180, 1920, 1080)};
    const Monitor top{QStringLiteral("T"), Rect(0, 0, 1920, 1080)};
    const Monitor below{QStringLiteral("B"), Rect(0, 1080, 1920, 1080)};
    const Monitor side{QStringLiteral("S"), Rect(1920, 0, 1280, 1024)};
    // Its top edge is within a point of T's bottom edge, and it overlaps T.
    const Monitor nearlyBelow{QStringLiteral("N"), Rect(1000, 1080.5, 1920, 1080)};
    // It only touches T's bottom-right corner.
    const Monitor cornerBelow{QStringLiteral("C"), Rect(1920, 1080, 1920, 1080)};
    const char* bottom = "bottom";
    const struct {
        const char* name;
        QList<Monitor> monitors;
        const char* dockScreen;
        const char* orientation;
        // No value means that no lock applies, while an empty list means a lock with nothing to
        // block, as with a single monitor. An edge is its first x, its last x (one less than the
        // monitor's right side) and its y. A bottom edge with another monitor directly under it is
        // left out, since the pointer must be able to cross there.
        std::optional<QList<Edge>> expected;
    } cases[] = {
        {"side by side", {left, right}, "L", bottom, QList<Edge>{{1440, 3359, 900}}},
        {"the other one", {left, right}, "R", bottom, QList<Edge>{{0, 1439, 900}}},
        {"Dock on the left", {left, right}, "L", "left", std::nullopt},
        {"Dock on the right", {left, right}, "L", "right", std::nullopt},
        {"no monitor chosen", {left, right}, "", bottom, std::nullopt},
        {"chosen monitor not connected", {left, right}, "X", bottom, std::nullopt},
        {"one monitor", {left}, "L", bottom, QList<Edge>{}},
        {"stacked, Dock above", {top, below}, "T", bottom, QList<Edge>{{0, 1919, 2160}}},
        {"stacked, Dock beside", {top, below, side}, "S", bottom, QList<Edge>{{0, 1919, 2160}}},
        {"less than a point apart",
         {top, nearlyBelow, side},
         "S",
         bottom,
         QList<Edge>{{1000, 2919, 2160.5}}},
        {"corners touching",
         {top, cornerBelow, side},
         "S",
         bottom,
         QList<Edge>{{0, 1919, 1080}, {1920, 3839, 2160}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockLock::blockedEdges(c.monitors, QString::fromLatin1(c.dockScreen),
                                         QString::fromLatin1(c.orientation)),
                  c.expected);
    }
}

// The band runs from edge - 2 up to, but not including, edge + 1, with both x ends included. For
// the edge at 1080 that is 1078 to just under 1081, and a point inside it goes to y 1077 with its
// x kept. Outside the band there is no value, so the caller can leave the event alone.
TEST(DockLockClamp, HoldsThePointerThreePointsAboveABlockedEdge) {
    const QList<Edge> blocked{{0, 1919, 1080}, {1920, 3839, 1200}};
    const struct {
        const char* name;
        Point at;
        std::optional<Point> expected;
    } cases[] = {
        {"edge - 2", {500, 1078}, Point{500, 1077}},
        {"on the edge", {500, 1080}, Point{500, 1077}},
        {"just under edge + 1", {500, 1080.9}, Point{500, 1077}},
        {"edge - 2.5", {500, 1077.5}, std::nullopt},
        {"edge + 1", {500, 1081}, std::nullopt},
        {"left end", {0, 1079}, Point{0, 1077}},
        {"right edge - 1", {1919, 1079}, Point{1919, 1077}},
        {"right edge - 0.5", {1919.5, 1079}, std::nullopt},
        {"second monitor", {2000, 1199}, Point{2000, 1197}},
        {"second monitor, first edge's height", {2000, 1079}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockLock::clamp(c.at, blocked), c.expected);
    }
    // Only the first edge whose band holds the pointer counts.
    const QList<Edge> overlapping{{0, 100, 1080}, {0, 100, 1081}};
    // 1079.5 lies in both bands, 1078 to 1081 and 1079 to 1082; the first edge gives 1077, where
    // the second would give 1078.
    EXPECT_EQ(DockLock::clamp({50, 1079.5}, overlapping), (Point{50, 1077}));
}

namespace {

// Two monitors side by side, 1920 × 1080 each; the left one keeps the Dock
// once "dockScreen" names it.
class DockLockTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    // Declared after the platform, so it is destroyed first, while the desktop it acts on still
    // exists.
    DockLock lock;

    DockLockTest() {
        for (const char* uuid : {"LEFT", "RIGHT"}) {
            sim::ScreenSetup s;
            s.uuid = QString::fromLatin1(uuid);
            // The count of screens so far sets the position: x 0 for LEFT, 1920 for RIGHT.
            s.frame = Rect(desk.screens().size() * 1920.0, 0, 1920, 1080);
            desk.addScreen(s);
        }
        platform.clock().runPending();
    }

    void chooseDockScreen(const QString& key) {
        platform.defaults().set(Keys::dockScreen, key);
        // The refresh is handed the monitors but not the key, so the key has to be stored before
        // this call.
        lock.refresh(Screens::current());
    }

    // The pointer moves to a global point; where it ends up, in global coordinates.
    Point moveTo(Point global) {
        // The desktop takes and reports the pointer in its own screen coordinates, while blocked
        // edges are global, hence a conversion each way.
        desk.injectMouse(EventType::MouseMoved, desk.fromGlobal(global));
        return desk.toGlobal(desk.mouseLocation());
    }
};

}  // namespace

TEST_F(DockLockTest, TapHoldsThePointerAboveTheOtherMonitorsBottom) {
    chooseDockScreen(QStringLiteral("LEFT"));
    ASSERT_TRUE(lock.installed());
    EXPECT_EQ(test::logCount(kFixed), 1);
    EXPECT_EQ(lock.blocked(), (QList<Edge>{{1920, 3839, 1080}}));

    EXPECT_EQ(moveTo({2500, 1079}), (Point{2500, 1077}));
    EXPECT_EQ(desk.warps, (QList<Point>{{2500, 1077}}));
    // The Dock's own monitor and the middle of the other one pass untouched.
    EXPECT_EQ(moveTo({500, 1079}), (Point{500, 1079}));
    EXPECT_EQ(moveTo({2500, 600}), (Point{2500, 600}));

    // Switched off by the system, the tap switches itself back on.
    desk.disableTap(lock.tap(), true);
    // 1078 is the first height inside the band, so a tap that was still off would leave the
    // pointer there.
    EXPECT_EQ(moveTo({3000, 1078}), (Point{3000, 1077}));

    // Any monitor again: the tap stays, but passes everything.
    chooseDockScreen(QString());
    EXPECT_TRUE(lock.installed());
    EXPECT_EQ(moveTo({3000, 1078}), (Point{3000, 1078}));
    chooseDockScreen(QStringLiteral("RIGHT"));
    // Moving the lock to another monitor reuses the installed tap and changes only the blocked
    // edges, so nothing is logged again.
    EXPECT_EQ(test::logCount(kFixed), 1);
    EXPECT_EQ(moveTo({100, 1079}), (Point{100, 1077}));
}

TEST_F(DockLockTest, NothingIsInstalledWhileNoLockApplies) {
    // The side is read from the Dock's own preferences during the refresh, so it has to be in
    // place before a monitor is chosen.
    desk.preferences[QStringLiteral("com.apple.dock")][QStringLiteral("orientation")] =
        QStringLiteral("left");
    chooseDockScreen(QStringLiteral("LEFT"));
    EXPECT_FALSE(lock.installed());
    EXPECT_TRUE(lock.blocked().isEmpty());
    EXPECT_EQ(moveTo({2500, 1079}), (Point{2500, 1079}));

    desk.preferences.clear();
    // With no side stored the Dock counts as being at the bottom, so the unknown monitor is now
    // the only reason for having no lock.
    chooseDockScreen(QStringLiteral("ELSEWHERE"));
    EXPECT_FALSE(lock.installed());
    EXPECT_EQ(test::logCount(kFixed), 0);
}

TEST_F(DockLockTest, WaitsForTheAccessibilityPermission) {
    desk.setTrusted(false);
    chooseDockScreen(QStringLiteral("LEFT"));
    // The edges are worked out even without the permission; only the installation waits for it.
    EXPECT_EQ(lock.blocked(), (QList<Edge>{{1920, 3839, 1080}}));
    EXPECT_FALSE(lock.installed());
    // The prefix covers both messages: waiting for the permission is not reported as a failure.
    EXPECT_EQ(test::logCount(QStringLiteral("dock:")), 0);

    desk.setTrusted(true);
    lock.refresh(Screens::current());
    EXPECT_TRUE(lock.installed());
    EXPECT_EQ(moveTo({2500, 1079}), (Point{2500, 1077}));
}

TEST_F(DockLockTest, WithoutATapThatMovesEventsBarriersHoldThePointer) {
    desk.setEventTapsAvailable(false);
    chooseDockScreen(QStringLiteral("LEFT"));
    EXPECT_TRUE(lock.installed());
    EXPECT_EQ(test::logCount(kFixed), 1);
    // A barrier is a y followed by the x range of the edge; it stands at 1080 - 2 = 1078, where
    // the clamp's band begins.
    EXPECT_EQ(desk.pointerBarriers, (QList<PointerBarrier>{{1078, 1920, 3839}}));

    // Set again on every refresh; nothing left when no lock applies.
    chooseDockScreen(QStringLiteral("RIGHT"));
    EXPECT_EQ(desk.pointerBarriers, (QList<PointerBarrier>{{1078, 0, 1919}}));
    chooseDockScreen(QString());
    // Unlike the tap, which stays and lets everything pass, barriers have to be removed, because
    // they would go on holding the pointer.
    EXPECT_TRUE(desk.pointerBarriers.isEmpty());
    EXPECT_EQ(test::logCount(kFixed), 1);
}

TEST_F(DockLockTest, NeitherTapNorBarriersLogsAndTriesAgainNextTime) {
    desk.setEventTapsAvailable(false);
    desk.pointerBarriersAvailable = false;
    chooseDockScreen(QStringLiteral("LEFT"));
    // A failed attempt leaves the lock uninstalled, which is what lets the next refresh try again.
    EXPECT_FALSE(lock.installed());
    EXPECT_EQ(test::logLines(), QStringList{kFailed});

    desk.setEventTapsAvailable(true);
    lock.refresh(Screens::current());
    EXPECT_TRUE(lock.installed());
    EXPECT_EQ(test::logLines(), (QStringList{kFailed, kFixed}));
}

namespace {
using AppStateDockTest = test::AppStateTest;
}

TEST_F(AppStateDockTest, StartUpAndThePermissionTimerApplyTheLock) {
    // The choice is stored before launch, so only the missing permission can keep the lock from
    // being applied at start.
    platform.defaults().set(Keys::dockScreen, QStringLiteral("SCREEN-A"));
    desk.setTrusted(false);
    launchState();
    EXPECT_EQ(test::logCount(kFixed), 0);
    desk.setTrusted(true);
    // The test never calls refresh itself: one second of virtual time is enough for the permission
    // timer to notice the change and apply the lock.
    advance(1.0);
    // One monitor, holding the Dock: nothing blocked, but the lock is in place.
    EXPECT_EQ(test::logCount(kFixed), 1);
    EXPECT_TRUE(state->dockLock().installed());
    EXPECT_TRUE(state->dockLock().blocked().isEmpty());
}

TEST_F(AppStateDockTest, ChoosingTheMonitorInTheSettingsRepinsTheDock) {
    sim::ScreenSetup second;
    second.uuid = QStringLiteral("SCREEN-B");
    second.frame = Rect(1920, 0, 1920, 1080);
    desk.addScreen(second);
    platform.clock().runPending();
    launchState();
    // Two monitors are connected, but none has been chosen yet.
    EXPECT_FALSE(state->dockLock().installed());

    platform.defaults().set(Keys::dockScreen, QStringLiteral("SCREEN-B"));
    // Storing the key is all the test does; the work it queues has to run before the lock follows
    // the new choice.
    platform.clock().runPending();
    // The Dock now belongs to SCREEN-B, so the blocked edge is the bottom of the first monitor, x
    // 0 to 1919.
    EXPECT_EQ(state->dockLock().blocked(), (QList<DockLock::Edge>{{0, 1919, 1080}}));
    EXPECT_EQ(test::logCount(kFixed), 1);
}
