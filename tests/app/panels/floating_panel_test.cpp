/*
 * Checks the conversion between the application's screen coordinates and Qt's, and the floating
 * panels placed with it. The application measures y upwards from the bottom of the first screen,
 * while Qt measures it downwards from the top. The panel tests put a panel exactly over an
 * ordinary active window, then watch which of the two gets clicks, activation and the keyboard.
 * Clicks are sent to a window handle rather than to a widget, so they pass through the panel's own
 * event handling, and short waits let the resulting events run before the state is checked.
 */
#include "app/panels/floating_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "app/panels/screen_space.h"
#include "platform/sim/sim_platform.h"
#include "style/picture_cache.h"

using namespace ordivo;

// Qt's y is the first screen's bottom edge minus the top of the rect (y + height). A 50-high rect
// at y 0 gives 900 - 50 = 850, and a 1080-high screen at y 0 gives 900 - 1080 = -180, above Qt's
// origin. With a first screen at (100, 50) sized 800 by 600, the bottom is 650, so a 10-high rect
// at y 0 lands at 640.
TEST(ScreenSpaceTest, FlipsAgainstTheFirstScreen) {
    const QRect first(0, 0, 1440, 900);
    const struct {
        Rect screen;
        QRect qt;
    } cases[] = {
        {Rect(0, 0, 100, 50), QRect(0, 850, 100, 50)},               // bottom-left corner
        {Rect(0, 850, 1440, 50), QRect(0, 0, 1440, 50)},             // top strip
        {Rect(1440, 0, 1920, 1080), QRect(1440, -180, 1920, 1080)},  // taller screen to the right
        {Rect(10.4, 20.6, 99.8, 30), QRect(10, 849, 100, 30)},       // edges round to whole pixels
    };
    // Rounding applies to edges, not to sizes. In the last case x runs from 10.4 to 110.2, giving
    // 10 to 110 and a width of 100; y runs from 849.4 to 879.4, giving 849 to 879 and a height of
    // 30.
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenSpace::toQt(c.screen, first), c.qt);
    }
    const Rect back = ScreenSpace::fromQt(QRect(1440, -180, 1920, 1080), first);
    EXPECT_EQ(back, Rect(1440, 0, 1920, 1080));
    // A first screen that does not sit at the origin of Qt's desktop.
    EXPECT_EQ(ScreenSpace::toQt(Rect(0, 0, 10, 10), QRect(100, 50, 800, 600)),
              QRect(100, 640, 10, 10));
}

TEST(ScreenSpaceTest, FlipsAgainstThePlatformsFirstDisplay) {
    // The engine places windows against the platform's displays; panels must
    // land where it does even when Qt's own screen is another size.
    sim::SimPlatform platform;
    sim::ScreenSetup laptop;
    laptop.frame = Rect(0, 0, 1440, 900);
    platform.desktop().addScreen(laptop);
    sim::ScreenSetup side;
    side.frame = Rect(1440, 0, 1920, 1080);
    platform.desktop().addScreen(side);
    // If Qt's screen were also 900 high, both sources would give the same results and the test
    // could not tell them apart.
    ASSERT_NE(QGuiApplication::primaryScreen()->geometry().height(), 900);

    EXPECT_EQ(ScreenSpace::toQt(Rect(0, 850, 1440, 50)), QRect(0, 0, 1440, 50));
    EXPECT_EQ(ScreenSpace::fromQt(QRect(1440, -180, 1920, 1080)), Rect(1440, 0, 1920, 1080));
    // The top edge is at 800 + 100 = 900, the full height of the laptop screen, so Qt's y must be
    // 0.
    FloatingPanel panel(Rect(100, 800, 300, 100), QStringLiteral("Barra"), 4,
                        FloatingPanel::allDesktopsBehavior);
    EXPECT_EQ(panel.geometry(), QRect(100, 0, 300, 100));
    EXPECT_EQ(panel.frame(), Rect(100, 800, 300, 100));
}

namespace {

// A normal window of this application that the user is working in.
struct PanelTest : ::testing::Test {
    // Declared first so that it exists before the windows are made and is destroyed after them.
    sim::SimPlatform platform;
    QWidget front;
    QPushButton* frontButton = new QPushButton(QStringLiteral("below"), &front);

    PanelTest() {
        // The same rect as in `makePanel`, so any point on the panel also lies over this window
        // and its button.
        front.setGeometry(ScreenSpace::toQt(Rect(40, 40, 400, 300)));
        frontButton->setGeometry(0, 0, 400, 300);
        front.show();
        QApplication::setActiveWindow(&front);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&front));
    }

    // Hosts a widget in a level-5 all-desktops panel over the front window.
    FloatingPanel* makePanel(QWidget* root) {
        // The fixture owns the panel through `panels`; the returned pointer is valid until the
        // test ends and must not be deleted.
        auto* panel = new FloatingPanel(Rect(40, 40, 400, 300), QStringLiteral("Panel"), 5,
                                        FloatingPanel::allDesktopsBehavior);
        panel->setContentView(new FirstMouseHostingView(root));
        panels.emplace_back(panel);
        return panel;
    }

    // Where an X server sends a click: the topmost shown window at the point
    // that takes input.
    static QWindow* windowForClick(const QPoint& global, const std::vector<QWindow*>& frontToBack) {
        // `QTest::mouseClick` delivers to whatever window it is given, without asking what lies on
        // top, so this lookup makes that choice. The caller supplies the stacking order, and null
        // means that no window takes the click.
        for (QWindow* window : frontToBack) {
            if (window->isVisible() && window->geometry().contains(global) &&
                !(window->flags() & Qt::WindowTransparentForInput)) {
                return window;
            }
        }
        return nullptr;
    }

    // Declared last, so the panels are destroyed before the front window and the platform.
    std::vector<std::unique_ptr<FloatingPanel>> panels;
};

}  // namespace

TEST_F(PanelTest, MadeFromFrameTitleLevelAndBehaviour) {
    FloatingPanel grid(Rect(0, 70, 1440, 800), QStringLiteral("Grid Monitor"), 3,
                       FloatingPanel::allDesktopsBehavior);
    FloatingPanel tabs(Rect(10, 10, 200, 30), QStringLiteral("Pestañas"), 0,
                       FloatingPanel::thisDesktopBehavior);
    EXPECT_EQ(grid.frame(), Rect(0, 70, 1440, 800));
    EXPECT_EQ(grid.windowTitle(), QStringLiteral("Grid Monitor"));
    EXPECT_EQ(grid.level(), 3);
    EXPECT_TRUE(grid.joinsAllDesktops());
    EXPECT_FALSE(tabs.joinsAllDesktops());
    // Stacking follows the level: 3 stays on top, 0 does not.
    EXPECT_TRUE(grid.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(tabs.windowHandle()->flags() & Qt::WindowStaysOnTopHint)
        << "level 0 is a normal window";
    for (FloatingPanel* panel : {&grid, &tabs}) {
        const Qt::WindowFlags flags = panel->windowHandle()->flags();
        EXPECT_TRUE(flags & Qt::FramelessWindowHint);
        EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
        // Being able to become key does not conflict with refusing focus above: the refusal holds
        // until a click on something that takes typing.
        EXPECT_TRUE(panel->canBecomeKey());
    }
    grid.setFrame(Rect(5, 6, 70, 80));
    EXPECT_EQ(grid.frame(), Rect(5, 6, 70, 80));
}

TEST_F(PanelTest, ShowingAndClickingNeverTakesActivation) {
    auto* button = new QPushButton(QStringLiteral("Listo"));
    FloatingPanel* panel = makePanel(button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    panel->orderFrontRegardless();
    QTest::qWait(20);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &front);

    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::qWait(20);
    EXPECT_EQ(clicked.count(), 1) << "the first click acts on the control";
    EXPECT_EQ(QApplication::activeWindow(), &front);
    // A button needs no typing, so clicking it must not make the panel key, unlike the text field
    // in the next test.
    EXPECT_FALSE(panel->isKey());

    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PanelTest, ClickedTextFieldTakesTypingAndGivesTheKeyboardBack) {
    auto* field = new QLineEdit;
    FloatingPanel* panel = makePanel(field);
    panel->orderFrontRegardless();
    QTest::qWait(20);

    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::qWait(20);
    EXPECT_TRUE(panel->isKey());
    QTest::keyClicks(field, QStringLiteral("hola"));
    EXPECT_EQ(field->text(), QStringLiteral("hola"));

    // Activating the front window stands for the user going back to their work, and the panel must
    // then let go of the keyboard.
    QApplication::setActiveWindow(&front);
    front.activateWindow();
    QTest::qWait(20);
    EXPECT_FALSE(panel->isKey());
    EXPECT_TRUE(panel->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus)
        << "a panel that gave the keyboard up takes no focus again until clicked";
}

TEST_F(PanelTest, ClickThroughPanelPassesTheClickBelow) {
    auto* button = new QPushButton(QStringLiteral("on the panel"));
    FloatingPanel* panel = makePanel(button);
    QSignalSpy panelClicks(button, &QPushButton::clicked);
    QSignalSpy frontClicks(frontButton, &QPushButton::clicked);
    panel->orderFrontRegardless();
    // Kept to show that the switch reuses the same native window. Changing window flags on a
    // widget can recreate or hide it, which the next checks would reveal.
    QWindow* const window = panel->windowHandle();

    panel->setIgnoresMouseEvents(true);
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_EQ(panel->windowHandle(), window) << "switched on the live window, not a new one";
    EXPECT_TRUE(panel->isVisible());
    const QPoint global = panel->geometry().center();
    QWindow* target = windowForClick(global, {window, front.windowHandle()});
    ASSERT_EQ(target, front.windowHandle());
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    // A platform that hands the panel the click anyway still reaches no control.
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
    // Two clicks were sent but only the one aimed at the front window may count; the one forced
    // onto the panel adds to neither total.
    EXPECT_EQ(frontClicks.count(), 1);
    EXPECT_EQ(panelClicks.count(), 0);

    panel->setIgnoresMouseEvents(false);
    EXPECT_EQ(windowForClick(global, {window, front.windowHandle()}), window);
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
    EXPECT_EQ(panelClicks.count(), 1);
}

TEST_F(PanelTest, HostedContentNeverChangesTheFrame) {
    auto* big = new QWidget;
    // Far larger than the 400 by 300 panel. Qt normally grows a window to its layout's minimum
    // size, which must not happen here.
    big->setMinimumSize(2000, 1500);
    FloatingPanel* panel = makePanel(big);
    panel->orderFrontRegardless();
    const Rect frame = panel->frame();
    EXPECT_EQ(frame, Rect(40, 40, 400, 300));
    EXPECT_EQ(panel->contentView()->size(), QSize(400, 300));

    auto* other = new QWidget;
    // The opposite case, swapped in while the panel is shown: content fixed at 10 by 10 must not
    // shrink it.
    other->setFixedSize(10, 10);
    panel->setContentView(new FirstMouseHostingView(other));
    QTest::qWait(10);
    EXPECT_EQ(panel->frame(), frame);
}

TEST_F(PanelTest, HiddenPanelKeepsNoSurfaceAndPaintsAllOfItAgain) {
    auto* button = new QPushButton(QStringLiteral("Listo"));
    FloatingPanel* panel = makePanel(button);
    panel->orderFrontRegardless();
    QTest::qWait(20);
    ASSERT_NE(panel->backingStore(), nullptr);
    EXPECT_EQ(panel->backingStore()->size(), panel->size());
    const qsizetype shownLayers = PictureCache::budget(PictureCache::Kind::Layer);

    panel->orderOut();
    // An area of at most 1 accepts both an empty surface and a single-pixel one.
    EXPECT_LE(panel->backingStore()->size().width() * panel->backingStore()->size().height(), 1);
    EXPECT_LE(PictureCache::budget(PictureCache::Kind::Layer), shownLayers)
        << "the pictures kept follow the panels shown";

    // Shown again, the surface is the panel's size and holds the content.
    QSignalSpy clicked(button, &QPushButton::clicked);
    panel->orderFrontRegardless();
    QTest::qWait(20);
    EXPECT_EQ(panel->backingStore()->size(), panel->size());
    // The cast works for a backing store that paints into a `QImage`; any other kind stops the
    // test here.
    const auto* surface = dynamic_cast<QImage*>(panel->backingStore()->paintDevice());
    ASSERT_NE(surface, nullptr);
    // Image pixels are device pixels, hence the scaling by the ratio. The panel's background is
    // translucent, so an alpha above 0 means that something was painted at this point.
    EXPECT_GT(qAlpha(surface->pixel(QPoint(100, 100) * surface->devicePixelRatio())), 0)
        << "the button is painted again, not only what changed";
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 1);
}
