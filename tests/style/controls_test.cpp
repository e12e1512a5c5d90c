/*
 * Checks the small styled controls: the upper-case label, the tile geometry and slot count of the
 * mini grid, and the glass button. The button is tested in two layers: first GlassButtonBody,
 * whose hover, press and enabled states decide the look without a widget, then the GlassButton
 * widget, which turns real events into clicks and an animated glow. Tests that create widgets
 * construct the simulated platform first, so it is also destroyed after them; tests of plain
 * geometry or state do without it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "platform/sim/sim_platform.h"
#include "style/glass_button.h"
#include "style/glass_segmented.h"
#include "style/mini_grid.h"
#include "style/section_label.h"
#include "style/theme.h"

using namespace ordivo;

TEST(SectionLabelTest, ShowsTheTextInUpperCase) {
    sim::SimPlatform platform;
    SectionLabel label(QStringLiteral("Modo de edición"));
    // Only the drawn text is upper-cased, accents included; the accessible name keeps the caller's
    // spelling.
    EXPECT_EQ(SectionLabel::displayText(label.text()), QStringLiteral("MODO DE EDICIÓN"));
    EXPECT_EQ(label.accessibleName(), QStringLiteral("Modo de edición"));
}

TEST(MiniGridTest, TilesAreInsetAndNeverThinnerThanOnePoint) {
    const struct {
        Rect fraction;
        QSizeF size;
        QRectF tile;
    } cases[] = {
        {Rect(0, 0, 0.5, 1), {200, 100}, QRectF(2, 2, 96, 96)},
        {Rect(0.5, 0.5, 0.5, 0.5), {200, 100}, QRectF(102, 52, 96, 46)},
        {Rect(0.3, 0, 0.001, 1), {200, 100}, QRectF(62, 2, 1, 96)},  // not -3.8
        {Rect(0, 0, 1, 0.05), {200, 100}, QRectF(2, 2, 196, 1)},     // exactly 1 stays 1
        {Rect(0, 0, 0, 0), {200, 100}, QRectF(2, 2, 1, 1)},
    };
    // A tile is its fraction of the size, moved in by 2 points on each side. For fraction x 0.3
    // and width 0.001 of 200 points, x is 60 + 2 = 62, while the width would be 0.2 - 4 = -3.8 and
    // is raised to 1.
    for (const auto& c : cases) {
        const QRectF tile = MiniGrid::tileRect(c.fraction, c.size);
        EXPECT_NEAR(tile.x(), c.tile.x(), 1e-9);
        EXPECT_NEAR(tile.y(), c.tile.y(), 1e-9);
        EXPECT_NEAR(tile.width(), c.tile.width(), 1e-9);
        EXPECT_NEAR(tile.height(), c.tile.height(), 1e-9);
    }
}

TEST(MiniGridTest, LabelCountsTheSlots) {
    sim::SimPlatform platform;
    MiniGrid grid;
    EXPECT_EQ(grid.accessibleName(), QStringLiteral("Grid con 0 casillas"));
    grid.setSlots({{QStringLiteral("a"), Rect(0, 0, 0.5, 1), true},
                   {QStringLiteral("b"), Rect(0.5, 0, 0.5, 1), false}});
    EXPECT_EQ(grid.accessibleName(), QStringLiteral("Grid con 2 casillas"));
    // Setting slots replaces the earlier ones, so an empty list takes the count back to 0.
    grid.setSlots({});
    EXPECT_EQ(grid.accessibleName(), QStringLiteral("Grid con 0 casillas"));
}

TEST(GlassButtonTest, HoverPressAndDisabledLooks) {
    GlassButtonBody body({true});
    EXPECT_EQ(body.glow()->opacity, 0.4);
    body.pointerEntered();
    EXPECT_TRUE(body.hovering());
    EXPECT_EQ(body.glow()->radius, 14);
    body.setPressed(true);
    EXPECT_EQ(body.scale(), 0.96);

    // Disabling hides the hover look although the pointer has not left: the glow radius drops from
    // 14 to its resting 8.
    body.setEnabled(false);
    EXPECT_FALSE(body.hovering()) << "a disabled button never shows the hover look";
    EXPECT_EQ(body.glow()->radius, 8);
    EXPECT_EQ(body.opacity(), 0.4);
    // The leave ends the hover begun while the button was enabled. Without it, the later check
    // could not show that an entry made while disabled is ignored.
    body.pointerLeft();
    body.pointerEntered();
    body.setEnabled(true);
    EXPECT_FALSE(body.hovering()) << "entering while disabled did not start hovering";

    GlassButtonBody plain({false});
    // Without a glow, hovering has to show in the fill and the border instead.
    EXPECT_FALSE(plain.glow());
    plain.pointerEntered();
    EXPECT_EQ(plain.plainFill(), 0.14);
    EXPECT_EQ(plain.plainBorder(), 0.24);
}

TEST(GlassButtonTest, ClicksAndNames) {
    sim::SimPlatform platform;
    GlassButton listo({true}, QStringLiteral("Listo"), QStringLiteral("checkmark"));
    GlassButton mirror({false}, {},
                       QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"));
    // This button has an icon but no text, so the tool tip is what gives it an accessible name.
    mirror.setToolTip(QStringLiteral("Espejo arriba ↕ abajo"));
    EXPECT_EQ(mirror.accessibleName(), QStringLiteral("Espejo arriba ↕ abajo"));
    EXPECT_GE(listo.sizeHint().height(), 34);
    EXPECT_LT(mirror.sizeHint().width(), listo.sizeHint().width());

    QSignalSpy clicked(&listo, &QAbstractButton::clicked);
    QTest::mouseClick(&listo, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    listo.setEnabled(false);
    QTest::mouseClick(&listo, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(GlassButtonTest, GlowFollowsHoverAndEnabledState) {
    sim::SimPlatform platform;
    GlassButton listo({true}, QStringLiteral("Listo"));
    listo.resize(listo.sizeHint());
    auto* glow = qobject_cast<GlowEffect*>(listo.graphicsEffect());
    ASSERT_NE(glow, nullptr);
    // The resting radius is kept as a reference, because the later check compares a ratio (14 / 8
    // = 1.75) and not absolute effect radii.
    const qreal small = glow->blurRadius();
    // Brings the running animations to their end by setting their time.
    const auto settle = [&listo] {
        // Reaching its full duration makes an animation deliver its end value and stop, so the
        // test needs no event loop or real waiting.
        for (auto* animation : listo.findChildren<QVariantAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
    };

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&listo, &enter);
    settle();
    const qreal large = glow->blurRadius();
    EXPECT_NEAR(large / small, 14.0 / 8.0, 1e-6) << "hovering widens the glow";
    EXPECT_NEAR(glow->color().alphaF(), 0.7, 1e-3);

    listo.setEnabled(false);
    settle();
    EXPECT_NEAR(glow->blurRadius(), small, 1e-6) << "a disabled button keeps the small glow";
    EXPECT_NEAR(glow->color().alphaF(), 0.4, 1e-3);

    // No new enter event is sent here: the hover from before the disabling must still count,
    // because the pointer never left.
    listo.setEnabled(true);
    settle();
    EXPECT_NEAR(glow->blurRadius(), large, 1e-6) << "enabled again under the pointer";
}
