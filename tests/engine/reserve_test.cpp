// Reservations and write-back, reconciling, adopting and unparking.
#include "app/model/workspace_store.h"
#include "engine_fixture.h"
#include "support/app_ids.h"

using namespace ordivo;
using namespace ordivo::test;
using namespace Qt::StringLiterals;

namespace {

// Fixture with one screen split into halves: s1 waits for kAppA, s2 for kAppB and then kAppA. Both
// can take a window of A, so the tests depend on which slot claims first. In the stacks they
// compare, "bundle:title" is a live window and "bundle:-" a place still waiting for one.
class Reservations : public EngineTest {
  protected:
    QUuid s1, s2;
    int changes = 0;
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        // Fixed ids: the claim visits the first slot first.
        Slot a = slot(Rect(0, 0, 0.5, 1), {kAppA});
        a.id = QUuid(u"{00000000-0000-0000-0000-000000000001}"_s);
        Slot b = slot(Rect(0.5, 0, 0.5, 1), {kAppB, kAppA});
        b.id = QUuid(u"{00000000-0000-0000-0000-000000000002}"_s);
        s1 = a.id;
        s2 = b.id;
        setSlots(0, {a, b});
        engine().start();
        // Set after start(), so changes reported while the engine starts are not counted.
        engine().onChange = [this] { ++changes; };
    }
    // Loads the workspace again on each call, so it shows what has been written and not what the
    // engine holds in memory. An unknown id and a slot without apps both give an empty list.
    QStringList savedApps(const QUuid& id) {
        for (const ScreenLayout& l : WorkspaceStore::load().active().screens) {
            for (const Slot& s : l.slots) {
                if (s.id == id) return s.apps;
            }
        }
        return {};
    }
};

}  // namespace

TEST_F(Reservations, AQuitApplicationIsAwaitedTwentySecondsThenForgotten) {
    const std::int32_t pid = launch(kAppA);
    addWindow(pid, u"uno"_s);
    advance(1);
    ASSERT_EQ(stackOf(s1), QStringList{u"com.example.a:uno"_s});
    // Only changes caused by the quit should count below.
    changes = 0;
    desk.terminate(pid);
    advance(0.1);
    EXPECT_EQ(stackOf(s1), QStringList{u"com.example.a:-"_s});
    EXPECT_GT(changes, 0);
    // 0.1 + 19.8 = 19.9 s since the quit, so the place still waits; the next 0.2 s pass the
    // twenty-second limit.
    advance(19.8);
    EXPECT_EQ(stackOf(s1).size(), 1);
    advance(0.2);
    EXPECT_TRUE(stackOf(s1).isEmpty());
    // s2 was waiting for A as well and loses that place too, though A never had a window there;
    // its wait for B is untouched.
    EXPECT_EQ(stackOf(s2), QStringList{u"com.example.b:-"_s});
    EXPECT_EQ(logCount(u"cerraste com.example.a: sus casillas ya no la esperan"_s), 1);
    EXPECT_EQ(savedApps(s1), QStringList());
}

TEST_F(Reservations, ARelaunchWithinTwentySecondsKeepsThePlace) {
    desk.terminate(launch(kAppA));
    advance(10);
    const AXElement w = addWindow(launch(kAppA), u"otra"_s);
    // 10 + 15 = 25 s since the quit: a countdown that outlived the relaunch would have emptied the
    // slot by now.
    advance(15);
    EXPECT_EQ(engine().slotOf(win(w)), s1);
    EXPECT_EQ(logCount(u"cerraste"_s), 0);
}

TEST_F(Reservations, TheTerminalAndAPowerOffKeepTheirPlaces) {
    struct Case {
        const char* name;
        QString bundle;
        QString announcement;
    } cases[] = {
        {"terminal", kGhosttyBundleID, QString()},
        {"shutdown", kAppA, u"com.apple.shutdownInitiated"_s},
        {"restart", kAppA, u"com.apple.restartInitiated"_s},
    };
    for (const Case& c : cases) {
        setSlots(0, {slot(Rect(0, 0, 1, 1), {c.bundle})});
        // reconcile() keeps the stack of a slot it already knows, so each case starts from an
        // empty map. That also makes firstKey() below the id of the only slot.
        engine().stacks.clear();
        engine().reconcile();
        const QUuid id = engine().stacks.firstKey();
        if (!c.announcement.isEmpty()) {
            platform.notifications(NotificationCenterKind::Distributed).post(c.announcement);
        }
        desk.terminate(launch(c.bundle));
        // Well past the twenty seconds after which an ordinary quit is forgotten.
        advance(30);
        EXPECT_EQ(stackOf(id).size(), 1) << c.name;
        // The app's own exit must not drop the waiting places from the file either.
        platform.notifications(NotificationCenterKind::Application)
            .post(ApplicationNotification::willTerminate);
        advance(0);
        EXPECT_EQ(savedApps(id), QStringList{c.bundle}) << c.name;
    }
    EXPECT_EQ(logCount(u"com.apple.shutdownInitiated: las casillas siguen esperando sus apps"_s),
              1);
}

// The flag has to fall again when the session goes on; while it is set, apps that quit keep their
// places.
TEST_F(Reservations, ACancelledLogoutClearsThePowerOffFlag) {
    auto& centre = platform.notifications(NotificationCenterKind::Distributed);
    centre.post(u"com.apple.logoutInitiated"_s);
    advance(0);
    EXPECT_TRUE(engine().poweringOff);
    centre.post(u"com.apple.logoutCancelled"_s);
    advance(0);
    EXPECT_FALSE(engine().poweringOff);
    EXPECT_EQ(logCount(u"com.apple.logoutInitiated: las casillas siguen esperando sus apps"_s), 1);
    EXPECT_EQ(logCount(u"reinicio cancelado"_s), 1);
}

TEST_F(Reservations, ClosingOneOfTwoWindowsDropsItsPlaceTheLastKeepsOne) {
    // Two empty titles for two apps: the counts match, so the slot gets two places for the same
    // application. Without a title for each app the duplicate would collapse into one.
    setSlots(0, {[&] {
                 Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppA}, QStringList{QString(), QString()});
                 s.id = s1;
                 return s;
             }()});
    // The new slot reuses the id s1, and reconcile() would leave the old stack with its single
    // place under that id.
    engine().stacks.clear();
    engine().reconcile();
    const std::int32_t pid = launch(kAppA);
    const AXElement one = addWindow(pid, u"uno"_s);
    advance(1);
    const AXElement two = addWindow(pid, u"dos"_s);
    advance(1);
    // The application keeps running here; only its window goes. With another window of A in the
    // slot, the place goes too, while closing the last one leaves a reservation.
    desk.closeWindow(one);
    advance(0.5);
    EXPECT_EQ(stackOf(s1), QStringList{u"com.example.a:dos"_s});
    desk.closeWindow(two);
    advance(0.5);
    EXPECT_EQ(stackOf(s1), QStringList{u"com.example.a:-"_s});
    // No live window is left in the slot, so there is no index to point at.
    EXPECT_EQ(engine().active.contains(s1), false);
}

TEST_F(Reservations, PlacingByHandForgetsTheOtherSlotsReservations) {
    const AXElement w = addWindow(launch(kAppB), u"b"_s);
    advance(1);
    const AXElement a = addWindow(launch(kAppA), u"a"_s);
    advance(1);
    // The first slot took the window of A; the second still waits for A.
    ASSERT_EQ(stackOf(s2), QStringList({u"com.example.b:b"_s, u"com.example.a:-"_s}));
    engine().assign(win(a), s1);
    // A second window of the same process, put by hand in the same slot as the first.
    const AXElement a2 = addWindow(desk.appSetup(win(a).pid)->pid, u"a2"_s);
    engine().assign(win(a2), s1);
    // Only the reservation for A goes; the live window of B keeps its place and stays active at
    // index 0.
    EXPECT_EQ(stackOf(s2), QStringList{u"com.example.b:b"_s});
    EXPECT_EQ(engine().active.value(s2), 0);
    (void)w;
}

TEST_F(EngineTest, SyncAppsGivesAStripPlaceWithoutWidthTheScreensDefault) {
    addScreen(Rect(0, 0, 3440, 1465), u"Ancha"_s);
    addScreen(Rect(3440, 0, 1920, 1105), u"Normal"_s);
    makeState();
    // Default share of a strip window: a third on the 3440-point screen, half on the 1920-point
    // one.
    const double expected[] = {1.0 / 3, 0.5};
    for (int i = 0; i < 2; ++i) {
        Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppB});
        s.mode = SlotMode::strip;
        // One width for two apps: the first is kept and the missing second is filled in.
        s.widths = QList<double>{0.5};
        setSlots(i, {s});
        engine().reconcile();
        engine().syncApps(s.id);
        advance(0);
        const QString key = state->screens().at(i).layoutKey();
        const Slot saved = state->library().active().layout(key)->slots.first();
        EXPECT_EQ(saved.widths, QList<double>({0.5, expected[i]}));
        EXPECT_EQ(saved.titles, QStringList({QString(), QString()}));
    }
}

namespace {

// Two screens side by side, meeting at x = 1920. SetUp() does not call start(), so the tests call
// reconcile(), adoptWindows() and the rest themselves.
class Reconcile : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080), u"Izquierda"_s);
        addScreen(Rect(1920, 0, 1920, 1080), u"Derecha"_s);
        makeState();
    }
};

}  // namespace

// Titles count only when there is one for each app. Three titles for a, b, a give three places;
// with none, or with two, the titles are ignored and the repeated a is merged, leaving a and b.
TEST_F(Reconcile, ReservationsComeFromAppsAndTitles) {
    struct Case {
        std::optional<QStringList> titles;
        QStringList places;
    } cases[] = {
        {QStringList{u"x"_s, u"y"_s, u"z"_s}, {u"a/x"_s, u"b/y"_s, u"a/z"_s}},
        {std::nullopt, {u"a/"_s, u"b/"_s}},
        {QStringList{u"x"_s, u"y"_s}, {u"a/"_s, u"b/"_s}},
    };
    for (const Case& c : cases) {
        const Slot s = slot(Rect(0, 0, 1, 1), {u"a"_s, u"b"_s, u"a"_s}, c.titles);
        setSlots(0, {s});
        engine().stacks.clear();
        engine().reconcile();
        QStringList places;
        for (const auto& e : engine().stacks.value(s.id))
            places.append(e.bundle + u"/"_s + e.title);
        EXPECT_EQ(places, c.places);
    }
}

// A stack that exists wins over an edited app list: the slot now names B, yet its stack still
// waits for A. Once the slot is gone, its stack and its active index go together.
TEST_F(Reconcile, ExistingStacksStayAndRemovedSlotsGo) {
    const Slot s = slot(Rect(0, 0, 1, 1), {kAppA});
    setSlots(0, {s});
    int changes = 0;
    engine().onChange = [&] { ++changes; };
    engine().reconcile();
    engine().active.insert(s.id, 0);
    Slot edited = s;
    edited.apps = {kAppB};
    setSlots(0, {edited});
    engine().reconcile();
    EXPECT_EQ(stackOf(s.id), QStringList{u"com.example.a:-"_s});
    EXPECT_EQ(changes, 2);
    setSlots(0, {});
    engine().reconcile();
    EXPECT_FALSE(engine().stacks.contains(s.id));
    EXPECT_FALSE(engine().active.contains(s.id));
}

// The strip takes three of A's windows, sorted by left edge; equal edges keep the front-to-back
// order. 800b was opened after 800a and lies in front of it, hence 0, 800b, 800a.
TEST_F(Reconcile, AdoptionOrdersByLeftEdgeAndSkipsWhatItMayNotTake) {
    Slot strip = slot(Rect(0, 0, 1, 1));
    strip.mode = SlotMode::strip;
    const Slot other = slot(Rect(0, 0, 1, 1), {kAppB});
    setSlots(0, {strip});
    setSlots(1, {other});
    engine().reconcile();
    const std::int32_t a = launch(kAppA);
    const AXElement first = addWindow(a, u"800a"_s, Rect(800, 100, 400, 400));
    const AXElement zero = addWindow(a, u"0"_s, Rect(0, 100, 400, 400));
    const AXElement second = addWindow(a, u"800b"_s, Rect(800, 100, 400, 400));
    // Spans x 1900 to 2300, so 380 of its 400 points lie on the right-hand screen and the strip on
    // the left one leaves it alone.
    addWindow(a, u"next monitor"_s, Rect(1900, 100, 400, 400));
    sim::WindowSetup fixed;
    fixed.title = u"fixed"_s;
    // A window that cannot be resized is not adopted.
    fixed.sizeSettable = false;
    desk.addWindow(a, fixed);
    const AXElement slotted = addWindow(launch(kAppB), u"b"_s);
    // Written straight into the stack: this window already belongs to another slot and must stay
    // there.
    engine().stacks[other.id][0].win = win(slotted);
    const std::int32_t hidden = launch(u"com.example.hidden"_s);
    addWindow(hidden, u"h"_s);
    desk.setHidden(hidden, true);
    state->setExcludedApps({u"com.example.excluded"_s});
    addWindow(launch(u"com.example.excluded"_s), u"x"_s);
    // Windows of one application come back front to back.
    QList<AXElement> order = desk.windowsOf(a);
    ASSERT_EQ(order.indexOf(second), 2);
    engine().adoptWindows(strip.id);
    EXPECT_EQ(stackOf(strip.id), QStringList({u"com.example.a:0"_s, u"com.example.a:800b"_s,
                                              u"com.example.a:800a"_s}));
    EXPECT_EQ(logCount(u"cinta: adoptó 3 ventanas en Izquierda"_s), 1);
    (void)first, (void)zero;
}

// Three outcomes: a remembered frame is restored, a window nearly off the screen with no
// remembered frame is centred, and one in plain view is left where it is.
TEST_F(Reconcile, UnparkRestoresCentresOrLeaves) {
    const std::int32_t pid = launch(kAppA);
    const AXElement remembered = addWindow(pid, u"r"_s, Rect(300, 300, 500, 500));
    const AXElement low = addWindow(pid, u"low"_s, Rect(0, 1060, 1800, 1000));
    const AXElement middle = addWindow(pid, u"m"_s, Rect(200, 200, 500, 500));
    engine().remember(win(remembered), std::nullopt);
    // Leaves a single point of the window above the screen's bottom edge at 1080.
    desk.moveWindow(remembered, Rect(0, 1079, 500, 500));
    engine().unpark({win(remembered), win(low), win(middle)}, state->screens().first());
    EXPECT_EQ(frameOf(remembered), Rect(300, 300, 500, 500));
    // Visible frame in accessibility coordinates: (0, 25, 1920, 1055).
    EXPECT_EQ(frameOf(low), Rect(960 - 576, 552.5 - 422, 1152, 844));
    EXPECT_EQ(frameOf(middle), Rect(200, 200, 500, 500));
}

// An index on a live entry stays. One out of range (-1) or on a reservation (1) moves to the last
// live entry, here 2. With no live entry the index is removed.
TEST_F(Reconcile, FixActivePointsAtTheLastLiveEntry) {
    const QUuid id = QUuid::createUuid();
    const AXElement w = addWindow(launch(kAppA), u"w"_s);
    struct Case {
        QList<bool> live;
        std::optional<int> index;
        std::optional<int> fixed;
    } cases[] = {
        {{true, false, true, false}, -1, 2},
        {{true, false, true, false}, 1, 2},
        {{true, false, true, false}, 0, 0},
        {{false, false}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        QList<WindowManager::Entry> stack;
        for (bool live : c.live) {
            stack.append({kAppA, live ? std::optional(win(w)) : std::nullopt, QString()});
        }
        engine().stacks.insert(id, stack);
        engine().active.remove(id);
        if (c.index) engine().active.insert(id, *c.index);
        engine().fixActive(id);
        // value() gives 0 for a missing id, which would pass for a real index 0, so contains() is
        // asked first.
        EXPECT_EQ(
            engine().active.contains(id) ? std::optional(engine().active.value(id)) : std::nullopt,
            c.fixed);
    }
}

TEST_F(Reservations, WriteBacksOfOneTurnReachTheFileOnceItEnds) {
    const AXElement a = addWindow(launch(kAppA), u"a"_s);
    advance(1);
    const QFileInfo before(WorkspaceStore::filePath());
    // Two slots change in one turn: the file is written when the turn ends.
    engine().assign(win(a), s2);
    engine().syncApps(s1);
    EXPECT_EQ(QFileInfo(WorkspaceStore::filePath()).lastModified(), before.lastModified());
    // The engine has already moved A to s2, but the file still lists it under s1.
    EXPECT_EQ(savedApps(s1), QStringList({kAppA}));
    // Ends the turn without letting time pass; both slots are then written.
    advance(0);
    EXPECT_EQ(savedApps(s1), QStringList());
    EXPECT_EQ(savedApps(s2), QStringList({kAppB, kAppA}));
    // A change still waiting when the state goes is written all the same.
    engine().remove(kAppB, s2);
    // No advance() since the removal, so destroying the state is what writes it. savedApps() needs
    // only the file and still works afterwards.
    state.reset();
    EXPECT_EQ(savedApps(s2), QStringList({kAppA}));
}
