/*
 * Checks the catalog that keeps one list of open windows, with their pictures, for several users
 * at once. refresh() starts a background pass whose list arrives on a later turn, and calls made
 * meanwhile share that pass. Watches share one timer whose ticks take pictures of the front-most
 * listed windows and list again when the last pass is old. The simulated desktop counts list reads
 * and records the pictures asked for, and its clock moves only as the tests tell it. Most tests
 * therefore refresh and run the pending work before they watch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/app_state.h"
#include "app/screens.h"
#include "finding/window_catalog.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using WindowIndex::Item;

namespace {

// One scale-2 monitor on one desktop, an editor and a browser, and the
// application state the catalog takes its screens from; nothing started.
class WindowCatalogTest : public ::testing::Test {
  protected:
    // Declared before the state, which relies on it. TearDown() also drops the state first, while
    // the desktop still exists.
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    std::unique_ptr<AppState> state;
    std::int32_t editor = 0, browser = 0;

    void SetUp() override {
        sim::ScreenSetup screen;
        screen.name = QStringLiteral("Monitor");
        screen.uuid = QStringLiteral("SCREEN-A");
        screen.frame = Rect(0, 0, 1920, 1080);
        const std::uint32_t display = desk.addScreen(screen);
        desk.addDesktop(display, sim::DesktopSetup{1, QStringLiteral("DESK-1"), 0, false});
        editor = launch(QStringLiteral("Editor"));
        browser = launch(QStringLiteral("Browser"));
        platform.clock().runPending();
        state = std::make_unique<AppState>();
        state->setScreens(Screens::current());
    }
    void TearDown() override { state.reset(); }

    WindowCatalog& catalog() { return state->catalog(); }
    void advance(double seconds) { platform.clock().advance(seconds); }

    std::int32_t launch(const QString& name) {
        sim::AppSetup setup;
        setup.bundleIdentifier = QStringLiteral("org.example.") + name;
        setup.name = name;
        return desk.launch(setup);
    }
    AXElement add(std::int32_t pid, const QString& title) {
        sim::WindowSetup setup;
        setup.title = title;
        setup.frame = Rect(100, 100, 800, 600);
        return desk.addWindow(pid, setup);
    }
    // The window must have a number, since the optional is read without a check.
    std::uint32_t number(const AXElement& window) { return *desk.windowNumber(window); }

    static QList<std::uint32_t> ids(const QList<Item>& items) {
        QList<std::uint32_t> out;
        for (const Item& item : items) out.append(item.id);
        return out;
    }
    // The window pictures asked for since the last call.
    QList<std::uint32_t> captured() { return std::exchange(desk.windowCaptures, {}); }
};

TEST_F(WindowCatalogTest, OnePassServesEveryCallerInTheOrderTheyAsked) {
    const std::uint32_t first = number(add(editor, QStringLiteral("main.c")));
    int changes = 0;
    QObject::connect(&catalog(), &WindowCatalog::itemsChanged, [&changes] { ++changes; });
    QStringList calls;
    // Makes a callback that notes who was served and with how many windows, for example
    // "palette:1". The order of the entries is the order of the calls.
    const auto callback = [&calls](const char* name) {
        return [&calls, name](const QList<Item>& items) {
            calls.append(QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(items.size()));
        };
    };
    const std::uint64_t reads = desk.windowListReads;

    catalog().refresh(callback("palette"));
    // A refresh without a callback joins the running pass as well; it adds neither a read nor an
    // entry in `calls`.
    catalog().refresh();
    // Opened after the pass read the list: the pass does not see it, and
    // the callback given now gets the running pass's list.
    const std::uint32_t late = number(add(browser, QStringLiteral("Inicio")));
    catalog().refresh(callback("switcher"));
    EXPECT_TRUE(calls.isEmpty()) << "the list comes back on a later turn";
    platform.clock().runPending();

    EXPECT_EQ(desk.windowListReads - reads, 1u) << "three refreshes, one background pass";
    EXPECT_EQ(calls, (QStringList{QStringLiteral("palette:1"), QStringLiteral("switcher:1")}));
    EXPECT_EQ(ids(catalog().items()), QList<std::uint32_t>{first});
    EXPECT_EQ(changes, 1);

    // The earlier pass has ended, so this one reads the list afresh and finds both windows. The
    // one opened last stands in front.
    catalog().refresh(callback("drawer"));
    platform.clock().runPending();
    EXPECT_EQ(calls.last(), QStringLiteral("drawer:2"));
    EXPECT_EQ(ids(catalog().frontToBack()), (QList<std::uint32_t>{late, first}));
}

TEST_F(WindowCatalogTest, ListsAgainOnSwitchesAndTicksOnlyWhenTheLastPassIsOld) {
    add(editor, QStringLiteral("main.c"));
    add(browser, QStringLiteral("Inicio"));
    int passes = 0;
    QObject::connect(&catalog(), &WindowCatalog::itemsChanged, [&passes] { ++passes; });
    bool toEditor = true;
    // Alternates between the two applications, so that the second app case is again a change of
    // the front one.
    const auto switchApp = [&] {
        desk.activate(toEditor ? editor : browser);
        toEditor = !toEditor;
    };
    desk.addDesktop(*desk.mainDisplay(), sim::DesktopSetup{2, QStringLiteral("DESK-2"), 0, false});
    bool toSecond = true;
    const auto switchDesktop = [&] {
        desk.switchToDesktop(toSecond ? 2 : 1);
        toSecond = !toSecond;
    };
    // A new watch ticks at once.
    int watches = 0;
    // Each call needs a new name, because watching again under the same one does not tick. The 100
    // seconds keep the timer itself out of the way: the waits of all the cases add up to 14.
    const auto tick = [&] { catalog().watch(QStringLiteral("w%1").arg(++watches), 100); };
    // The cases come in pairs on either side of an age limit for the last pass: between 1.9 and
    // 2.1 seconds for an application switch, 1.5 and 2.5 for a desktop change, 2.9 and 3.1 for a
    // tick.
    struct Case {
        const char* name;
        double after;
        std::function<void()> act;
        bool lists;
    } cases[] = {
        {"app switch soon after", 1.9, switchApp, false},
        {"app switch later", 2.1, switchApp, true},
        {"desktop change soon after", 1.5, switchDesktop, false},
        {"desktop change later", 2.5, switchDesktop, true},
        {"tick soon after", 2.9, tick, false},
        {"tick later", 3.1, tick, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pass of its own starts each case, so that the list is exactly `after` seconds old when
        // the action comes.
        catalog().refresh();
        platform.clock().runPending();
        advance(c.after);
        // Reset after the wait, so that only a pass caused by the action itself is counted.
        passes = 0;
        c.act();
        platform.clock().runPending();
        EXPECT_EQ(passes, c.lists ? 1 : 0);
    }
}

TEST_F(WindowCatalogTest, OneTimerRunsAtTheFastestWatchAndStopsWithTheLast) {
    add(editor, QStringLiteral("main.c"));
    catalog().refresh();
    platform.clock().runPending();
    // One window: each tick asks for one picture.
    const auto ticksOver = [this](double seconds) {
        // Throws away what was asked for earlier, so the result covers only the given seconds.
        captured();
        advance(seconds);
        return captured().size();
    };

    // The slower watch comes first and the faster one has to speed up the shared timer: the three
    // seconds below give three ticks, where a period of 5 would give none.
    catalog().watch(QStringLiteral("tira"), 5);
    catalog().watch(QStringLiteral("cajon"), 1);
    platform.clock().runPending();
    EXPECT_EQ(captured().size(), 1) << "a new watch ticks at once; the second finds one running";
    EXPECT_EQ(ticksOver(3), 3);

    // Between two ticks: neither the same watch again nor ending one that
    // does not exist ticks or moves the timer.
    EXPECT_EQ(ticksOver(0.5), 0);
    catalog().watch(QStringLiteral("cajon"), 1);
    catalog().stopWatching(QStringLiteral("nadie"));
    EXPECT_EQ(ticksOver(0), 0);
    // Completes the second begun above. Had the repeated watch restarted the timer, this tick
    // would still be half a second away.
    EXPECT_EQ(ticksOver(0.5), 1);

    // Only the watch of 5 seconds is left, so the timer slows down. It has just ticked, and the
    // next tick is due after 4.5 + 0.5 seconds.
    catalog().stopWatching(QStringLiteral("cajon"));
    EXPECT_EQ(ticksOver(4.5), 0);
    EXPECT_EQ(ticksOver(0.5), 1);
    EXPECT_EQ(ticksOver(10), 2);

    catalog().stopWatching(QStringLiteral("tira"));
    EXPECT_EQ(ticksOver(30), 0);
    EXPECT_EQ(platform.clock().pendingCount(), 0) << "no timer left";
}

TEST_F(WindowCatalogTest, PicturesTheFrontMostAndKeepsTheOthersUntilTheirWindowsGo) {
    QList<AXElement> windows;
    for (int i = 0; i < 30; ++i) {
        windows.append(add(i % 2 ? editor : browser, QStringLiteral("w%1").arg(i)));
    }
    catalog().refresh();
    platform.clock().runPending();
    QList<std::uint32_t> front = ids(catalog().frontToBack());
    ASSERT_EQ(front.size(), 30);
    // The second window from the front, well inside the group that gets pictured.
    const std::uint32_t failing = front[1];
    desk.failingCaptures.insert(failing);

    catalog().watch(QStringLiteral("cajon"), 1);
    platform.clock().runPending();
    // Only the 24 windows nearest the front are asked for, in that order. The failing one takes up
    // one of these places and is not replaced by the 25th, which leaves 23 pictures.
    EXPECT_EQ(captured(), front.mid(0, 24));
    EXPECT_EQ(catalog().previews().size(), 23) << "the failing window has none";
    EXPECT_FALSE(catalog().previews().contains(failing));
    // 800 × 600 points at scale 2, held to 520 pixels across.
    EXPECT_EQ(catalog().previews().value(front.first()).size(), QSize(520, 390));

    // The six at the back come forward: they are pictured, and the six they
    // push back keep their pictures.
    for (qsizetype i = 24; i < 30; ++i) desk.raiseWindow(windows[29 - i]);
    // Read again without a refresh: the order follows the raised windows at once, while the set of
    // listed windows stays the same.
    front = ids(catalog().frontToBack());
    advance(1);
    EXPECT_EQ(captured(), front.mid(0, 24));
    // All 30 windows have now had their turn. The failing one moved from index 1 to 7, was asked
    // for again and still has no picture.
    EXPECT_EQ(catalog().previews().size(), 29);

    // A closed window keeps its picture until the next list drops it.
    const std::uint32_t closed = front.first();
    // The catalog's list gives only window numbers, so the element to close is found by comparing
    // them.
    for (const AXElement& w : windows) {
        if (number(w) == closed) desk.closeWindow(w);
    }
    EXPECT_TRUE(catalog().previews().contains(closed));
    catalog().refresh();
    platform.clock().runPending();
    EXPECT_FALSE(catalog().previews().contains(closed));

    // Without the permission no picture is even asked for.
    desk.capturePermission = false;
    // Two ticks of the one-second watch go by, and neither may ask for anything.
    advance(2);
    EXPECT_TRUE(captured().isEmpty());
}

// Many windows come to the front in turn: the pictures stay within their
// budget, and those dropped are of the windows furthest back.
TEST_F(WindowCatalogTest, PicturesKeepToTheirBudgetDroppingTheBackMost) {
    QList<AXElement> windows;
    for (int i = 0; i < 120; ++i) {
        windows.append(add(i % 2 ? editor : browser, QStringLiteral("w%1").arg(i)));
    }
    catalog().refresh();
    platform.clock().runPending();
    catalog().watch(QStringLiteral("cajon"), 1);
    platform.clock().runPending();
    // Every window comes forward once, 24 at a time.
    for (int round = 0; round < 5; ++round) {
        // The window raised last ends up in front, so the 24 of this round are the ones that the
        // single tick in the next second pictures. Five rounds of 24 cover all 120.
        for (int i = 0; i < 24; ++i) desk.raiseWindow(windows[round * 24 + i]);
        advance(1);
    }
    qsizetype bytes = 0;
    for (const QImage& image : catalog().previews()) bytes += image.sizeInBytes();
    EXPECT_LE(bytes, WindowCatalog::previewBudget);
    // 520 × 390 pixels each: 41 fit the budget.
    const QList<std::uint32_t> front = ids(catalog().frontToBack());
    EXPECT_EQ(catalog().previews().size(), 41);
    // The pictures kept must be an unbroken run from the front: the 24 windows of the last round
    // and the 17 raised last in the round before it.
    for (qsizetype i = 0; i < front.size(); ++i) {
        EXPECT_EQ(catalog().previews().contains(front[i]), i < 41) << i;
    }
}

TEST_F(WindowCatalogTest, AGoneCatalogIgnoresItsPassesTimerAndNotifications) {
    add(editor, QStringLiteral("main.c"));
    // A second catalog beside the state's own, so that it can be destroyed while the state and the
    // desktop live on.
    auto own = std::make_unique<WindowCatalog>(*state);
    own->watch(QStringLiteral("cajon"), 1);
    own->refresh([](const QList<Item>&) { ADD_FAILURE() << "served after it went"; });
    // Goes while its pass is still pending and its watch is active, so the callback has not been
    // served yet.
    own.reset();
    // Sets off the application switch, and the five seconds after it would let the one-second
    // timer tick. The state's own catalog has no watch, so a picture asked for here could only
    // come from the destroyed one.
    desk.activate(browser);
    advance(5);
    EXPECT_TRUE(captured().isEmpty());
}

}  // namespace
