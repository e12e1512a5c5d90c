// What the bars' widgets do with the pointer: a click selects, a drag
// reorders, the strip bar's buttons and chips reach their actions.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "companions/header_button.h"
#include "companions/strip_bar_view.h"
#include "companions/tab_bar_views.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using namespace Qt::StringLiterals;

namespace {

// Sends a mouse event at a global position, as the pointer would: the pill
// itself moves under the pointer while it is dragged.
void mouse(QWidget* target, QEvent::Type type, QPointF global, Qt::MouseButtons held) {
    QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses a pill, moves it sideways by `dx` points and lets go.
void drag(QWidget* pill, double dx) {
    const QPointF start = pill->mapToGlobal(QPointF(10, 10));
    mouse(pill, QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(pill, QEvent::MouseMove, start + QPointF(dx / 2, 0), Qt::LeftButton);
    mouse(pill, QEvent::MouseMove, start + QPointF(dx, 0), Qt::LeftButton);
    mouse(pill, QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
}

}  // namespace

TEST(TabBarViewsTest, AClickSelectsAndADragMovesByWholePills) {
    sim::SimPlatform platform;
    QList<int> selected;
    QList<std::pair<int, int>> moves;
    TabsContent content;
    content.tabs = {{1, u"a"_s, u"uno"_s}, {2, u"a"_s, u"dos"_s}, {3, u"b"_s, u"tres"_s}};
    content.active = 2;
    content.expanded = true;
    content.select = [&](int id) { selected.append(id); };
    content.move = [&](int from, int to) { moves.append({from, to}); };
    CompactTabsView view(content);
    view.resize(400, 40);
    TabBarView* bar = view.pills();
    ASSERT_EQ(bar->pillWidgets().size(), 3);
    EXPECT_TRUE(bar->pillWidgets()[1]->isActive());
    EXPECT_FALSE(bar->pillWidgets()[0]->isActive());
    const double step = bar->pillWidth() + TabBarLayout::pillSpacing;

    QTest::mouseClick(bar->pillWidgets()[2], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(selected, QList<int>({3}));
    EXPECT_TRUE(moves.isEmpty());

    drag(bar->pillWidgets()[0], 1.4 * step);
    drag(bar->pillWidgets()[0], 2.6 * step);   // limited to the last place
    drag(bar->pillWidgets()[2], -0.3 * step);  // slides back
    EXPECT_EQ(moves, (QList<std::pair<int, int>>{{1, 2}, {1, 3}}));
    EXPECT_EQ(selected.size(), 1);  // a drag is no click
    EXPECT_FALSE(bar->dragging());
}

TEST(TabBarViewsTest, NoActiveTabLightsNoPill) {
    sim::SimPlatform platform;
    TabsContent content;
    content.tabs = {{0, u"a"_s, u"uno"_s}, {1, u"a"_s, QString()}};
    content.expanded = true;
    CompactTabsView view(content);
    view.resize(300, 40);
    for (const TabPill* pill : view.pills()->pillWidgets()) EXPECT_FALSE(pill->isActive());
    EXPECT_EQ(view.pills()->pillWidgets()[1]->label(), u"a"_s);  // no title, nothing installed
}

TEST(StripBarViewTest, ButtonsAndChipsReachTheirActions) {
    sim::SimPlatform platform;
    QList<int> focused, steps;
    int cycles = 0;
    StripContent content;
    content.items = {
        {0, u"a"_s, u"uno"_s, 0.5}, {2, u"b"_s, u"dos"_s, 0.5}, {3, u"b"_s, u"tres"_s, 1}};
    content.visible = {0, 2};
    content.focused = 0;
    content.expanded = true;
    content.focus = [&](int index) { focused.append(index); };
    content.step = [&](int by) { steps.append(by); };
    content.cycleWidth = [&] { ++cycles; };
    StripBarView view(content);
    view.resize(600, 66);
    const QList<StripChip*> chips = view.chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_TRUE(chips[0]->focused());
    EXPECT_FALSE(chips[0]->hasDot());  // focused
    EXPECT_TRUE(chips[1]->hasDot());   // on screen
    EXPECT_FALSE(chips[2]->hasDot());  // out of view
    QTest::mouseClick(chips[2], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(view.previousButton(), Qt::LeftButton, {}, QPoint(12, 11));
    QTest::mouseClick(view.nextButton(), Qt::LeftButton, {}, QPoint(12, 11));
    QTest::mouseClick(view.widthButton(), Qt::LeftButton, {}, QPoint(17, 13));
    EXPECT_EQ(focused, QList<int>({3}));
    EXPECT_EQ(steps, QList<int>({-1, 1}));
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(view.previousButton()->toolTip(), u"Ventana anterior"_s);
}
