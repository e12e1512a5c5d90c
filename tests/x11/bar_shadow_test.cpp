// The bars over slots on a real window manager, over a window painted in
// four quarters: the shadow of the expanded strip bar's glass fades out
// before its window's edge, and a click beside the bars reaches the window
// below them.
#include <xcb/xtest.h>

#include "app/app_state.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "companions/strip_bar_view.h"
#include "companions/tab_bar_views.h"
#include "x11/shadow_room.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using namespace Qt::StringLiterals;

class BarShadowX11Test : public X11StateTest {
  protected:
    // A bar's panel as the tab bar controller makes it, the bar standing at
    // `bar` (in Qt's coordinates). It stays over the window in front: some
    // managers (fluxbox) put the focused window back over a panel of the
    // normal level that maps after it.
    std::unique_ptr<FloatingPanel> open(const QRect& bar, QWidget* view) {
        auto panel = std::make_unique<FloatingPanel>(BarRoom::window(ScreenSpace::fromQt(bar)),
                                                     u"Pestañas"_s, FloatingPanel::floatingLevel,
                                                     FloatingPanel::thisDesktopBehavior);
        panel->setShadowMargins(BarRoom::margins());
        panel->setRoomPassesClicks(true);
        panel->setContentView(new FirstMouseHostingView(view));
        panel->orderFrontRegardless();
        return panel;
    }

    // Brings the window painted in quarters to the front and reads it off
    // the screen.
    void showBehind(TestClient& behind, QImage& before) {
        x.activate(behind.window());
        before = patternOnScreen();
        ASSERT_FALSE(before.isNull()) << "the window behind was never painted";
    }

    // The top-level window (a manager's frame, or the window itself) that
    // the pointer is over at `at`, moving it there first.
    xcb_window_t underPointer(QPoint at) {
        xcb_test_fake_input(x.raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(),
                            std::int16_t(at.x()), std::int16_t(at.y()), 0);
        x.sync();
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(x.raw(), xcb_query_pointer(x.raw(), x.root()), nullptr),
            &std::free);
        return reply ? reply->child : XCB_NONE;
    }
    xcb_window_t topLevel(xcb_window_t window) {
        for (;;) {
            std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb_query_tree_reply(x.raw(), xcb_query_tree(x.raw(), window), nullptr),
                &std::free);
            if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) return window;
            window = tree->parent;
        }
    }
};

StripContent expandedStrip() {
    StripContent strip;
    strip.items = {{0, u"org.ejemplo.notas"_s, u"notas"_s, 0.5},
                   {1, u"org.ejemplo.web"_s, u"inicio"_s, 0.5},
                   {2, u"org.ejemplo.web"_s, u"correo"_s, 0.5}};
    strip.visible = {0, 1};
    strip.expanded = true;
    return strip;
}

TEST_F(BarShadowX11Test, TheStripBarsShadowFadesOutBeforeItsWindowsEdge) {
    const std::unique_ptr<TestClient> behind = startPattern();
    ASSERT_TRUE(behind);
    QImage before;
    ASSERT_NO_FATAL_FAILURE(showBehind(*behind, before));
    // Across the four quarters.
    const QPoint meet = quartersMeet(before);
    const QRect bar(meet.x() - 300, meet.y() - 33, 600, int(BarHeights::stripExpanded));
    auto* view = new StripBarView(expandedStrip());
    const std::unique_ptr<FloatingPanel> panel = open(bar, view);
    const QRect frame = ScreenSpace::toQt(panel->frame());
    const QRect glass = bar.adjusted(4, 3, -4, -3);
    expectWholeShadowRoom(before, frame, glass);
    shoot("strip-bar");

    // The bar takes the pointer; beside it, in the room of the shadow, the
    // pointer is over the window below.
    const xcb_window_t ours = topLevel(xcb_window_t(panel->winId()));
    const xcb_window_t below = topLevel(behind->window());
    EXPECT_TRUE(waitUntil([&] { return underPointer(bar.center()) == ours; }));
    for (const QPoint at :
         {QPoint(bar.left() + 40, bar.bottom() + 12), QPoint(bar.left() + 40, bar.top() - 6),
          QPoint(bar.left() - 10, bar.center().y())}) {
        EXPECT_TRUE(waitUntil([&] { return underPointer(at) == below; }))
            << "at " << at.x() << "," << at.y();
    }
}

// The expanded tab bar, a pill lifted by a drag: the pill's shadow too
// fades out before the window's edge.
TEST_F(BarShadowX11Test, ALiftedTabsShadowFadesOutBeforeItsWindowsEdge) {
    const std::unique_ptr<TestClient> behind = startPattern();
    ASSERT_TRUE(behind);
    QImage before;
    ASSERT_NO_FATAL_FAILURE(showBehind(*behind, before));
    const QPoint meet = quartersMeet(before);
    const QRect bar(meet.x() - 300, meet.y() - 20, 600, int(BarHeights::tabsExpanded));
    TabsContent tabs;
    tabs.tabs = {{0, u"org.ejemplo.web"_s, u"inicio"_s}, {1, u"org.ejemplo.web"_s, u"correo"_s}};
    tabs.active = 0;
    tabs.expanded = true;
    auto* view = new CompactTabsView(tabs);
    const std::unique_ptr<FloatingPanel> panel = open(bar, view);
    ASSERT_TRUE(waitUntil([&] { return view->pills()->pillWidgets().size() == 2; }));
    // The second pill, over the black quarter, lifted in place.
    TabPill* pill = view->pills()->pillWidgets()[1];
    view->pills()->pressed(pill, 0);
    view->pills()->dragged(pill, TabBarView::dragStart);
    view->pills()->dragged(pill, 0);
    ASSERT_TRUE(pill->lifted());
    const QRect frame = ScreenSpace::toQt(panel->frame());
    const QRect lifted(pill->mapToGlobal(QPoint()), pill->size());
    expectWholeShadowRoom(before, frame, lifted);
    shoot("tab-bar-lifted");
}

}  // namespace
}  // namespace ordivo::x11test
