/*
 * Checks how Mac-style modifier symbols become Linux key words, first as text through KeyNames and
 * then in the KeyCaps widget, which uses the same words for its accessible name and its cap
 * widths. Callers keep passing symbols, and keys() gives them back unchanged; the translation
 * happens only in what is shown or read out.
 */
#include <gtest/gtest.h>

#include "app/key_names.h"
#include "platform/hotkeys.h"
#include "platform/sim/sim_platform.h"
#include "style/key_caps.h"

using namespace ordivo;

TEST(KeyNamesTest, ModifierSymbolsReadAsLinuxKeys) {
    const struct {
        const char* combination;
        const char* caption;
    } cases[] = {
        {"⌃⌥G", "Ctrl+Alt+G"},    {"⌃⌥⇧← →", "Ctrl+Alt+Shift+← →"}, {"⌘,", "Super+,"},
        {"⇧ clic", "Shift+clic"}, {"⌃⌥10", "Ctrl+Alt+10"},          {"esc", "esc"},
        {"⌃⌥", "Ctrl+Alt"},
    };
    // Leading symbols become words joined by a plus sign, and the rest is kept as written. The
    // space in "⇧ clic" gives way to the plus, and modifiers with no key after them get no
    // trailing plus.
    for (const auto& c : cases) {
        EXPECT_EQ(KeyNames::caption(QString::fromUtf8(c.combination)), QString::fromUtf8(c.caption))
            << c.combination;
    }
    // A symbol inside a key's name is the key's own text.
    EXPECT_EQ(KeyNames::word(QStringLiteral("⌃⌥")), QStringLiteral("⌃⌥"));
    // Each entry is translated by itself; the return arrow is not a modifier and stays a glyph.
    EXPECT_EQ(KeyNames::words({QStringLiteral("⌘"), QStringLiteral("⇧"), QStringLiteral("↩")}),
              (QStringList{QStringLiteral("Super"), QStringLiteral("Shift"), QStringLiteral("↩")}));
    // From a hot key's mask, in the same order whatever the bits.
    EXPECT_EQ(KeyNames::caption(HotKeyModifier::command | HotKeyModifier::shift |
                                    HotKeyModifier::option | HotKeyModifier::control,
                                QStringLiteral("←")),
              QStringLiteral("Ctrl+Alt+Shift+Super+←"));
    EXPECT_EQ(KeyNames::caption(HotKeyModifier::option, QStringLiteral("Tab")),
              QStringLiteral("Alt+Tab"));
}

TEST(KeyCapsTest, LabelAndCapsFollowTheKeys) {
    sim::SimPlatform platform;
    KeyCaps empty;
    EXPECT_EQ(empty.accessibleName(), QStringLiteral("Atajo "));
    // With no keys there is no cap and no gap, so the widget takes no width.
    EXPECT_EQ(empty.sizeHint().width(), 0);

    KeyCaps caps({QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("G")});
    EXPECT_EQ(caps.keys(),
              (QStringList{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("G")}));
    EXPECT_EQ(caps.accessibleName(), QStringLiteral("Atajo Ctrl Alt G"));
    caps.setKeys({QStringLiteral("⌘"), QStringLiteral("Espacio")});
    EXPECT_EQ(caps.accessibleName(), QStringLiteral("Atajo Super Espacio"));

    // Single glyphs sit in 20-point squares; a word grows its cap, and so does
    // a modifier, drawn as its word; caps are 3 points apart.
    const QList<QRectF> rects = KeyCaps::capRects({QStringLiteral("G"), QStringLiteral("Espacio")});
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0].width(), 20);
    EXPECT_GE(rects[0].height(), 20);
    EXPECT_GT(rects[1].width(), 20);
    // QRectF's right() is left plus width, so this is a true gap of 3 points; QRect's right()
    // would be one less.
    EXPECT_EQ(rects[1].left(), rects[0].right() + 3);
    EXPECT_EQ(KeyCaps::capRects({QStringLiteral("⌃")}),
              KeyCaps::capRects({QStringLiteral("Ctrl")}));
    EXPECT_GT(KeyCaps::capRects({QStringLiteral("⌃")})[0].width(), 20);
    caps.setKeys({QStringLiteral("G"), QStringLiteral("Espacio")});
    // The hint is the right edge of the last cap, rounded up so that a fractional word width is
    // not cut off.
    EXPECT_EQ(caps.sizeHint().width(), int(std::ceil(rects[1].right())));
}
