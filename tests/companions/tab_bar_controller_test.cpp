// The bars over slots on the simulated desktop: which slots get one, where
// it stands, panel reuse, hover, scrolling over a strip bar and the tmux
// folder poll.
#include <QTest>

#include "app/panels/floating_panel.h"
#include "companions/strip_bar_view.h"
#include "companions/tab_bar_controller.h"
#include "companions/tab_bar_views.h"
#include "companions/terminal_header.h"
#include "engine/engine_fixture.h"
#include "fake_tmux.h"

using namespace ordivo;
using namespace ordivo::test;
using namespace Qt::StringLiterals;

namespace {

const QString kA = u"com.example.a"_s;
const QString kB = u"com.example.b"_s;

// One 1920 × 1080 screen: a left half and a right half, with their stacks
// set directly so that each test states exactly what the engine holds.
class Bars : public EngineTest {
  protected:
    Slot left = slot(Rect(0, 0, 0.5, 1));
    Slot right = slot(Rect(0.5, 0, 0.5, 1));
    std::int32_t pidA = 0, pidB = 0;

    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        pidA = launch(kA);
        pidB = launch(kB);
    }

    void stack(const QUuid& slot, const QList<AXElement>& windows) {
        QList<WindowManager::Entry> entries;
        for (const AXElement& w : windows) {
            const WindowManager::Win made = win(w);
            entries.append({made.bundle, made, QString()});
        }
        engine().stacks.insert(slot, entries);
    }

    TabBarController& bars() { return state->tabBars(); }
    QWidget* root(const QUuid& slot) {
        FloatingPanel* panel = bars().panel(slot);
        return panel ? panel->contentView()->rootView() : nullptr;
    }
};

}  // namespace

TEST_F(Bars, OnlyShownSlotsWithSeveralWindowsGetABarOverTheirTopBand) {
    setSlots(0, {left, right});
    const AXElement a1 = addWindow(pidA, u"uno"_s), a2 = addWindow(pidA, u"dos"_s);
    stack(left.id, {a1, a2});
    stack(right.id, {addWindow(pidB, u"solo"_s)});
    bars().refresh();
    EXPECT_EQ(bars().barSlots(), QList<QUuid>({left.id}));
    FloatingPanel* panel = bars().panel(left.id);
    ASSERT_TRUE(panel);
    // Visible frame (0, 0, 1920, 1055), gap 8: the slot is (8, 8, 948, 1039).
    EXPECT_EQ(panel->contentFrame(), Rect(8, 1031, 948, 16));
    // Around the bar its window leaves the room of the glass's shadow, which
    // passes clicks on to the window below: only the bar takes them.
    const QMargins room = BarRoom::margins();
    EXPECT_EQ(panel->frame(),
              Rect(8 - room.left(), 1031 - room.bottom(), 948 + room.left() + room.right(),
                   16 + room.top() + room.bottom()));
    EXPECT_EQ(panel->inputArea(), QRect(room.left(), room.top(), 948, 16));
    EXPECT_EQ(panel->level(), FloatingPanel::normalLevel);
    EXPECT_EQ(panel->collectionBehavior(), FloatingPanel::thisDesktopBehavior);
    EXPECT_EQ(panel->windowTitle(), u"Pestañas"_s);
    auto* view = qobject_cast<CompactTabsView*>(root(left.id));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->content().tabs, QList<BarTab>({{0, kA, u"uno"_s}, {1, kA, u"dos"_s}}));

    // A second refresh reuses the panel and its view.
    desk.setTitle(a2, u"tres"_s);
    bars().refresh();
    EXPECT_EQ(bars().panel(left.id), panel);
    EXPECT_EQ(root(left.id), view);
    EXPECT_EQ(view->content().tabs.at(1).title, u"tres"_s);

    // One window minimised still shows the bar; both minimised, or the
    // application hidden, remove it; it comes back with the window.
    desk.setMinimized(a1, true);
    bars().refresh();
    EXPECT_TRUE(bars().panel(left.id));
    desk.setMinimized(a2, true);
    bars().refresh();
    EXPECT_FALSE(bars().panel(left.id));
    desk.setMinimized(a2, false);
    bars().refresh();
    EXPECT_TRUE(bars().panel(left.id));
    desk.setHidden(pidA, true);
    bars().refresh();
    EXPECT_TRUE(bars().barSlots().isEmpty());
}

TEST_F(Bars, ASlotOnADesktopNoMonitorShowsHasNoBar) {
    setSlots(0, {right});
    Workspace ws = state->library().active();
    ScreenLayout elsewhere;
    elsewhere.screenKey = state->screens().first().key + u"@OTRO"_s;
    elsewhere.slots = {left};
    ws.screens.append(elsewhere);
    state->save(ws);
    stack(left.id, {addWindow(pidA, u"uno"_s), addWindow(pidA, u"dos"_s)});
    bars().refresh();
    EXPECT_TRUE(bars().barSlots().isEmpty());
}

TEST_F(Bars, TabsKeepTheirStackPositionsAndDriveTheEngine) {
    setSlots(0, {left});
    const AXElement a1 = addWindow(pidA, u"uno"_s), a2 = addWindow(pidA, u"dos"_s);
    stack(left.id, {a1, a2});
    // A waiting place first: the tabs are 1 and 2.
    engine().stacks[left.id].list().prepend({kB, std::nullopt, QString()});
    engine().active.insert(left.id, 1);
    bars().refresh();
    auto* view = qobject_cast<CompactTabsView*>(root(left.id));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->content().tabs.at(0).id, 1);
    EXPECT_EQ(view->content().active, 1);
    view->content().select(2);
    EXPECT_EQ(engine().active.value(left.id), 2);
}

TEST_F(Bars, HoverExpandsOnALaterTurnAndBringsTheBarUp) {
    setSlots(0, {left});
    stack(left.id, {addWindow(pidA, u"uno"_s), addWindow(pidA, u"dos"_s)});
    bars().refresh();
    auto* view = qobject_cast<CompactTabsView*>(root(left.id));
    ASSERT_TRUE(view);
    view->content().hover(true);
    EXPECT_FALSE(bars().isExpanded(left.id));  // never within the call
    advance(0);
    EXPECT_TRUE(bars().isExpanded(left.id));
    EXPECT_EQ(bars().panel(left.id)->contentFrame(), Rect(8, 1007, 948, 40));
    // The pills stand on the bar, not in the room around it, and the whole
    // grown bar takes the pointer.
    const QMargins room = BarRoom::margins();
    EXPECT_EQ(view->pills()->area(), QRectF(room.left() + 4, room.top() + 3, 940, 34));
    EXPECT_EQ(bars().panel(left.id)->inputArea(), QRect(room.left(), room.top(), 948, 40));
    EXPECT_TRUE(view->content().expanded);
    EXPECT_TRUE(view->toolTip().isEmpty());
    view->content().hover(false);
    advance(0);
    EXPECT_EQ(bars().panel(left.id)->contentFrame().height(), 16);
    EXPECT_EQ(view->toolTip(), u"2 pestañas: pasa el mouse para verlas"_s);
}

TEST_F(Bars, ScrollingOverAStripBarStepsAndPassesOverOtherBars) {
    Slot strip = slot(Rect(0, 0, 0.5, 1));
    strip.mode = SlotMode::strip;
    setSlots(0, {strip, right});
    const AXElement s1 = addWindow(pidA, u"uno"_s), s2 = addWindow(pidA, u"dos"_s);
    stack(strip.id, {s1, s2});
    engine().active.insert(strip.id, 0);
    stack(right.id, {addWindow(pidB, u"b1"_s), addWindow(pidB, u"b2"_s)});
    bars().refresh();
    ASSERT_TRUE(qobject_cast<StripBarView*>(root(strip.id)));
    ASSERT_TRUE(qobject_cast<CompactTabsView*>(root(right.id)));

    auto scroll = [&](Point at, double dy) {
        InputEvent e;
        e.type = EventType::ScrollWheel;
        e.location = at;
        e.scrollDeltaY = dy;
        e.hasPreciseScrollingDeltas = true;
        return desk.injectToOwnWindows(e);
    };
    const Point overStrip{400, 1040}, overTabs{1400, 1040};
    EXPECT_FALSE(scroll(overStrip, 30));  // consumed, no step yet
    EXPECT_EQ(engine().active.value(strip.id), 0);
    EXPECT_FALSE(scroll(overStrip, 15));
    EXPECT_EQ(engine().active.value(strip.id), 1);
    EXPECT_TRUE(scroll(overTabs, 50));  // passes on untouched
    EXPECT_TRUE(scroll(Point{400, 500}, 50));
}

TEST_F(Bars, ATerminalHeaderClosesByTheSlotItsSessionIsNamedAfter) {
    Slot companion = slot(Rect(0.5, 0.5, 0.5, 0.5));
    companion.companion = Companion::terminal;
    companion.companionOf = right.id;
    Slot filled = slot(Rect(0, 0, 0.5, 1));
    filled.companion = Companion::terminal;
    Slot top = right;
    top.rect = Rect(0.5, 0, 0.5, 0.5);
    setSlots(0, {filled, top, companion});
    stack(companion.id, {addWindow(pidA, u"t1"_s)});
    stack(filled.id, {addWindow(pidB, u"t2"_s)});
    bars().refresh();
    auto* docked = qobject_cast<TerminalHeader*>(root(companion.id));
    auto* own = qobject_cast<TerminalHeader*>(root(filled.id));
    ASSERT_TRUE(docked && own);
    EXPECT_EQ(bars().panel(companion.id)->contentFrame().height(), 34);
    // The terminal header casts no shadow: its window is the header.
    EXPECT_EQ(bars().panel(companion.id)->frame(), bars().panel(companion.id)->contentFrame());
    EXPECT_TRUE(bars().panel(companion.id)->inputArea().isNull());
    EXPECT_EQ(bars().panel(companion.id)->windowTitle(), u"Terminal"_s);
    EXPECT_EQ(docked->actions().key, right.id);
    EXPECT_EQ(docked->actions().session, Terminal::sessionName(right.id));
    EXPECT_EQ(own->actions().key, filled.id);
    EXPECT_EQ(docked->shownFolder(), u"~"_s);

    // Without tmux a pane count is 1: close closes the companion.
    own->actions().close();
    const Slot after = state->library().active().screens.first().slots.first();
    EXPECT_EQ(after.id, filled.id);
    EXPECT_FALSE(after.companion);
}

// Points the tools table at a fake tmux that records its arguments.
class BarsWithTmux : public Bars {
  protected:
    FakeTmux tmux;
    void SetUp() override {
        Bars::SetUp();
        platform.tools().set(u"tmux"_s, tmux.path());
        if (!Terminal::tmux()) GTEST_SKIP() << "this build does not look tmux up yet";
    }
};

TEST_F(BarsWithTmux, HeaderActionsRunTmuxOnTheSession) {
    const QString session = Terminal::sessionName(right.id);
    int closed = 0;
    TerminalHeaderActions actions{session, right.id, [&](const QUuid& key) {
                                      EXPECT_EQ(key, right.id);
                                      ++closed;
                                  }};
    actions.split(true);
    actions.split(false);
    EXPECT_EQ(tmux.calls(),
              QStringList({u"split-window -h -t "_s + session + u" -c #{pane_current_path}"_s,
                           u"split-window -v -t "_s + session + u" -c #{pane_current_path}"_s}));
    tmux.setPanes(2);
    tmux.clear();
    actions.close();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(tmux.calls().contains(u"kill-pane -t "_s + session));
    tmux.setPanes(1);
    tmux.clear();
    actions.close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(tmux.calls().join(u'\n').contains(u"kill-pane"_s));
}

TEST_F(BarsWithTmux, ThePollShowsEachSessionsFolderAndRefreshesOnlyOnChange) {
    Slot term = slot(Rect(0, 0, 0.5, 1));
    term.companion = Companion::terminal;
    setSlots(0, {term});
    stack(term.id, {addWindow(pidA, u"t"_s)});
    bars().refresh();
    auto* header = qobject_cast<TerminalHeader*>(root(term.id));
    ASSERT_TRUE(header);
    const QString session = Terminal::sessionName(term.id);
    tmux.setFolder(u"proyecto"_s);
    advance(2.0);
    EXPECT_EQ(bars().folders().value(session), u"proyecto"_s);
    EXPECT_EQ(header->shownFolder(), u"proyecto"_s);
    EXPECT_TRUE(tmux.calls().contains(u"display-message -p -t "_s + session +
                                      u" #{b:pane_current_path}"_s));
    // The same answer again changes nothing: the bar keeps the title read
    // at the last refresh.
    tmux.clear();
    desk.setTitle(engine().stacks.at(term.id).first().win->el, u"otro"_s);
    advance(2.0);
    EXPECT_EQ(tmux.calls().size(), 1);
    EXPECT_EQ(header->shownFolder(), u"proyecto"_s);
}

// Only the marked slots, and the slots whose stack or active tab changed,
// are rebuilt, on the next turn: the other bars keep what they were built
// with, here a title read before the desktop renamed every window.
TEST_F(Bars, AChangeRebuildsOnlyTheBarOfItsSlotOnTheNextTurn) {
    setSlots(0, {left, right});
    const AXElement a1 = addWindow(pidA, u"a1"_s), a2 = addWindow(pidA, u"a2"_s);
    const AXElement b1 = addWindow(pidB, u"b1"_s), b2 = addWindow(pidB, u"b2"_s);
    stack(left.id, {a1, a2});
    stack(right.id, {b1, b2});
    bars().refresh();
    auto* leftView = qobject_cast<CompactTabsView*>(root(left.id));
    auto* rightView = qobject_cast<CompactTabsView*>(root(right.id));
    ASSERT_TRUE(leftView && rightView);
    const auto titles = [](CompactTabsView* view) {
        QStringList out;
        for (const BarTab& tab : view->content().tabs) out.append(tab.title);
        return out;
    };
    for (const AXElement& w : {a1, a2, b1, b2}) desk.setTitle(w, u"nuevo"_s);

    bars().refreshLater(left.id);
    EXPECT_EQ(titles(leftView), QStringList({u"a1"_s, u"a2"_s}));  // not within the call
    advance(0);
    EXPECT_EQ(titles(leftView), QStringList({u"nuevo"_s, u"nuevo"_s}));
    EXPECT_EQ(titles(rightView), QStringList({u"b1"_s, u"b2"_s}));

    // The engine changed something: only the right stack's active tab moved.
    engine().active.insert(right.id, 1);
    bars().engineChanged();
    advance(0);
    EXPECT_EQ(rightView->content().active, 1);
    EXPECT_EQ(titles(rightView), QStringList({u"nuevo"_s, u"nuevo"_s}));

    // A stack that lost a window, and one that went away.
    engine().stacks[right.id].list().removeLast();
    engine().stacks.remove(left.id);
    bars().engineChanged();
    advance(0);
    EXPECT_TRUE(bars().barSlots().isEmpty());

    // The same through the engine's own change: a stack that gains a window
    // gets its bar back, built from the current titles.
    stack(left.id, {a1, a2});
    engine().onChange = [this] { bars().engineChanged(); };
    engine().onChange();
    advance(0);
    EXPECT_EQ(bars().barSlots(), QList<QUuid>({left.id}));

    // A changed layout moves the bars whose stacks stayed as they were.
    Slot narrower = left;
    narrower.rect = Rect(0, 0, 0.25, 1);
    setSlots(0, {narrower, right});
    engine().onChange();
    advance(0);
    EXPECT_EQ(bars().panel(left.id)->contentFrame().width(), 470);
}

TEST_F(Bars, HidingAnApplicationRebuildsTheBarsOfItsWindowsWithoutARefresh) {
    setSlots(0, {left, right});
    stack(left.id, {addWindow(pidA, u"a1"_s), addWindow(pidA, u"a2"_s)});
    stack(right.id, {addWindow(pidB, u"b1"_s), addWindow(pidB, u"b2"_s)});
    bars().refresh();
    desk.setHidden(pidA, true);
    advance(0);
    EXPECT_EQ(bars().barSlots(), QList<QUuid>({right.id}));
    desk.setHidden(pidA, false);
    advance(0);
    EXPECT_EQ(bars().barSlots().size(), 2);
}

// Wired as the application wires them: the engine's claims and a window's
// new title reach the bar without a full refresh.
TEST_F(Bars, ClaimsAndTitleChangesReachTheBarThroughTheEngine) {
    const Slot s = slot(Rect(0, 0, 0.5, 1), {kA, kA}, QStringList{QString(), QString()});
    setSlots(0, {s});
    engine().onChange = [this] { bars().engineChanged(); };
    engine().onWindowChange = [this](const QUuid& id) { bars().refreshLater(id); };
    engine().start();
    const AXElement first = addWindow(pidA, u"uno"_s);
    advance(1);
    EXPECT_TRUE(bars().barSlots().isEmpty());
    addWindow(pidA, u"dos"_s);
    advance(1);
    auto* view = qobject_cast<CompactTabsView*>(root(s.id));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->content().tabs, QList<BarTab>({{0, kA, u"uno"_s}, {1, kA, u"dos"_s}}));
    desk.setTitle(first, u"otro"_s);
    advance(0);
    EXPECT_EQ(view->content().tabs.at(0).title, u"otro"_s);
}
