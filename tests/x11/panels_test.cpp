// Our floating panels on a real window manager, which raises what is clicked.
#include <xcb/xtest.h>

#include <QPainter>
#include <QProcess>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "companions/companion_controller.h"
#include "companions/companion_panel.h"
#include "companions/header_button.h"
#include "engine/window_manager.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

// Paints itself opaque and counts the presses it gets.
class Opaque : public QWidget {
  public:
    int presses = 0;

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkBlue); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A faint wash over its whole area and an opaque square in its middle, as
// the grid editor's scrim and a tile.
class Faint : public QWidget {
  public:
    int presses = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 87));
        painter.fillRect(rect().adjusted(width() / 3, height() / 3, -width() / 3, -height() / 3),
                         Qt::darkBlue);
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class PanelsTest : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }

    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(px),
                            std::int16_t(py), 0);
        x.sync();
    }
    bool viewable(std::uint32_t window) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(x.raw(), xcb_get_window_attributes(x.raw(), window),
                                            nullptr),
            &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    bool onEveryDesktop(std::uint32_t window) {
        return x.cardinals(window, "_NET_WM_DESKTOP") == QList<std::uint32_t>{0xFFFFFFFFu};
    }
    // Whether the pointer is over `window` (or a window in it) to the server.
    bool pointerIn(std::uint32_t window) {
        for (xcb_window_t w = x.root(); w;) {
            if (w == window) return true;
            std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
                xcb_query_pointer_reply(x.raw(), xcb_query_pointer(x.raw(), w), nullptr),
                &std::free);
            w = reply ? reply->child : 0;
        }
        return false;
    }
    // Whether `upper` is stacked above `lower` among the managed windows.
    bool above(std::uint32_t upper, std::uint32_t lower) {
        const QList<std::uint32_t> order = x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING");
        return order.contains(upper) && order.contains(lower) &&
               order.indexOf(upper) > order.indexOf(lower);
    }
};

TEST_F(PanelsTest, AClickOnAPanelLeavesTheHigherLevelsAboveIt) {
    auto* gridContent = new Opaque;
    FloatingPanel grid(Rect(0, 0, 600, 500), QStringLiteral("Grid"), 3,
                       FloatingPanel::allDesktopsBehavior);
    grid.setContentView(new FirstMouseHostingView(gridContent));
    FloatingPanel bar(Rect(100, 20, 300, 60), QStringLiteral("Barra"), 4,
                      FloatingPanel::allDesktopsBehavior);
    bar.setContentView(new FirstMouseHostingView(new Opaque));
    grid.orderFrontRegardless();
    bar.orderFrontRegardless();
    const auto g = std::uint32_t(grid.winId()), b = std::uint32_t(bar.winId());
    ASSERT_TRUE(waitUntil([&] { return above(b, g); }));

    // The grid's middle, away from the bar (root coordinates, y down).
    const QRect inRoot = grid.geometry();
    fake(XCB_MOTION_NOTIFY, 0, inRoot.center().x(), inRoot.top() + 60);
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    ASSERT_TRUE(waitUntil([&] { return gridContent->presses == 1; }));
    EXPECT_TRUE(waitUntil([&] { return above(b, g); }, 3000)) << "the clicked grid stayed on top";
}

// Every manager must map the panel, keep it on every desktop, and do both
// again when it is shown a second time (the manager forgot its hints when
// it was hidden).
TEST_F(PanelsTest, APanelForEveryDesktopShowsOnEveryDesktop) {
    FloatingPanel panel(Rect(40, 40, 300, 200), QStringLiteral("Panel"), 3,
                        FloatingPanel::allDesktopsBehavior);
    panel.setContentView(new FirstMouseHostingView(new Opaque));
    const auto w = std::uint32_t(panel.winId());
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing ? "shown again" : "first shown");
        panel.orderFrontRegardless();
        ASSERT_TRUE(waitUntil([&] { return viewable(w) && onEveryDesktop(w); }))
            << "viewable " << viewable(w) << ", on every desktop " << onEveryDesktop(w);
        x.switchDesktop(1 - showing);
        x.sync();
        // The switch is done once the manager says so; the panel stays.
        ASSERT_TRUE(waitUntil([&] {
            return x.cardinals(x.root(), "_NET_CURRENT_DESKTOP").value(0) == 1u - showing;
        }));
        EXPECT_TRUE(waitUntil([&] { return viewable(w); }));
        panel.orderOut();
        ASSERT_TRUE(waitUntil([&] { return !viewable(w); }));
    }
}

// The editor's overlay in windows mode: the windows below keep their clicks,
// whether the panel was click-through from the start or became so, and
// whatever compositing manager runs; in grid mode it takes them again.
TEST_F(PanelsTest, AClickThroughPanelLetsClicksReachTheWindowBelow) {
    if (qEnvironmentVariable("ORDIVO_TEST_COMPOSITOR", QStringLiteral("none")) != u"none") {
        ASSERT_TRUE(waitUntil([] {
            Platform::current().compositor().refresh();
            return Platform::current().compositor().composited();
        })) << "the compositing manager never took the screen";
    }
    std::unique_ptr<TestClient> below = TestClient::start(
        {QStringLiteral("--report-buttons"), QStringLiteral("--pos"), QStringLiteral("200,200"),
         QStringLiteral("--size"), QStringLiteral("300x200")});
    ASSERT_NE(below, nullptr);
    std::optional<Rect> target;
    ASSERT_TRUE(waitUntil([&] { return (target = x.clientRect(below->window())).has_value(); }));
    for (const bool fromTheStart : {true, false}) {
        SCOPED_TRACE(fromTheStart ? "click-through from the start" : "made click-through");
        auto* content = new Opaque;
        FloatingPanel overlay(Rect(0, 0, 1280, 800), QStringLiteral("Overlay"), 3,
                              FloatingPanel::allDesktopsBehavior);
        overlay.setContentView(new FirstMouseHostingView(content));
        if (fromTheStart) overlay.setIgnoresMouseEvents(true);
        overlay.orderFrontRegardless();
        const auto w = std::uint32_t(overlay.winId());
        ASSERT_TRUE(waitUntil([&] { return viewable(w) && above(w, below->window()); }));
        if (!fromTheStart) overlay.setIgnoresMouseEvents(true);

        const int clicks = int(below->output().count(QStringLiteral("button 1")));
        fake(XCB_MOTION_NOTIFY, 0, int(target->midX()), int(target->midY()));
        // The window manager may take a moment to shape its frame.
        EXPECT_TRUE(waitUntil([&] { return pointerIn(below->window()); }))
            << "the overlay or its frame is in the way";
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
        EXPECT_TRUE(waitUntil([&] {
            return below->output().count(QStringLiteral("button 1")) == clicks + 1;
        })) << "the window below never got the click: "
            << below->output().join(u';').toStdString();
        EXPECT_EQ(content->presses, 0);

        // Back to taking clicks, frame and all (the grid mode).
        overlay.setIgnoresMouseEvents(false);
        EXPECT_TRUE(waitUntil([&] { return pointerIn(w); })) << "the overlay stayed out of the way";
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
        EXPECT_TRUE(waitUntil([&] { return content->presses == 1; }));
    }
}

// Without a compositor a panel is cut to what it paints; one that takes
// clicks everywhere keeps its faint parts, and they take the click.
TEST_F(PanelsTest, APanelTakingClicksEverywhereTakesThemOnItsFaintParts) {
    std::unique_ptr<TestClient> below = TestClient::start(
        {QStringLiteral("--report-buttons"), QStringLiteral("--pos"), QStringLiteral("100,100"),
         QStringLiteral("--size"), QStringLiteral("200x200")});
    ASSERT_NE(below, nullptr);
    auto* content = new Faint;
    // Over the whole screen; the client lies under its faint top left part.
    FloatingPanel grid(Rect(0, 0, 1280, 800), QStringLiteral("Grid"), 3,
                       FloatingPanel::allDesktopsBehavior);
    grid.setContentView(new FirstMouseHostingView(content));
    grid.setTakesClicksEverywhere(true);
    grid.orderFrontRegardless();
    const auto w = std::uint32_t(grid.winId());
    ASSERT_TRUE(waitUntil([&] { return viewable(w) && above(w, below->window()); }));

    fake(XCB_MOTION_NOTIFY, 0, 200, 200);
    EXPECT_TRUE(waitUntil([&] { return pointerIn(w); }))
        << "the faint part is cut away; the panel is at " << describe(x.clientRect(w));
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    EXPECT_TRUE(waitUntil([&] { return content->presses == 1; }));
    EXPECT_EQ(below->output().count(QStringLiteral("button 1")), 0);

    // Click-through, it lets the click go below after all.
    grid.setIgnoresMouseEvents(true);
    EXPECT_TRUE(waitUntil([&] { return pointerIn(below->window()); }));
}

// A companion's panel beside a real window that the engine keeps in the
// slot the companion is docked to.
class CompanionPanelsTest : public PanelsTest {
  protected:
    std::unique_ptr<AppState> state;

    void TearDown() override {
        state.reset();
        PanelsTest::TearDown();
    }
    bool hasState(std::uint32_t window, const char* name) {
        return x.cardinals(window, "_NET_WM_STATE").contains(x.atom(name));
    }
};

TEST_F(CompanionPanelsTest, ANotesPanelFillsItsSlotAtTheNormalLevelAndTakesTheFirstClick) {
    std::unique_ptr<TestClient> editor = TestClient::start(
        {QStringLiteral("--class"), QStringLiteral("OrdivoEditor"), QStringLiteral("--pos"),
         QStringLiteral("40,40"), QStringLiteral("--size"), QStringLiteral("400x300"),
         QStringLiteral("--pattern")});
    ASSERT_TRUE(editor);
    QString bundle;
    ASSERT_TRUE(waitUntil([&] {
        const auto app = Platform::current().apps().byPid(editor->pid());
        if (app) bundle = app->bundleIdentifier;
        return !bundle.isEmpty();
    }));
    const AXElement window = windowElement(editor->pid(), editor->window());
    ASSERT_TRUE(window.isValid());

    state = std::make_unique<AppState>();
    state->refreshScreens();
    ASSERT_FALSE(state->screens().isEmpty());
    Workspace ws = state->library().active();
    ScreenLayout layout;
    layout.screenKey = state->screens().first().layoutKey();
    Slot main = Slot::fresh(Rect(0, 0, 1, 1));
    main.apps = {bundle};
    layout.slots = {main};
    ws.screens = {layout};
    state->save(ws);
    state->windows().start();
    state->openCompanion(Companion::notes, main.id);

    const std::optional<Slot> notes = state->library().active().screens.first().companion(main.id);
    ASSERT_TRUE(notes);
    FloatingPanel* panel = state->companions().panel(notes->id);
    ASSERT_TRUE(panel);
    const auto p = std::uint32_t(panel->winId());
    // The panel stands on the slot's rectangle, beside the window in the
    // slot it is docked to.
    const Rect expected = state->screens().first().appKitFrame(notes->rect, state->gap());
    const QRect inRoot = ScreenSpace::toQt(expected);
    const Rect want(inRoot.x(), inRoot.y(), inRoot.width(), inRoot.height());
    std::optional<Rect> got;
    EXPECT_TRUE(waitUntil([&] {
        got = x.clientRect(p);
        return viewable(p) && got == want;
    })) << describe(got)
        << " instead of " << describe(want);
    const Rect mainFrame = state->screens().first().appKitFrame(
        state->library().active().screens.first().slots.first().rect, state->gap());
    std::optional<Rect> windowFrame;
    EXPECT_TRUE(waitUntil([&] {
        windowFrame = AX::frame(window);
        return windowFrame && windowFrame->maxX() <= want.minX() && windowFrame->width() > 600;
    })) << describe(windowFrame)
        << " beside " << describe(mainFrame);
    if (const QByteArray shot = qgetenv("ORDIVO_X11_SHOT"); !shot.isEmpty()) {
        waitUntil([] { return false; }, 1000);
        QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QString::fromLocal8Bit(shot)});
    }

    // Normal level, this desktop only: another window goes over it.
    EXPECT_FALSE(hasState(p, "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(onEveryDesktop(p));
    std::unique_ptr<TestClient> cover = TestClient::start(
        {QStringLiteral("--class"), QStringLiteral("OrdivoCover"), QStringLiteral("--pos"),
         QStringLiteral("%1,%2").arg(inRoot.x() + 20).arg(inRoot.y() + 200),
         QStringLiteral("--size"), QStringLiteral("200x200")});
    ASSERT_TRUE(cover);
    x.activate(cover->window());
    EXPECT_TRUE(waitUntil([&] { return above(cover->window(), p); }))
        << "the panel stays above other windows";
    cover.reset();

    // The editor has the focus; one click on the close button acts at once.
    x.activate(editor->window());
    HeaderButton* close = state->companions().content(notes->id)->closeButton();
    const QPoint centre = close->mapToGlobal(close->rect().center());
    fake(XCB_MOTION_NOTIFY, 0, centre.x(), centre.y());
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    EXPECT_TRUE(waitUntil([&] {
        return !state->library().active().screens.first().companion(main.id).has_value();
    })) << "the first click on the panel did nothing";
    EXPECT_TRUE(waitUntil([&] { return !viewable(p); }));
}

}  // namespace
}  // namespace ordivo::x11test
