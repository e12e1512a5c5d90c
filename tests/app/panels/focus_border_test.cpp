#include "app/panels/focus_border.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWindow>
#include <functional>

#include "app/app_state_fixture.h"
#include "app/defaults_keys.h"
#include "app/panels/floating_panel.h"
#include "engine/strip_controller.h"

using namespace ordivo;

namespace {

// The AppState fixture's monitor (1920 × 1080) and, right of it, a taller
// one, with an editor's window on the first and a browser's on the second;
// the editor has the focus. The border's controller runs without the
// window engine, so only its own observers and explicit refreshes move it.
class FocusBorderTest : public test::AppStateTest {
  protected:
    const Rect editorBorder{98, 98, 604, 404};
    const Rect browserBorder{1998, 198, 904, 704};
    std::int32_t editor = 0;
    std::int32_t browser = 0;

    FocusBorderTest() {
        sim::ScreenSetup tall;
        tall.uuid = QStringLiteral("SCREEN-B");
        tall.frame = Rect(1920, 0, 1200, 1920);
        desk.addScreen(tall);
        platform.clock().runPending();
        state = std::make_unique<AppState>();
        state->refreshScreens();
        editor = launch(QStringLiteral("com.example.editor"));
        browser = launch(QStringLiteral("com.example.browser"));
        open(browser, Rect(2000, 200, 900, 700));
        open(editor, Rect(100, 100, 600, 400));
    }

    FocusBorderController& border() { return state->focusBorder(); }
    const FloatingPanel& panel() { return border().panel(); }

    // Refreshes and lets the queued placement run.
    void place() {
        border().refresh();
        platform.clock().runPending();
    }

    void open(std::int32_t pid, const sim::WindowSetup& setup) {
        desk.focusWindow(desk.addWindow(pid, setup));
        platform.clock().runPending();
    }
    void open(std::int32_t pid, const Rect& frame) {
        sim::WindowSetup setup;
        setup.frame = frame;
        open(pid, setup);
    }

    // The border's frame in accessibility coordinates; none while hidden.
    std::optional<Rect> shown() {
        if (!panel().isVisible()) return std::nullopt;
        return Screens::toAX(panel().frame());
    }
};

}  // namespace

TEST_F(FocusBorderTest, FrameIsTheWindowFlippedAndGrownByTwoPoints) {
    const struct {
        Rect ax;
        Rect screen;
    } cases[] = {
        {Rect(100, 100, 600, 400), Rect(98, 578, 604, 404)},
        {Rect(0, 0, 1920, 1080), Rect(-2, -2, 1924, 1084)},
        // On the taller monitor, reaching above the first one's top edge.
        {Rect(2000, -300, 800, 600), Rect(1998, 778, 804, 604)},
        {Rect(10.5, 20.25, 100, 50), Rect(8.5, 1007.75, 104, 54)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusBorderController::borderFrame(c.ax), c.screen);
    }
}

TEST_F(FocusBorderTest, IsAClickThroughFloatingPanelThatNeverTakesTheFocus) {
    EXPECT_EQ(panel().level(), FloatingPanel::floatingLevel);
    EXPECT_EQ(panel().collectionBehavior(), 73u);
    EXPECT_TRUE(panel().ignoresMouseEvents());
    const Qt::WindowFlags flags = panel().windowHandle()->flags();
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);

    place();
    ASSERT_EQ(shown(), editorBorder);
    EXPECT_FALSE(panel().isKey());
    // Only the 2-point outline is drawn: the window shows through the
    // middle and past the rounded corners.
    ASSERT_EQ(panel().contentView()->size(), QSize(604, 404));
    QImage picture(604, 404, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    panel().contentView()->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb blue = QColor::fromRgbF(0.184f, 0.42f, 1.0f).rgba();
    EXPECT_EQ(picture.pixelColor(302, 0).rgba(), blue);
    EXPECT_EQ(picture.pixelColor(302, 1).rgba(), blue);
    EXPECT_EQ(picture.pixelColor(0, 202).rgba(), blue);
    EXPECT_EQ(picture.pixelColor(302, 3).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(302, 202).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(1, 1).alpha(), 0);
}

TEST_F(FocusBorderTest, WorkspaceNoticesMoveItWithoutTheEngine) {
    place();
    EXPECT_EQ(shown(), editorBorder);
    const struct {
        const char* name;
        std::function<void()> act;
        std::optional<Rect> expected;
    } steps[] = {
        {"activated", [&] { desk.activate(browser); }, browserBorder},
        {"hidden", [&] { desk.setHidden(browser, true); }, std::nullopt},
        {"activated again", [&] { desk.activate(editor); }, editorBorder},
        {"quit", [&] { desk.terminate(editor); }, std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        platform.clock().runPending();
        EXPECT_EQ(shown(), step.expected);
    }
}

// A desktop change alone places the border again: around the focused
// window where it stands now, or nowhere once it is gone.
TEST_F(FocusBorderTest, ADesktopChangeMovesOrHidesIt) {
    desk.addDesktop(display, sim::DesktopSetup{2, QStringLiteral("DESK-ONE-2"), 0, false});
    place();
    const AXElement window = desk.windowsOf(editor).constFirst();
    const Rect moved{300, 200, 500, 300};
    const struct {
        const char* name;
        std::function<void()> quietly;  // tells the border nothing
        std::int64_t desktop;
        std::optional<Rect> expected;
    } steps[] = {
        {"moved", [&] { desk.moveWindow(window, moved); }, 2, moved.insetBy(-2, -2)},
        {"closed", [&] { desk.closeWindow(window); }, 1, std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::optional<Rect> before = shown();
        step.quietly();
        platform.clock().runPending();
        EXPECT_EQ(shown(), before);
        desk.switchToDesktop(step.desktop);
        platform.clock().runPending();
        EXPECT_EQ(shown(), step.expected);
    }
}

// The curtain over a moving strip hides the border until it is taken away.
TEST_F(FocusBorderTest, HiddenWhileAStripCurtainIsUp) {
    place();
    ASSERT_EQ(shown(), editorBorder);
    bool applied = false;
    state->strips().slide(state->screens().first(), Rect(0, 0, 1920, 1080), {}, {}, 0, 400,
                          [&] { applied = true; });
    platform.clock().runPending();
    ASSERT_TRUE(applied);
    ASSERT_TRUE(state->strips().curtainShown());
    EXPECT_EQ(shown(), std::nullopt);
    platform.clock().advance(1.0);
    ASSERT_FALSE(state->strips().curtainShown());
    EXPECT_EQ(shown(), editorBorder);
}

TEST_F(FocusBorderTest, RefreshesWithinOneTurnPlaceOnce) {
    place();
    const std::uint64_t before = desk.axReads;
    place();
    const std::uint64_t one = desk.axReads - before;
    for (int i = 0; i < 10; ++i) border().refresh();
    platform.clock().runPending();
    EXPECT_GT(one, 0u);
    EXPECT_EQ(desk.axReads - before - one, one);
}

TEST_F(FocusBorderTest, SettingOffHidesItWhateverHappens) {
    place();
    ASSERT_TRUE(shown());

    platform.defaults().set(Keys::focusBorder, false);
    place();
    EXPECT_EQ(shown(), std::nullopt);
    desk.activate(browser);
    platform.clock().runPending();
    state->setMode(AppState::Mode::windows);
    state->setMode(AppState::Mode::off);
    platform.clock().runPending();
    EXPECT_EQ(shown(), std::nullopt);

    // Anything but a Boolean false leaves it on.
    platform.defaults().set(QStringLiteral("focusBorder"), QStringLiteral("no"));
    place();
    EXPECT_EQ(shown(), browserBorder);
}

TEST_F(FocusBorderTest, EditModeHidesItAndLeavingShowsItAgain) {
    place();
    for (AppState::Mode mode : {AppState::Mode::windows, AppState::Mode::grid}) {
        state->setMode(mode);
        platform.clock().runPending();
        EXPECT_EQ(shown(), std::nullopt) << AppState::caseName(mode).toStdString();
        state->setMode(AppState::Mode::off);
        platform.clock().runPending();
        EXPECT_EQ(shown(), editorBorder);
    }
}

TEST_F(FocusBorderTest, WindowsThatGetNoBorder) {
    const struct {
        const char* name;
        bool own;
        bool fullScreen;
        const char* subrole;
        bool frameReadable;
    } cases[] = {
        {"full screen", false, true, "AXStandardWindow", true},
        {"a dialog", false, false, "AXDialog", true},
        {"frame unreadable", false, false, "AXStandardWindow", false},
        {"our own window", true, false, "AXStandardWindow", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A window with a border first, so that hiding is what is seen.
        open(editor, Rect(100, 100, 600, 400));
        place();
        ASSERT_EQ(shown(), editorBorder);
        sim::WindowSetup setup;
        setup.fullScreen = c.fullScreen;
        setup.subrole = QString::fromLatin1(c.subrole);
        setup.positionReadable = c.frameReadable;
        open(c.own ? desk.ownPid() : editor, setup);
        place();
        EXPECT_EQ(shown(), std::nullopt);
    }
}

TEST_F(FocusBorderTest, WithoutACompositorOnlyTheOutlineCoversTheWindow) {
    platform.compositing().setComposited(false);
    place();
    // Around the larger window, then the smaller one: the outline must
    // follow the new size rather than keep parts of the old one.
    for (const std::int32_t pid : {browser, editor}) {
        desk.activate(pid);
        platform.clock().runPending();
        const QSize size = panel().size();
        const QRegion mask = panel().mask();
        SCOPED_TRACE(size.width());
        const QPoint edges[] = {{0, size.height() / 2},
                                {size.width() - 1, size.height() / 2},
                                {size.width() / 2, 0},
                                {size.width() / 2, size.height() - 1}};
        for (const QPoint& edge : edges) EXPECT_TRUE(mask.contains(edge)) << edge.x();
        EXPECT_FALSE(mask.contains(QPoint(size.width() / 2, size.height() / 2)));
        EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    }
}

// Square corners (the X11 frames') cut the window to the two-point ring
// exactly; rounded ones leave the corners out.
TEST(FocusBorderOutline, IsTheRingTheBorderCovers) {
    const struct {
        double radius;
        QPoint inside[4];
        QPoint outside[3];
    } cases[] = {
        {0, {{0, 0}, {1, 1}, {99, 59}, {50, 58}}, {{2, 2}, {97, 57}, {50, 30}}},
        {16, {{50, 0}, {0, 30}, {98, 30}, {50, 59}}, {{0, 0}, {1, 1}, {50, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const QRegion ring = FocusBorderController::outline(QSize(100, 60), c.radius);
        for (const QPoint& p : c.inside) EXPECT_TRUE(ring.contains(p)) << p.x() << "," << p.y();
        for (const QPoint& p : c.outside) EXPECT_FALSE(ring.contains(p)) << p.x() << "," << p.y();
    }
    const QRegion square = FocusBorderController::outline(QSize(100, 60), 0);
    EXPECT_EQ(square, QRegion(0, 0, 100, 60).subtracted(QRegion(2, 2, 96, 56)));
}

// Without a compositor the window is cut to the outline without drawing the
// border to find it: what the border paints solidly lies inside, what it
// leaves clear outside.
TEST_F(FocusBorderTest, TheWindowsOutlineIsWhatTheBorderPaints) {
    platform.compositing().setComposited(false);
    place();
    const QSize size = panel().size();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    panel().contentView()->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRegion mask = panel().mask();
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = picture.pixelColor(x, y).alpha();
            if ((alpha >= 192 && !mask.contains(QPoint(x, y))) ||
                (alpha == 0 && mask.contains(QPoint(x, y)))) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The border follows its window when it moves alone, and takes the outline
// of a new size when it is resized.
TEST_F(FocusBorderTest, FollowsAMovedOrResizedWindow) {
    platform.compositing().setComposited(false);
    place();
    const AXElement window = desk.windowsOf(editor).constFirst();
    const Rect steps[] = {
        {300, 200, 600, 400},  // moved
        {300, 200, 500, 300},  // resized
        {300, 200, 500, 300},  // left alone
        {120, 90, 700, 450},   // both
    };
    for (const Rect& frame : steps) {
        SCOPED_TRACE(frame.origin.x + frame.size.width);
        desk.moveWindow(window, frame);
        place();
        EXPECT_EQ(shown(), frame.insetBy(-2, -2));
        EXPECT_EQ(panel().mask(),
                  FocusBorderController::outline(panel().size(), border().radius()));
    }
}
