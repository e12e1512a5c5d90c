// Where the coach's panels open, how they follow their card's height, and
// that only the main one takes the keyboard.
#include "focus/focus_panels.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "focus/focus_card.h"
#include "platform/input.h"
#include "platform/sim/sim_platform.h"

namespace ordivo {
namespace {

struct FocusPanelsTest : ::testing::Test {
    sim::SimPlatform platform;
    // Refers into platform, which therefore has to be declared first.
    sim::Desktop& desk = platform.desktop();

    // Y grows upwards here. The first screen loses 30 at its top and the second 40 at its bottom,
    // so a panel placed by the full frame instead of the visible one would show up as an offset.
    FocusPanelsTest() {
        sim::ScreenSetup first;
        first.frame = Rect(0, 0, 1920, 1080);
        first.visibleFrame = Rect(0, 0, 1920, 1050);
        desk.addScreen(first);
        sim::ScreenSetup second;
        second.frame = Rect(1920, 0, 1280, 800);
        second.visibleFrame = Rect(1920, 40, 1280, 760);
        desk.addScreen(second);
    }

    // Delivers pending deleteLater calls now, while platform still exists; members are destroyed
    // only after this body has run.
    ~FocusPanelsTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void pointerAt(Point p) { desk.injectMouse(EventType::MouseMoved, p); }
};

TEST_F(FocusPanelsTest, FramesFollowTheVisibleFrame) {
    // Centred, its card's top 0.16 of the height below the visible top.
    const Rect main = FocusPanels::mainFrame(Rect(0, 0, 1920, 1000), 440);
    // The panel is wider than its card: 440 plus a margin of 40 on either side.
    EXPECT_EQ(main.size.width, 520);
    EXPECT_EQ(main.size.height, 384);
    EXPECT_EQ(main.midX(), 960);
    EXPECT_EQ(main.maxY() - FocusPanels::kTop, 1000 - 160);
    // The nudge's card 16 in from the top-right corner.
    const Rect nudge = FocusPanels::nudgeFrame(Rect(1920, 40, 1280, 760));
    EXPECT_EQ(nudge.size.width, 420);
    EXPECT_EQ(nudge.maxX() - FocusPanels::kSide, 1920 + 1280 - 16);
    EXPECT_EQ(nudge.maxY() - FocusPanels::kTop, 800 - 16);
}

TEST_F(FocusPanelsTest, ResizeKeepsTheTopAndIgnoresHalfPoints) {
    const Rect frame(100, 200, 520, 300.3);
    EXPECT_EQ(FocusPanels::resized(frame, 216.4), std::nullopt);  // 300, 0.3 off
    // The card's 217 plus 84 makes 301, which is 0.7 from the present 300.3 and enough to resize.
    // The top stays at 500.3, so the bottom edge moves down by 0.7.
    const std::optional<Rect> taller = FocusPanels::resized(frame, 217);
    ASSERT_TRUE(taller);
    EXPECT_EQ(taller->size.height, 301);
    EXPECT_EQ(taller->maxY(), frame.maxY());
    EXPECT_EQ(taller->origin.x, 100);
}

TEST_F(FocusPanelsTest, PanelsOpenOnThePointersScreen) {
    FocusPanels panels;
    pointerAt(Point{2500, 300});
    panels.show(new QLabel(QStringLiteral("plan")), 440);
    panels.showNudge(new QLabel(QStringLiteral("aviso")));
    ASSERT_NE(panels.main(), nullptr);
    ASSERT_NE(panels.nudge(), nullptr);
    EXPECT_EQ(panels.main()->frame().midX(), 1920 + 640);
    // The card ends 16 inside the screen's edge and the panel's own margin adds 40, so the panel's
    // frame reaches 24 beyond that edge.
    EXPECT_EQ(panels.nudge()->frame().maxX(), 1920 + 1280 - 16 + 40);
    EXPECT_EQ(panels.main()->level(), 5);
    EXPECT_EQ(panels.main()->collectionBehavior(), 337u);
    EXPECT_EQ(panels.nudge()->windowTitle(), QStringLiteral("Rambel"));

    // Showing the main panel again replaces it and leaves the nudge alone.
    FloatingPanel* nudge = panels.nudge();
    // The screen is chosen at each show: the new main panel opens on the first screen while the
    // nudge stays on the second.
    pointerAt(Point{100, 100});
    panels.show(new QLabel(QStringLiteral("estado")), 440);
    EXPECT_EQ(panels.main()->frame().midX(), 960);
    EXPECT_EQ(panels.nudge(), nudge);
}

// The card reports its height and the panel grows downwards; Escape in the
// main panel closes it.
TEST_F(FocusPanelsTest, PanelFollowsItsCardAndEscapeCloses) {
    FocusPanels panels;
    int closed = 0;
    panels.onMainClosed = [&] { ++closed; };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("una línea"));
    column->addWidget(text);
    panels.show(content, 440);
    // Lets the layout settle, so that the height compared below is the final one.
    QCoreApplication::processEvents();
    FloatingPanel* panel = panels.main();
    const double top = panel->frame().maxY();
    auto* card = panel->findChild<FocusCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(panel->frame().size.height, card->naturalHeight() + 84);

    text->setMinimumHeight(200);
    // The label's new minimum travels up to the panel through posted layout requests, and handling
    // one may post another, so a single pass might not be enough.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(panel->frame().size.height, card->naturalHeight() + 84);
    // Without this the height check above would also pass if neither the card nor the panel had
    // grown.
    EXPECT_GT(card->naturalHeight(), 200);
    EXPECT_EQ(panel->frame().maxY(), top);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the card's parent widget, so the test does not depend on which window has
    // the keyboard.
    QCoreApplication::sendEvent(card->parentWidget(), &escape);
    EXPECT_EQ(panels.main(), nullptr);
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace ordivo
