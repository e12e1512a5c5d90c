/*
 * Checks one header button: its texts and size, the two ends of its hover look, and its click
 * callback. Events are sent straight to the widget, and the hover animation is moved to its end by
 * hand, so the test waits for no real time and needs no pointer.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>

#include "companions/header_button.h"
#include "platform/sim/sim_platform.h"
#include "style/theme.h"

using namespace ordivo;

TEST(HeaderButtonTest, HoverBrightensTheSymbolAndShowsTheCircle) {
    sim::SimPlatform platform;
    int clicks = 0;
    HeaderButton button(QStringLiteral("xmark"), QStringLiteral("Cerrar"), [&] { ++clicks; });
    EXPECT_EQ(button.toolTip(), QStringLiteral("Cerrar"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Cerrar"));
    EXPECT_EQ(button.size(), QSize(24, 22));
    EXPECT_EQ(HeaderButton::symbolColor(0), Theme::Ink::tertiary());
    EXPECT_EQ(HeaderButton::symbolColor(1), Theme::Ink::primary());
    EXPECT_EQ(HeaderButton::circleOpacity(0), 0);
    EXPECT_DOUBLE_EQ(HeaderButton::circleOpacity(1), 0.12);

    // Entering starts the snappy motion towards the hover look; leaving
    // heads back from wherever it stands.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.hovered());
    QVariantAnimation& animation = button.hover().animation();
    EXPECT_EQ(animation.duration(), Theme::Motion::snappy().durationMs);
    // Setting the time to the full duration lands exactly on the target, so the value can be
    // compared with 1.
    animation.setCurrentTime(animation.duration());
    EXPECT_DOUBLE_EQ(button.hover().value(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.hovered());
    EXPECT_EQ(button.hover().target(), 0.0);
    animation.setCurrentTime(animation.duration());
    EXPECT_DOUBLE_EQ(button.hover().value(), 0.0);

    // In a 24 by 22 button, (12, 11) is the centre.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(12, 11));
    EXPECT_EQ(clicks, 1);
}
