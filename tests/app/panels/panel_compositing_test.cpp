#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "agents/ask_bubble.h"
#include "app/editor/edit_toolbar.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "clipboard/lumbra_drop_view.h"
#include "companions/bar_painting.h"
#include "finding/palette_view.h"
#include "focus/focus_panels.h"
#include "platform/sim/sim_platform.h"
#include "style/backgrounds.h"
#include "style/theme.h"

using namespace ordivo;

namespace {

const QMargins kRoom(30, 10, 30, 48);

// A glass capsule that leaves its panel's shadow room around it.
class Bar : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        const auto* panel = qobject_cast<FloatingPanel*>(window());
        const QMargins room = panel ? panel->shadowMargins() : kRoom;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgGlass{Shape::capsule(), std::nullopt, !room.isNull()}.paint(
            p, QRectF(rect().marginsRemoved(room)));
    }
};

// Paints one opaque patch where it is told.
class Patch : public QWidget {
  public:
    QRect where;

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(where, Qt::darkBlue); }
};

struct CompositingTest : ::testing::Test {
    sim::SimPlatform platform;
    const Rect frame{100, 200, 460, 112};  // the bar and its shadow room
    FloatingPanel panel{frame, QStringLiteral("Barra"), 4, FloatingPanel::allDesktopsBehavior};

    CompositingTest() {
        panel.setContentView(new FirstMouseHostingView(new Bar));
        panel.setShadowMargins(kRoom);
    }
    // The centre alpha of the glass as it paints now.
    static int glassAlpha() {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        BgGlass{Shape::roundedRect(4), std::nullopt, false}.paint(p, QRectF(0, 0, 40, 40));
        p.end();
        return qAlpha(image.pixel(20, 30));
    }
};

}  // namespace

TEST_F(CompositingTest, WithoutACompositorTheShadowRoomGoesAndTheGlassTurnsOpaque) {
    const QRect whole = ScreenSpace::toQt(frame);
    EXPECT_EQ(panel.geometry(), whole);
    EXPECT_EQ(panel.shadowMargins(), kRoom);
    EXPECT_FALSE(Theme::opaqueBase());
    const int translucent = glassAlpha();

    platform.compositing().setComposited(false);
    EXPECT_EQ(panel.geometry(), whole.marginsRemoved(kRoom)) << "no black shadow margin";
    EXPECT_EQ(panel.frame(), frame) << "the owner's frame is kept";
    EXPECT_EQ(panel.shadowMargins(), QMargins());
    EXPECT_TRUE(Theme::opaqueBase());
    EXPECT_GE(glassAlpha(), 234) << "the opaque base (0.92 and more)";
    // Unblurred translucent glass is nearly as dense, but lets some through.
    EXPECT_LT(translucent, glassAlpha());

    panel.setFrame(Rect(0, 0, 300, 100));
    EXPECT_EQ(panel.frame(), Rect(0, 0, 300, 100));

    platform.compositing().setComposited(true);
    EXPECT_EQ(panel.geometry(), ScreenSpace::toQt(Rect(0, 0, 300, 100)));
    EXPECT_EQ(panel.shadowMargins(), kRoom);
}

// A panel whose room passes clicks takes the pointer on its content alone,
// while a compositor shows the room; without one the room is cut away and
// the whole (smaller) window takes it. The content keeps its frame.
TEST_F(CompositingTest, ARoomThatPassesClicksIsLeftOutOfTheInputArea) {
    const Rect content = panel.contentFrame();
    EXPECT_EQ(ScreenSpace::toQt(content), ScreenSpace::toQt(frame).marginsRemoved(kRoom));
    EXPECT_TRUE(panel.inputArea().isNull()) << "the room takes clicks until told otherwise";
    panel.setRoomPassesClicks(true);
    EXPECT_EQ(panel.inputArea(), QRect(QPoint(30, 10), QSize(400, 54)));

    platform.compositing().setComposited(false);
    EXPECT_TRUE(panel.inputArea().isNull());
    EXPECT_EQ(panel.contentFrame(), content);

    platform.compositing().setComposited(true);
    panel.setFrame(Rect(100, 200, 460, 140));  // the content grows by 28
    EXPECT_EQ(panel.inputArea(), QRect(QPoint(30, 10), QSize(400, 82)));
    panel.setShadowMargins(QMargins());
    EXPECT_TRUE(panel.inputArea().isNull());
    EXPECT_EQ(panel.contentFrame(), panel.frame());
}

TEST_F(CompositingTest, WithoutACompositorTheShownPanelIsCutToItsGlass) {
    platform.compositing().setComposited(false);
    panel.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QRegion mask = panel.mask();
    const QRect bar = panel.rect();
    EXPECT_TRUE(mask.contains(bar.center()));
    EXPECT_TRUE(mask.contains(QPoint(bar.center().x(), 1)));
    // The capsule's round ends leave the corners to the desktop below.
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_FALSE(mask.contains(QPoint(bar.right() - 1, bar.bottom() - 1)));

    platform.compositing().setComposited(true);
    EXPECT_TRUE(panel.mask().isEmpty()) << "translucent again: nothing cut";
}

TEST_F(CompositingTest, WithoutACompositorTheOutlineFollowsWhatTheContentPaintsNext) {
    platform.compositing().setComposited(false);
    auto* patch = new Patch;
    patch->where = QRect(0, 0, 40, 40);
    FloatingPanel grid(Rect(0, 0, 400, 300), QStringLiteral("Grid"), 3,
                       FloatingPanel::allDesktopsBehavior);
    grid.setContentView(new FirstMouseHostingView(patch));
    grid.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_TRUE(grid.mask().contains(QPoint(20, 20)));
    EXPECT_FALSE(grid.mask().contains(QPoint(200, 150)));

    // A tile turns opaque in the middle, with no resize or show in between.
    patch->where = QRect(150, 100, 100, 100);
    patch->update();
    EXPECT_TRUE(QTest::qWaitFor([&grid] { return grid.mask().contains(QPoint(200, 150)); }));
    EXPECT_FALSE(grid.mask().contains(QPoint(20, 20)));
}

TEST(SystemCompositorTest, QtsOffscreenPlatformBlendsNothing) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(makeSystemCompositor()->composited());
}

// Each panel whose glass casts a shadow leaves the glass the whole room of
// it on every side, so that under a compositor the shadow fades out before
// the window's edge instead of ending in a hard-edged band.
TEST(ShadowRoomTest, EveryShadowedGlassPanelLeavesTheWholeRoom) {
    sim::SimPlatform platform;
    // The room depends on the shadow alone, not on the glass's shape or tint.
    const QMargins whole = BgGlass{Shape::capsule(), std::nullopt, true}.shadowRoom();
    const struct {
        const char* panel;
        QMargins room;
    } cases[] = {
        {"palette", PaletteView::shadowRoom()},
        {"Lumbra drop", LumbraDropView::shadowRoom()},
        // The toolbar always leaves 8 points around its capsule too.
        {"edit toolbar", EditToolbar::shadowRoom() + QMargins(8, 8, 8, 8)},
        {"question bubble", QMargins(int(AskBubble::sideRoom), int(AskBubble::topRoom),
                                     int(AskBubble::sideRoom), int(AskBubble::bottomRoom))},
        {"tab and strip bars", BarRoom::margins()},
        {"focus coach and nudge", QMargins(int(FocusPanels::kSide), int(FocusPanels::kTop),
                                           int(FocusPanels::kSide), int(FocusPanels::kBelow))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        EXPECT_GE(c.room.left(), whole.left());
        EXPECT_GE(c.room.top(), whole.top());
        EXPECT_GE(c.room.right(), whole.right());
        EXPECT_GE(c.room.bottom(), whole.bottom());
    }
}

namespace {

// Fills all it is given and counts its paintings.
class Cover : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkBlue);
    }
};

}  // namespace

// A panel whose content covers its whole frame (a curtain repainted every
// frame of a slide) is not cut to an outline, so each update paints it once.
TEST_F(CompositingTest, WithoutACompositorAPanelThatFillsItsFrameIsPaintedOnceAndNeverCut) {
    platform.compositing().setComposited(false);
    auto* cover = new Cover;
    FloatingPanel curtain(Rect(0, 0, 400, 300), QStringLiteral("Cortina"), 3,
                          FloatingPanel::allDesktopsBehavior);
    curtain.setFillsFrame(true);
    curtain.setContentView(new FirstMouseHostingView(cover));
    curtain.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&curtain));
    for (int i = 0; i < 3; ++i) {
        const int before = cover->paints;
        cover->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return cover->paints > before; }));
        // Whatever the panel queued after the painting runs too.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(cover->paints, before + 1) << i;
    }
    EXPECT_TRUE(curtain.mask().isEmpty());
}
