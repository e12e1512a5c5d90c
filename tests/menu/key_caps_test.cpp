/*
 * Checks a row of key caps through its values alone, never showing it: the accessible name joined
 * from the key list, the rectangles that the static capRects lays out for a list, and the width
 * hint that must agree with those rectangles.
 */
#include <gtest/gtest.h>

#include "menu/key_caps.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

TEST(KeyCapsTest, LabelAndCapsFollowTheKeys) {
    sim::SimPlatform platform;
    KeyCaps empty;
    EXPECT_EQ(empty.accessibleName(), QStringLiteral("Atajo "));
    EXPECT_EQ(empty.sizeHint().width(), 0);

    KeyCaps caps({QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("G")});
    EXPECT_EQ(caps.accessibleName(), QStringLiteral("Atajo ⌃ ⌥ G"));
    caps.setKeys({QStringLiteral("⌘"), QStringLiteral("Espacio")});
    EXPECT_EQ(caps.accessibleName(), QStringLiteral("Atajo ⌘ Espacio"));

    // Single glyphs sit in 20-point squares; a word grows its cap; caps are
    // 3 points apart.
    const QList<QRectF> rects = KeyCaps::capRects({QStringLiteral("G"), QStringLiteral("Espacio")});
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0].width(), 20);
    EXPECT_GE(rects[0].height(), 20);
    EXPECT_GT(rects[1].width(), 20);
    EXPECT_EQ(rects[1].left(), rects[0].right() + 3);
    caps.setKeys({QStringLiteral("G"), QStringLiteral("Espacio")});
    // The hint is the right edge of the last cap rounded up, so a fractional width still fits.
    EXPECT_EQ(caps.sizeHint().width(), int(std::ceil(rects[1].right())));
}
