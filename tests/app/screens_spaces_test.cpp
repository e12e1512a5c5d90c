/*
 * Checks how screens and virtual desktops turn into layout keys, and the geometry between a
 * screen's slots and window frames. Most tests build a simulated desktop, then read it back
 * through Screens::current() or Spaces::snapshot(), so setup has to come before the read it
 * affects. A key is the display's identifier, followed by "@" and the desktop's name when that
 * display has a current desktop. The SpacesParse tests skip the simulation and hand
 * Spaces::parse() a hand-built display tree, to pin its numbering and its handling of malformed
 * data.
 */
#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include "app/screens.h"
#include "app/spaces.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

const QString uuidA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString uuidB = QStringLiteral("22222222-2222-2222-2222-222222222222");

// One desktop entry of the tree. Type 0 is an ordinary desktop; the tests pass 4 for a full-screen
// one.
QVariantMap space(qlonglong id, const QString& uuid, int type = 0) {
    return {{QStringLiteral("ManagedSpaceID"), id},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("type"), type}};
}

// Takes plain variants rather than typed values, so that a test can also put a number, a string or
// nothing where a map or list belongs.
QVariantMap display(const QVariant& identifier, const QVariant& spaces, const QVariant& current) {
    return {{QStringLiteral("Display Identifier"), identifier},
            {QStringLiteral("Spaces"), spaces},
            {QStringLiteral("Current Space"), current}};
}

class ScreensTest : public ::testing::Test {
  protected:
    // Must stay above the reference below, which is bound to it: members are initialised in the
    // order they are declared. Each test gets a new fixture, so none inherits another's screens.
    sim::SimPlatform platform;
    sim::Desktop& desktop = platform.desktop();

    // Returns the display number that addDesktop() takes. The order of calls matters as well as
    // the frames, because the first screen added is the one toAX() flips against.
    std::uint32_t addScreen(std::optional<QString> uuid, Rect frame,
                            std::optional<std::uint32_t> number = std::nullopt) {
        sim::ScreenSetup s;
        s.uuid = std::move(uuid);
        s.frame = frame;
        s.number = number;
        return desktop.addScreen(s);
    }
    // Reads the screens afresh on each call, so a test can call it again after changing the
    // desktop.
    QStringList keys() {
        QStringList out;
        for (const Screen& s : Screens::current()) out << s.layoutKey();
        return out;
    }
};

}  // namespace

TEST_F(ScreensTest, KeysComeFromUuidsOrNumbersLeftToRightWithSuffixesForRepeats) {
    // Listed right to left by the system: the left one keeps the bare key.
    addScreen(uuidA, Rect(1440, 0, 1920, 1080));
    addScreen(std::nullopt, Rect(-1280, 0, 1280, 1024), 69733378);
    addScreen(uuidA, Rect(0, 0, 1440, 900));
    addScreen(uuidA, Rect(3360, 0, 1920, 1080));
    // Sorted by left edge the screens stand at -1280, 0, 1440 and 3360. The three that share a
    // UUID therefore get no suffix, #1 and #2 in that order, whatever order they were added in.
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("display-69733378"), uuidA,
                                   uuidA + QStringLiteral("#1"), uuidA + QStringLiteral("#2")}));
}

TEST_F(ScreensTest, ANumberlessDisplayWithoutUuidIsDisplayZero) {
    // Built by hand because addScreen() has no way to ask for a display without a number.
    sim::ScreenSetup s;
    s.numberless = true;
    s.frame = Rect(0, 0, 800, 600);
    desktop.addScreen(s);
    EXPECT_EQ(keys(), QStringList{QStringLiteral("display-0")});
}

TEST_F(ScreensTest, LayoutKeysFollowTheDesktopEachScreenShows) {
    const auto left = addScreen(uuidA, Rect(0, 0, 1440, 900));
    const auto right = addScreen(uuidB, Rect(1440, 0, 1920, 1080));
    desktop.addDesktop(left, {0, QStringLiteral("S1"), 0, false});
    // Adding a second desktop does not show it: the left key still ends in @S1 until the switch
    // further down.
    const auto full =
        desktop.addDesktop(left, {0, QStringLiteral("F"), sim::fullScreenType, false});
    desktop.addDesktop(right, {0, QString(), 0, false});
    EXPECT_EQ(keys(),
              (QStringList{uuidA + QStringLiteral("@S1"), uuidB + QStringLiteral("@default")}));

    // A display showing a full-screen desktop has no current desktop.
    desktop.switchToDesktop(full);
    const QList<Screen> screens = Screens::current();
    EXPECT_FALSE(screens[0].space.has_value());
    EXPECT_EQ(screens[0].layoutKey(), uuidA);

    // Without the private functions every key is bare.
    desktop.setPrivateFunctionsAvailable(false);
    EXPECT_EQ(keys(), (QStringList{uuidA, uuidB}));
    EXPECT_TRUE(Spaces::snapshot().isEmpty());
}

// For the second case, half the gap off the visible frame leaves (4, 4, 1432, 867). Its right half
// is (720, 4, 716, 867), and another 4 off each side gives (724, 8, 708, 859). Rounding goes
// outwards: in the thirds case the edges 336.67 and 663.33 become 336 and 664, hence the width of
// 328.
TEST_F(ScreensTest, AppKitFrameInsetsByHalfTheGapTwiceAndRoundsLast) {
    struct Case {
        Rect visible;
        Rect slot;
        double gap;
        Rect expected;
    } cases[] = {
        {Rect(0, 0, 1440, 875), Rect(0, 0, 0.5, 1), 8, Rect(8, 8, 708, 859)},
        {Rect(0, 0, 1440, 875), Rect(0.5, 0, 0.5, 1), 8, Rect(724, 8, 708, 859)},
        // The top half sits at the top: slot origins are top-left.
        {Rect(0, 0, 1440, 875), Rect(0, 0, 1, 0.5), 8, Rect(8, 441, 1424, 426)},
        // Rounding first would leave (336.5, 5, 327, 865): not whole points.
        {Rect(0, 0, 1000, 875), Rect(1.0 / 3, 0, 1.0 / 3, 1), 5, Rect(336, 5, 328, 865)},
        {Rect(1440, 0, 2560, 1415), Rect(0, 0, 1, 1), 0, Rect(1440, 0, 2560, 1415)},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.display.visibleFrame = c.visible;
        EXPECT_EQ(screen.appKitFrame(c.slot, c.gap), c.expected)
            << c.slot.x() << "," << c.slot.width() << " gap " << c.gap;
    }
}

TEST_F(ScreensTest, ToAXFlipsAgainstTheFirstScreenAndIsItsOwnInverse) {
    EXPECT_EQ(Screens::toAX(Rect(0, 0, 10, 10)), Rect(0, -10, 10, 10)) << "no screens: height 0";
    // The first screen of the system's list holds the origin, even when
    // another one lies further left.
    addScreen(uuidA, Rect(0, 0, 1440, 900));
    addScreen(uuidB, Rect(-1920, 0, 1920, 1080));
    // The flip is height - y - own height: 900 - 0 - 875 = 25. Measured against the second screen
    // it would be 205.
    EXPECT_EQ(Screens::toAX(Rect(0, 0, 1440, 875)), Rect(0, 25, 1440, 875));
    for (const Rect& r : {Rect(8, 8, 708, 859), Rect(-1900, 1000, 300.5, 70.25), Rect()}) {
        EXPECT_EQ(Screens::toAX(Screens::toAX(r)), r);
    }
}

TEST(SpacesParse, ReadsTheDisplayTree) {
    const QVariantList answer{
        display(QStringLiteral("Main"),
                QVariantList{space(1, QStringLiteral("A")), space(2, QStringLiteral("F"), 4),
                             space(3, QString())},
                space(3, QString())),
        display(uuidB, QVariantList{space(10, QStringLiteral("B1"))},
                space(2, QStringLiteral("F"), 4)),
    };
    // The second argument is the main display's UUID, which replaces the identifier "Main" in the
    // results.
    const Spaces::Snapshot s = Spaces::parse(answer, uuidA);
    EXPECT_EQ(s.current.value(uuidA), QStringLiteral("default"));
    EXPECT_FALSE(s.current.contains(uuidB)) << "a full-screen current desktop gives no entry";
    EXPECT_EQ(s.byID.value(1), (Spaces::Place{uuidA, QStringLiteral("A")}));
    EXPECT_EQ(s.byID.value(2), (Spaces::Place{uuidA, QStringLiteral("F")}));
    EXPECT_EQ(s.byID.value(3), (Spaces::Place{uuidA, QStringLiteral("default")}));
    EXPECT_EQ(s.numbers.value(1), 1);
    EXPECT_FALSE(s.numbers.contains(2));
    // The full-screen desktop between them takes no number, so the third entry is number 2.
    EXPECT_EQ(s.numbers.value(3), 2);
    EXPECT_EQ(s.numbers.value(10), 1) << "numbering starts again on each display";
    EXPECT_EQ(s.number(uuidA + QStringLiteral("@default")), 2);
    // A desktop can be known by id and still have no number, so callers must handle an empty
    // result even for a real key.
    EXPECT_EQ(s.number(uuidA + QStringLiteral("@F")), std::nullopt);
    EXPECT_EQ(s.number(QStringLiteral("nothing@A")), std::nullopt);
}

TEST(SpacesParse, ToleratesOddShapes) {
    QVariantMap noId{{QStringLiteral("uuid"), QStringLiteral("X")}};
    QVariantMap id64{{QStringLiteral("id64"), qlonglong(7)}, {QStringLiteral("uuid"), 5}};
    QVariantMap textType = space(8, QStringLiteral("T"));
    textType.insert(QStringLiteral("type"), QStringLiteral("4"));
    const QVariantList answer{
        display(QStringLiteral("D"), QVariantList{noId, id64, textType, QStringLiteral("junk")},
                QStringLiteral("not a map")),
        display(42, QStringLiteral("not a list"), space(1, QStringLiteral("C"))),
        // A later entry for the same desktop replaces the earlier one.
        display(QStringLiteral("E"), QVariantList{space(7, QStringLiteral("again"))}, QVariant()),
    };
    const Spaces::Snapshot s = Spaces::parse(answer, uuidA);
    // The desktop without an id still took number 1.
    EXPECT_EQ(s.numbers.value(7), 1);
    // The later entry wins with its number too: 7 is first on E, though it was second on D.
    EXPECT_EQ(s.byID.value(7), (Spaces::Place{QStringLiteral("E"), QStringLiteral("again")}));
    // Third on D, after the entry without an id and 7.
    EXPECT_EQ(s.numbers.value(8), 3) << "a type that is not an integer is ordinary";
    // A desktop list of the wrong type does not stop the current desktop from being read.
    EXPECT_EQ(s.current.value(QString()), QStringLiteral("C")) << "a non-text identifier is empty";
    EXPECT_FALSE(s.current.contains(QStringLiteral("D")));

    EXPECT_TRUE(Spaces::parse(QVariant(), uuidA).isEmpty());
    EXPECT_TRUE(Spaces::parse(QVariantMap(), uuidA).isEmpty());
    // A stray value among the displays voids the whole answer, even beside a good entry, whereas
    // one among a display's desktops is tolerated.
    EXPECT_TRUE(Spaces::parse(QVariantList{answer[0], 3}, uuidA).isEmpty());
}

TEST_F(ScreensTest, OneSharedSetIsKeyedByTheMainDisplay) {
    const auto left = addScreen(uuidA, Rect(0, 0, 1440, 900));
    addScreen(uuidB, Rect(1440, 0, 1920, 1080));
    desktop.setSharedDesktops(true);
    desktop.addDesktop(left, {5, QStringLiteral("S5"), 0, false});
    // The shared set gives an entry to the main display alone, so the other screen keeps its bare
    // key.
    EXPECT_EQ(keys(), (QStringList{uuidA + QStringLiteral("@S5"), uuidB}));
    // A main display without a UUID leaves the set under "Main".
    desktop.setMainDisplay(99);
    EXPECT_EQ(Spaces::snapshot().current.value(QStringLiteral("Main")), QStringLiteral("S5"));
}

TEST_F(ScreensTest, WindowsAreFoundOnTheirDesktops) {
    const auto main = addScreen(uuidA, Rect(0, 0, 1440, 900));
    desktop.addDesktop(main, {3, QStringLiteral("S3"), 0, false});
    const auto pid = desktop.launch({});
    sim::WindowSetup on;
    on.number = 200;
    desktop.addWindow(pid, on);
    sim::WindowSetup nowhere;
    nowhere.number = 201;
    // Desktop 0 puts the window on no desktop at all.
    nowhere.desktop = 0;
    desktop.addWindow(pid, nowhere);

    const Spaces::Snapshot snapshot = Spaces::snapshot();
    EXPECT_EQ(Spaces::spaceID(200), 3);
    EXPECT_EQ(Spaces::layoutKey(200, snapshot), uuidA + QStringLiteral("@S3"));
    EXPECT_EQ(Spaces::spaceID(201), std::nullopt);
    EXPECT_EQ(Spaces::layoutKey(201, snapshot), std::nullopt);
    // The window's desktop id is still found, but an empty snapshot has no place to match it to.
    EXPECT_EQ(Spaces::layoutKey(200, Spaces::Snapshot()), std::nullopt);

    // Each flag withdraws functions separately. Without the third, the display tree can still be
    // read but a window's desktop cannot; losing just the first also prevents that lookup.
    desktop.setPrivateFunctions(true, true, false);
    EXPECT_EQ(Spaces::spaceID(200), std::nullopt);
    EXPECT_FALSE(Spaces::snapshot().isEmpty());
    desktop.setPrivateFunctions(false, true, true);
    EXPECT_EQ(Spaces::spaceID(200), std::nullopt);
}
