/*
 * Plays Alt-Tab sessions on a simulated desktop and checks which window ends up in front, when the
 * panel appears and what remains after closing. SwitcherDesk sets up the monitor, the applications
 * and their windows, then the application state whose catalog lists them. The tests inject key
 * events and move a simulated clock by hand, which delivers the queued work. Tab opens the
 * switcher or moves its selection, letting go of Alt brings the selected window forward, and
 * Escape closes without switching.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/hotkey.h"
#include "app/panels/floating_panel.h"
#include "finding/switcher_controller.h"
#include "finding/window_card.h"
#include "finding/window_catalog.h"
#include "finding/window_switcher_view.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// Key codes as injectKey() takes them; the Option key is the one called Alt in these tests.
constexpr int kTab = 48, kEscape = 53, kOption = 58;

TEST(SwitcherLayoutTest, ColumnsRowsAndPanelSizeFollowTheWindowCount) {
    // Each further column adds 232 points to the width (268 for one, 732 for three, 1428 for six)
    // and each further row 186 to the height. Six columns and three rows are the most shown at
    // once, so 19 windows, which fill four rows, get the same 594 points as 40.
    const Rect large(0, 0, 2560, 1415);
    const struct {
        int windows;
        int columns;
        Rect visible;
        Size panel;
    } cases[] = {
        {1, 1, large, {268, 222}},
        {3, 3, large, {732, 222}},
        {6, 6, large, {1428, 222}},
        {7, 6, large, {1428, 408}},
        {19, 6, large, {1428, 594}},
        {40, 6, large, {1428, 594}},
        // Too small: 40 points narrower and lower than the visible frame.
        {19, 6, Rect(0, 0, 1000, 500), {960, 460}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(SwitcherController::columns(c.windows), c.columns);
        const Rect frame = SwitcherController::panelFrame(c.windows, c.visible);
        EXPECT_EQ(frame.size, c.panel);
        EXPECT_EQ(frame.midX(), c.visible.midX());
        EXPECT_EQ(frame.midY(), c.visible.midY());
    }
}

// One large monitor and `count` windows, each of its own application, the
// last one opened in front, listed by the catalog; the hot keys registered.
class SwitcherDesk {
  public:
    // Declared before the state, so it is built first and still exists when the state goes.
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    std::unique_ptr<AppState> state;

    // The order matters: the screen has to exist before Screens::current() is read, and the
    // windows before the catalog lists them. A count of 0 leaves a monitor with an empty list.
    explicit SwitcherDesk(int count) {
        sim::ScreenSetup screen;
        screen.uuid = QStringLiteral("SCREEN-A");
        screen.frame = Rect(0, 0, 2560, 1440);
        const std::uint32_t display = desk.addScreen(screen);
        desk.addDesktop(display, sim::DesktopSetup{1, QStringLiteral("DESK-1"), 0, false});
        for (int i = 0; i < count; ++i) {
            sim::AppSetup app;
            app.bundleIdentifier = QStringLiteral("org.example.app%1").arg(i);
            app.name = QStringLiteral("App %1").arg(i);
            const std::int32_t pid = desk.launch(app);
            sim::WindowSetup window;
            window.title = QStringLiteral("w%1").arg(i);
            window.frame = Rect(100 + i, 100, 800, 600);
            desk.addWindow(pid, window);
            // Each activation puts this application ahead of the earlier ones, so three windows
            // end up, front to back, as App 2, App 1, App 0.
            desk.activate(pid);
        }
        runPending();
        state = std::make_unique<AppState>();
        state->setScreens(Screens::current());
        Hotkey::registerKeys();
        // The list arrives only when the pending work runs, hence the second runPending(). Without
        // it the first Tab would find an empty catalog and open nothing.
        state->catalog().refresh();
        runPending();
    }
    ~SwitcherDesk() { state.reset(); }

    SwitcherController& switcher() { return state->switcher(); }
    void runPending() { platform.clock().runPending(); }
    void advance(double seconds) { platform.clock().advance(seconds); }
    void holdAlt() {
        desk.injectKey(kOption, true, ModifierFlag::option);
        runPending();
    }
    void releaseAlt() {
        // The key's release is followed by a separate event for the changed modifiers. The test
        // where Alt goes up before Tab leaves that event out.
        desk.injectKey(kOption, false, 0);
        InputEvent flags;
        flags.type = EventType::FlagsChanged;
        flags.location = desk.mouseLocation();
        desk.inject(flags);
        runPending();
    }
    void tab(bool shift = false) {
        // The release of Tab carries the Option flag too. With flags of 0 it would read as Alt
        // already let go and commit at once.
        const std::uint64_t flags = ModifierFlag::option | (shift ? ModifierFlag::shift : 0);
        desk.injectKey(kTab, true, flags);
        desk.injectKey(kTab, false, flags);
        runPending();
    }
    // The pid of the window in place `i` of the switcher's list.
    std::int32_t pidAt(int i) { return switcher().model().list().at(i).pid; }
};

TEST(SwitcherTest, AQuickTapSwitchesToTheSecondWindowWithoutAPanel) {
    SwitcherDesk d(3);
    // Taken before the switch, because bringing a window forward changes the order. Index 0 is the
    // window in front and index 1 the one a single Tab selects.
    const QList<WindowIndex::Item> order = d.state->catalog().frontToBack();
    d.holdAlt();
    d.tab();
    EXPECT_TRUE(d.switcher().active());
    d.advance(0.1);
    d.releaseAlt();
    EXPECT_FALSE(d.switcher().active());
    EXPECT_EQ(d.desk.frontmostPid(), order[1].pid);
    // Waits well past the panel's delay, so that a timer left running after the commit would show
    // its panel here.
    d.advance(1);
    EXPECT_EQ(d.switcher().panel(), nullptr) << "the tap drew nothing";
    EXPECT_TRUE(d.desk.windowCaptures.isEmpty()) << "nor took pictures";
    EXPECT_FALSE(Hotkey::cancelRef().has_value());
}

// Alt let go before Tab, its change of the modifiers lost (as under a key
// grab): the Tab's release reads the keyboard and commits, with or without
// the panel up; a Tab let go while Alt is held keeps the switcher open.
TEST(SwitcherTest, AltLetGoBeforeTabCommitsOnTheTabsRelease) {
    for (const double held : {0.0, 0.5}) {
        SCOPED_TRACE(held);
        SwitcherDesk d(3);
        const QList<WindowIndex::Item> order = d.state->catalog().frontToBack();
        d.holdAlt();
        // The first press opens on index 1 and the second moves to index 2, the window expected in
        // front at the end. The release between them has Option still down and must not commit.
        d.desk.injectKey(kTab, true, ModifierFlag::option);
        d.desk.injectKey(kTab, false, ModifierFlag::option);
        d.desk.injectKey(kTab, true, ModifierFlag::option);
        d.runPending();
        d.advance(held);
        EXPECT_TRUE(d.switcher().active());
        EXPECT_EQ(d.switcher().panel() != nullptr, held > 0);
        // Flags of 0 say that Alt is up, and no modifier event has been sent. This release is the
        // only sign the switcher gets.
        d.desk.injectKey(kTab, false, 0);
        d.runPending();
        EXPECT_FALSE(d.switcher().active());
        EXPECT_EQ(d.switcher().panel(), nullptr);
        EXPECT_EQ(d.desk.frontmostPid(), order[2].pid);
    }
}

TEST(SwitcherTest, ATapWhoseAltIsAlreadyUpCommitsAtOnce) {
    SwitcherDesk d(2);
    const QList<WindowIndex::Item> order = d.state->catalog().frontToBack();
    // Called directly with no key held, as if Alt had gone up before the press was handled. The
    // switcher must not stay open waiting for a release that has already happened.
    d.switcher().step(false);
    EXPECT_FALSE(d.switcher().active());
    EXPECT_EQ(d.desk.frontmostPid(), order[1].pid);
}

TEST(SwitcherTest, StepsWrapAtBothEnds) {
    const struct {
        const char* what;
        int windows;
        QList<bool> backwards;  // the presses, the first one opening
        int selected;
    } cases[] = {
        {"one window", 1, {false}, 0},
        {"one window, twice", 1, {false, false}, 0},
        {"two presses of three", 3, {false, false}, 2},
        {"two presses of two wrap", 2, {false, false}, 0},
        {"first backwards press takes the last", 4, {true}, 3},
        {"forwards from the last takes the first", 4, {true, false}, 0},
        {"backwards from the first takes the last", 4, {false, true, true}, 3},
    };
    // Opening forwards selects index 1 and opening backwards the last one; each later press moves
    // by one and wraps. Forwards and then twice backwards among four windows goes 1, 0, 3. With a
    // single window every press lands on 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SwitcherDesk d(c.windows);
        d.holdAlt();
        for (bool back : c.backwards) d.tab(back);
        EXPECT_EQ(d.switcher().model().selected(), c.selected);
        // Read before the release, while the list is still the one that the selection points into.
        const std::int32_t chosen = d.pidAt(c.selected);
        d.releaseAlt();
        EXPECT_EQ(d.desk.frontmostPid(), chosen);
    }
}

TEST(SwitcherTest, NoWindowsOpensNothingAndListsAgainForTheNextPress) {
    SwitcherDesk d(0);
    sim::AppSetup app;
    app.bundleIdentifier = QStringLiteral("org.example.late");
    // Launched after the catalog made its empty list, and no refresh is asked for here, so the
    // catalog still knows nothing of it.
    const std::int32_t pid = d.desk.launch(app);
    d.desk.addWindow(pid, sim::WindowSetup{});
    d.runPending();
    ASSERT_TRUE(d.state->catalog().items().isEmpty()) << "the catalog has not seen it yet";
    // The first Tab finds the empty list and opens nothing, but starts a new pass, which the
    // runPending() inside tab() delivers. The second Tab then finds the window, with Alt held all
    // along.
    d.holdAlt();
    d.tab();
    EXPECT_FALSE(d.switcher().active());
    EXPECT_FALSE(Hotkey::cancelRef().has_value());
    d.tab();
    EXPECT_TRUE(d.switcher().active());
}

TEST(SwitcherTest, AltEscapeClosesWithoutChangingTheFrontWindow) {
    SwitcherDesk d(3);
    const std::optional<std::int32_t> front = d.desk.frontmostPid();
    d.holdAlt();
    d.tab();
    d.advance(0.2);
    ASSERT_NE(d.switcher().panel(), nullptr);
    d.advance(1);
    EXPECT_FALSE(d.desk.windowCaptures.isEmpty()) << "no pictures while the panel is up";
    // Alt is still down, so the key arrives as Alt-Escape.
    d.desk.injectKey(kEscape, true, ModifierFlag::option);
    d.desk.injectKey(kEscape, false, ModifierFlag::option);
    d.runPending();
    EXPECT_FALSE(d.switcher().active());
    EXPECT_EQ(d.switcher().panel(), nullptr);
    EXPECT_FALSE(Hotkey::cancelRef().has_value());
    // Letting go of Alt after the cancel must not commit the selection that was dropped.
    d.releaseAlt();
    EXPECT_EQ(d.desk.frontmostPid(), front);
    // Emptied so that only pictures asked for after closing count in the three seconds that
    // follow.
    d.desk.windowCaptures.clear();
    d.advance(3);
    EXPECT_TRUE(d.desk.windowCaptures.isEmpty()) << "pictures after it closed";
}

TEST(SwitcherTest, ThePanelShowsAfterTheDelayCentredAndKeepsTheSelectionInSight) {
    SwitcherDesk d(19);
    d.holdAlt();
    d.tab();
    // Together with the next hundredth of a second this brackets the delay: no panel at 0.13 s, a
    // panel at 0.14 s.
    d.advance(0.13);
    EXPECT_EQ(d.switcher().panel(), nullptr);
    d.advance(0.01);
    FloatingPanel* panel = d.switcher().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Cambiar de ventana"));
    EXPECT_EQ(panel->level(), 5);
    EXPECT_FALSE(panel->isKey()) << "the window being left keeps the keyboard";
    // Centred in the visible frame under the 25-point menu bar.
    const Rect frame = panel->frame();
    EXPECT_EQ(frame.size, (Size{1428, 594}));
    EXPECT_NEAR(frame.midX(), 1280, 0.5);
    // Half of the 1415 points left below the menu bar. y counts up from the bottom edge, so the
    // bar shortens the frame at its top without moving its origin.
    EXPECT_NEAR(frame.midY(), 707.5, 1);
    auto* view = qobject_cast<WindowSwitcherView*>(panel->contentView()->rootView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->cards().size(), 19);
    EXPECT_TRUE(view->cards()[1]->selected());
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    // Into the fourth row (index 18): it scrolls into sight.
    for (int i = 1; i < 18; ++i) d.tab();
    // The first press selected index 1 and 17 more lead to 18. At six cards a row that is the
    // first and only card of the fourth row, while the panel has room for three.
    EXPECT_EQ(d.switcher().model().selected(), 18);
    EXPECT_GT(bar->value(), 0);
    // The card's position is in the coordinates of the scrolled content, so it is in sight when it
    // lies between the bar's value and that value plus the height of the viewport.
    const QRect card = view->cards()[18]->geometry();
    EXPECT_GE(card.top(), bar->value());
    EXPECT_LE(card.bottom(), bar->value() + view->scrollArea()->viewport()->height());

    // A click on a card brings its window forward, whatever was selected.
    const std::int32_t clicked = d.pidAt(4);
    WindowCard* target = view->cards()[4];
    // Alt is still held down: the click alone has to commit and close.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    EXPECT_FALSE(d.switcher().active());
    EXPECT_EQ(d.desk.frontmostPid(), clicked);
}

}  // namespace
