// The bars' arithmetic and texts: pill widths, drop places, capsule widths,
// the width button's label, bar heights and the scroll steps.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/model/workspace_model.h"
#include "companions/tab_bar_model.h"
#include "platform/input.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using namespace Qt::StringLiterals;

// The width is the smaller of 240 and the equal share left once the gaps are taken out. Four pills
// in 1000 points would get (1000 − 15) / 4 = 246.25 and are capped, while five get (1000 − 20) / 5
// = 196 and stay under the cap.
TEST(TabBarLayoutTest, PillsShareTheRowUpTo240Points) {
    const struct {
        double available;
        int count;
        double width;
    } cases[] = {
        {400, 2, 197.5},  // (400 − 5) / 2
        {400, 10, (400 - 45) / 10.0},
        {1000, 2, 240},  // the rest of the row stays empty
        {1000, 4, 240},
        {1000, 5, (1000 - 20) / 5.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TabBarLayout::pillWidth(c.available, c.count, 5), c.width)
            << c.available << " / " << c.count;
    }
}

// The move is the translation divided by pill plus gap, rounded to a whole number, added to the
// starting place and held within 0 and count − 1.
TEST(TabBarLayoutTest, ADragLandsOnTheNearestWholeStepWithinTheRow) {
    const double w = 100, s = 5, step = w + s;
    // The row has four places, so 3 is the last. From place 2, 2.6 steps round to 3 and give 5,
    // which is held at 3; from place 1, 0.4 steps round to 0 and the pill stays.
    const struct {
        int position;
        double translation;
        int target;
    } cases[] = {
        {0, 1.4 * step, 1},                       // one place
        {0, 2.6 * step, 3},                       // three places
        {2, 2.6 * step, 3},                       // limited to the last
        {0, -1.4 * step, 0},                      // the first cannot go further left
        {3, -1.4 * step, 2}, {1, 0.4 * step, 1},  // too short: slides back
        {1, 0, 1},                                // a click moves nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TabBarLayout::dropPosition(c.position, c.translation, w, s, 4), c.target)
            << c.position << " by " << c.translation;
    }
}

TEST(TabBarLayoutTest, CollapsedCapsulesShareThePaddedWidth) {
    const QList<QRectF> three = TabBarLayout::capsules(QRectF(0, 0, 228, 16), 3);
    // (228 − 20 − 8) / 3 each, 4 apart, 4 tall, centred.
    ASSERT_EQ(three.size(), 3);
    // Ten points are kept free at each end, so the first capsule starts at x = 10. Its top is (16
    // − 4) / 2 = 6.
    EXPECT_EQ(three[0], QRectF(10, 6, 200.0 / 3, 4));
    // The last capsule ends at 228 − 10, which shows that the fractional widths add up to the
    // whole row with nothing lost to rounding.
    EXPECT_DOUBLE_EQ(three[2].right(), 218);
    EXPECT_DOUBLE_EQ(three[1].left() - three[0].right(), 4);
}

// Three points per capsule come off the track before it is shared out: 6 for two, 9 for three, 3
// for one. The shares are scaled down only when they sum to more than 1, so three full widths get
// 291 / 3 = 97 each, while a single third gets 99 and leaves the rest of the track empty.
TEST(StripBarLayoutTest, CapsulesFollowEachWindowsShare) {
    const struct {
        QList<double> shares;
        double track;
        QList<double> widths;
    } cases[] = {
        {{0.5, 0.5}, 300, {147, 147}},        // (300 − 6) × 0.5
        {{1, 1, 1}, 300, {97, 97, 97}},       // the shares sum to 3
        {{0.01, 0.5}, 300, {6, 147}},         // never under 6 points
        {{1.0 / 3}, 300, {(300 - 3) / 3.0}},  // a lone third stays a third
    };
    for (const auto& c : cases) {
        const QList<double> widths = StripBarLayout::capsuleWidths(c.shares, c.track);
        ASSERT_EQ(widths.size(), c.widths.size());
        // The widths come from divisions such as 1 / 3, so they are compared within a tolerance.
        for (int i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1e-9);
    }
}

// The label is not simply the nearest fraction: 0.4 lies closer to a third than to a half, yet it
// reads ½.
TEST(StripBarLayoutTest, TheWidthButtonNamesTheFocusedShare) {
    const struct {
        double width;
        QString label;
    } cases[] = {{0.33, u"⅓"_s}, {0.4, u"½"_s}, {0.5, u"½"_s},
                 {0.66, u"⅔"_s}, {0.9, u"1"_s}, {1, u"1"_s}};
    for (const auto& c : cases) {
        // The indexes 3 and 7 differ from the places 0 and 1 in the list, so the test fails if the
        // focused window is looked up by place instead of by the index it carries.
        const QList<StripBarItem> items = {{3, u"a"_s, u"x"_s, 0.1}, {7, u"b"_s, u"y"_s, c.width}};
        EXPECT_EQ(StripBarLayout::widthLabel(items, 7), c.label) << c.width;
    }
    // No item carries the focused index.
    EXPECT_EQ(StripBarLayout::widthLabel({{3, u"a"_s, u"x"_s, 1}}, 9), u"⅔"_s);
    // An empty strip gets the same ⅔ as a focused index that no item has, so the button has a text
    // in both cases.
    EXPECT_EQ(StripBarLayout::widthLabel({}, 0), u"⅔"_s);
}

TEST(StripBarLayoutTest, OnlyOnScreenWindowsBesideTheFocusedOneHaveADot) {
    const QSet<int> visible = {1, 2};
    EXPECT_FALSE(StripBarLayout::showsDot(1, visible, 1));  // focused and on screen
    EXPECT_TRUE(StripBarLayout::showsDot(2, visible, 1));
    EXPECT_FALSE(StripBarLayout::showsDot(3, visible, 1));  // scrolled out of view
}

// The terminal slot differs from the tabs slot only in its companion, so it is the companion that
// fixes the height at 34 whether expanded or not.
TEST(BarHeightsTest, TerminalsKeepTheirHeightOthersGrowWhenExpanded) {
    Slot tabs = Slot::fresh(Rect(0, 0, 1, 1));
    Slot strip = tabs;
    strip.mode = SlotMode::strip;
    Slot terminal = tabs;
    terminal.companion = Companion::terminal;
    EXPECT_EQ(BarHeights::of(tabs, false), 16);
    EXPECT_EQ(BarHeights::of(tabs, true), 40);
    EXPECT_EQ(BarHeights::of(strip, false), 16);
    EXPECT_EQ(BarHeights::of(strip, true), 66);
    EXPECT_EQ(BarHeights::of(terminal, false), 34);
    EXPECT_EQ(BarHeights::of(terminal, true), 34);
}

// A step needs a distance strictly beyond 40 in either direction. Taking it sets the sum back to
// zero and drops the excess: 15 + 15 + 15 = 45 gives one step and leaves 0, not 5.
TEST(StripScrollTest, DistanceAddsUpToOneStepAndGestureEndsStartAgain) {
    struct Event {
        double dx, dy;
        bool precise;
        int phase, momentum;
        // What feed must return for this event, followed by the sum that must remain after it.
        int step;
        double after;
    };
    // An end of gesture or momentum clears the sum even without a step, as 15 + 15 = 30 does in
    // the second case. A wheel line counts as 10 points, so −1 and then −4 lines make −50 and step
    // back once.
    const struct {
        const char* name;
        QList<Event> events;
    } cases[] = {
        {"three small scrolls",
         {{0, 15, true, 0, 0, 0, 15}, {0, 15, true, 0, 0, 0, 30}, {0, 15, true, 0, 0, 1, 0}}},
        {"a gesture ends short of a step",
         {{0, 15, true, 0, 0, 0, 15}, {0, 15, true, EventPhase::ended, 0, 0, 0}}},
        {"momentum ends",
         {{0, -30, true, 0, 0, 0, -30}, {0, -5, true, 0, EventPhase::ended, 0, 0}}},
        {"mostly sideways adds minus x",
         {{30, 10, true, 0, 0, 0, -30}, {30, 10, true, 0, 0, -1, 0}}},
        {"exactly 40 is not past it", {{0, 40, true, 0, 0, 0, 40}, {0, 0.5, true, 0, 0, 1, 0}}},
        {"a wheel's lines count as points",
         {{0, -1, false, 0, 0, 0, -10}, {0, -4, false, 0, 0, -1, 0}}},
    };
    for (const auto& c : cases) {
        // One object takes all the events of a case, since the sum carries over between them, and
        // the next case starts from zero.
        BarScroll scroll;
        for (const Event& e : c.events) {
            EXPECT_EQ(scroll.feed(e.dx, e.dy, e.precise, e.phase, e.momentum), e.step) << c.name;
            EXPECT_DOUBLE_EQ(scroll.accumulated(), e.after) << c.name;
        }
    }
}

// barLabel is given no platform, but it finds the application installed in the simulated one,
// which therefore has to exist before the calls. With no title, the name comes from the last part
// of the bundle's location without its extension.
TEST(BarLabelTest, TitleElseInstalledNameElseIdentifier) {
    sim::SimPlatform platform;
    sim::InstalledApp app;
    app.app.bundleIdentifier = u"com.example.editor"_s;
    app.app.bundleLocation = u"/Applications/Editor.app"_s;
    platform.desktop().install(app);
    EXPECT_EQ(barLabel(u"com.example.editor"_s, u"notas.md"_s), u"notas.md"_s);
    EXPECT_EQ(barLabel(u"com.example.editor"_s, QString()), u"Editor"_s);
    EXPECT_EQ(barLabel(u"com.example.none"_s, QString()), u"com.example.none"_s);
}

// A desktop entry's name as the file says it, read as the launcher reads it.
TEST(BarLabelTest, InstalledNameOfADesktopEntry) {
    // Spaces around the equals sign are dropped, \s stands for a space, and the last of two Name
    // lines wins. A Name in another group does not count, which leaves the file's own name as the
    // label.
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"[Desktop Entry]\nName = Editor\n", "Editor"},
        {"[Desktop Entry]\nName=Visor\\sde\\sfotos\n", "Visor de fotos"},
        {"[Desktop Entry]\nName=Primero\nName=Segundo\n", "Segundo"},
        {"[Desktop Action New]\nName=Otra\n", "visor.desktop"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // A new platform for each case keeps the application installed by the previous one out of
        // the lookup, as all cases share one identifier and one path.
        sim::SimPlatform platform;
        sim::InstalledApp app;
        app.app.bundleIdentifier = u"org.example.Visor"_s;
        app.app.bundleLocation = dir.filePath(u"visor.desktop"_s);
        QFile file(app.app.bundleLocation);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the text to disk, so that it is there when the label is read.
        file.close();
        platform.desktop().install(app);
        EXPECT_EQ(barLabel(u"org.example.Visor"_s, QString()), QString::fromUtf8(c.label))
            << c.text;
    }
}
