/*
 * Tests the edits of a saved layout as pure changes of values: finding or making the layout of a
 * screen, splitting, merging, moving dividers, docking companions and switching between templates,
 * strip and grid. A test builds a layout from rectangles in fractions of the screen, applies an
 * edit and compares slots, ids and applications. An edit that cannot be done has to leave the
 * layout equal to the copy taken before, so many tests end with such a comparison.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/model/workspace_model.h"
#include "support/app_ids.h"

using namespace ordivo;
using Axis = ScreenLayout::Axis;

namespace {
using test::kAppA;
using test::kAppB;

// Each slot gets an id of its own, so two layouts made from the same rectangles are not equal.
// Tests compare them through rectsOf.
ScreenLayout layoutOf(const QList<Rect>& rects, const QString& key = QStringLiteral("display-1")) {
    ScreenLayout layout;
    layout.screenKey = key;
    for (const Rect& r : rects) layout.slots.append(Slot::fresh(r));
    return layout;
}

// Slots 0 to 3 are top left, top right, bottom left and bottom right and hold app0 to app3, which
// lets a test tell where a slot's content went.
ScreenLayout quarters() {
    ScreenLayout layout = layoutOf(GridTemplate(GridTemplate::grid2x2).rects());
    for (qsizetype i = 0; i < layout.slots.size(); ++i)
        layout.slots[i].apps = {QStringLiteral("app%1").arg(i)};
    return layout;
}

QList<Rect> rectsOf(const ScreenLayout& layout) {
    QList<Rect> rects;
    for (const Slot& s : layout.slots) rects.append(s.rect);
    return rects;
}

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_TRUE(actual.roughlyEquals(expected, 1e-12))
        << actual.x() << "," << actual.y() << "," << actual.width() << "," << actual.height();
}

}  // namespace

TEST(ScreenLayout, DisplayKeyIsTheFirstPartBeforeAnAtSign) {
    // Empty parts are skipped, so \"@F2A1\" gives \"F2A1\" and not an empty key, and an empty key
    // stays empty. A \"#2\" belongs to the display part.
    const QList<std::pair<const char*, const char*>> cases{
        {"37D8-AB@F2A1", "37D8-AB"},
        {"display-2", "display-2"},
        {"display-1#2@default", "display-1#2"},
        {"@F2A1", "F2A1"},
        {"", ""},
        {"a@b@c", "a"},
    };
    for (const auto& [key, display] : cases) {
        ScreenLayout l;
        l.screenKey = QLatin1String(key);
        EXPECT_EQ(l.displayKey(), QLatin1String(display)) << key;
    }
}

TEST(Workspace, EnsureLayoutRenamesABareKeyLayoutOnce) {
    Workspace w = Workspace::fresh();
    w.screens = {layoutOf({Rect(0, 0, 1, 1)}, QStringLiteral("S1"))};
    const QUuid slotID = w.screens[0].slots[0].id;
    // A layout stored under the monitor's key alone is taken over by the first desktop that asks.
    // It is renamed and not copied, so the slot keeps its id; the second call finds the full key
    // and changes nothing.
    w.ensureLayout(QStringLiteral("S1"), QStringLiteral("S1@D1"), 1.6);
    ASSERT_EQ(w.screens.size(), 1);
    EXPECT_EQ(w.screens[0].screenKey, QStringLiteral("S1@D1"));
    EXPECT_EQ(w.screens[0].slots[0].id, slotID);
    const QList<ScreenLayout> before = w.screens;
    w.ensureLayout(QStringLiteral("S1"), QStringLiteral("S1@D1"), 1.6);
    EXPECT_EQ(w.screens, before);
}

TEST(Workspace, EnsureLayoutCopiesTheShapeOfTheMonitorOnAnotherDesktop) {
    Workspace w = Workspace::fresh();
    ScreenLayout strip =
        layoutOf({Rect(0, 0, 0.3, 1), Rect(0.3, 0, 0.7, 1)}, QStringLiteral("S1@D1"));
    // Goes into the grid backup with makeStrip, while the application set after it sits in the
    // strip slot itself. The copy for the other desktop must come without either.
    strip.slots[0].apps = {kAppA};
    strip.makeStrip();
    strip.slots[0].apps = {kAppB};
    w.screens = {strip};

    w.ensureLayout(QStringLiteral("S1"), QStringLiteral("S1@D2"), 1.6);
    ASSERT_EQ(w.screens.size(), 2);
    // Refers into w.screens, so nothing may be added to that list while it is in use.
    const ScreenLayout& made = w.screens[1];
    EXPECT_EQ(made.screenKey, QStringLiteral("S1@D2"));
    EXPECT_TRUE(made.isStrip());
    EXPECT_TRUE(made.slots[0].apps.isEmpty());
    ASSERT_TRUE(made.gridBackup);
    ScreenLayout backup;
    backup.slots = *made.gridBackup;
    EXPECT_EQ(rectsOf(backup), (QList<Rect>{Rect(0, 0, 0.3, 1), Rect(0.3, 0, 0.7, 1)}));
    for (qsizetype i = 0; i < 2; ++i) {
        // The copy needs ids of its own, or slots on two desktops would share one.
        EXPECT_NE(made.gridBackup->at(i).id, strip.gridBackup->at(i).id);
        EXPECT_TRUE(made.gridBackup->at(i).apps.isEmpty());
    }
    EXPECT_FALSE(made.template_);
}

TEST(Workspace, EnsureLayoutOfANewMonitorFollowsItsAspect) {
    const QList<std::pair<double, GridTemplate>> cases{{2.4, GridTemplate::threeColumns},
                                                       {1.6, GridTemplate::grid2x2},
                                                       {2.0, GridTemplate::grid2x2}};
    // 2.4 gives three columns and 2.0 still gives quarters, so the limit lies above 2.0. The
    // full-screen layout of the other monitor is not used as a pattern.
    for (const auto& [aspect, shape] : cases) {
        Workspace w = Workspace::fresh();
        w.screens = {layoutOf({Rect(0, 0, 1, 1)}, QStringLiteral("Other@D1"))};
        w.ensureLayout(QStringLiteral("S1"), QStringLiteral("S1@D1"), aspect);
        ASSERT_EQ(w.screens.size(), 2);
        EXPECT_EQ(rectsOf(w.screens[1]), shape.rects()) << aspect;
        EXPECT_FALSE(w.screens[1].template_);
        EXPECT_FALSE(w.screens[1].savedShapes);
    }
}

TEST(Workspace, AppsOfLiveLayoutsLeaveOutTerminalsAndBackups) {
    Workspace w = Workspace::fresh();
    ScreenLayout one = layoutOf({Rect(0, 0, 1, 1)}, QStringLiteral("S1@D1"));
    // Listed twice, but counted once in the resulting set.
    one.slots[0].apps = {kAppA, kAppA};
    one.addCompanion(Companion::terminal, one.slots[0].id);
    ScreenLayout two = layoutOf({Rect(0, 0, 1, 1)}, QStringLiteral("S2@D1"));
    two.slots[0].apps = {kAppB};
    // Moves kAppB into the backup and leaves the strip empty, so the application no longer counts
    // as part of the live layout.
    two.makeStrip();
    ScreenLayout three = layoutOf({Rect(0, 0, 1, 1)}, QStringLiteral("S3@D1"));
    three.slots[0].apps = {QStringLiteral("other")};
    w.screens = {one, two, three};
    // The third layout is left out because its key is not among the live ones, and the terminal
    // companion in the first adds nothing.
    EXPECT_EQ(w.apps({QStringLiteral("S1@D1"), QStringLiteral("S2@D1")}), QSet<QString>{kAppA});
    // A new key is added, which makes four layouts; the known key in the next call replaces its
    // layout and leaves the count as it is.
    w.setLayout(layoutOf({Rect(0, 0, 1, 1)}, QStringLiteral("S4")));
    w.setLayout(layoutOf({}, QStringLiteral("S1@D1")));
    EXPECT_EQ(w.screens.size(), 4);
    EXPECT_TRUE(w.layout(QStringLiteral("S1@D1"))->slots.isEmpty());
    // The lookup takes the full key. Unlike ensureLayout, it does not fall back to the monitor
    // part.
    EXPECT_FALSE(w.layout(QStringLiteral("S1")));
}

TEST(ScreenLayout, SplitKeepsTheFirstHalfAndInsertsAFreshSlotAfterIt) {
    for (const Axis axis : {Axis::vertical, Axis::horizontal}) {
        // The small second slot shows that the new half goes directly after the slot that was
        // split and not to the end of the list.
        ScreenLayout l = layoutOf({Rect(0, 0, 1, 1), Rect(0, 0, 0.2, 0.2)});
        l.slots[0].apps = {kAppA};
        const QUuid id = l.slots[0].id;
        l.split(id, axis);
        ASSERT_EQ(l.slots.size(), 3);
        EXPECT_EQ(l.slots[0].id, id);
        EXPECT_EQ(l.slots[0].apps, QStringList{kAppA});
        EXPECT_TRUE(l.slots[1].apps.isEmpty());
        if (axis == Axis::vertical) {
            EXPECT_EQ(rectsOf(l).mid(0, 2),
                      (QList<Rect>{Rect(0, 0, 0.5, 1), Rect(0.5, 0, 0.5, 1)}));
        } else {
            EXPECT_EQ(rectsOf(l).mid(0, 2),
                      (QList<Rect>{Rect(0, 0, 1, 0.5), Rect(0, 0.5, 1, 0.5)}));
        }
        const ScreenLayout before = l;
        // An id that is not in the layout leaves it untouched.
        l.split(QUuid::createUuid(), axis);
        EXPECT_EQ(l, before);
    }
}

TEST(ScreenLayout, SwapExchangesOnlyRectangles) {
    ScreenLayout l = quarters();
    const ScreenLayout before = l;
    l.swap(l.slots[0].id, l.slots[3].id);
    EXPECT_EQ(l.slots[0].rect, before.slots[3].rect);
    EXPECT_EQ(l.slots[3].rect, before.slots[0].rect);
    EXPECT_EQ(l.slots[0].apps, before.slots[0].apps);
    l = before;
    // Swapping a slot with itself or with an unknown id changes nothing.
    l.swap(l.slots[0].id, l.slots[0].id);
    l.swap(l.slots[0].id, QUuid::createUuid());
    EXPECT_EQ(l, before);
}

TEST(ScreenLayout, MergeJoinsSlotsThatTileARectangle) {
    struct Case {
        const char* what;
        QList<int> picks;  // indexes into the 2 x 2 quarters
        bool merges;
    };
    const QList<Case> cases{
        {"left quarters", {0, 2}, true},  {"diagonal", {0, 3}, false}, {"single", {1}, false},
        {"all four", {3, 0, 1, 2}, true}, {"three", {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenLayout l = quarters();
        const ScreenLayout before = l;
        // A set has no order, so the order of the picks cannot decide which slot survives. It is
        // the first one in the layout: even 3, 0, 1, 2 leaves slot 0.
        QSet<QUuid> ids;
        for (const int i : c.picks) ids.insert(l.slots[i].id);
        EXPECT_EQ(l.merge(ids), c.merges);
        if (!c.merges) {
            EXPECT_EQ(l, before);
            continue;
        }
        // The merged slots become one: two picks leave 4 - 2 + 1 = 3 slots, all four leave one.
        EXPECT_EQ(l.slots.size(), 4 - c.picks.size() + 1);
        EXPECT_EQ(l.slots[0].id, before.slots[0].id);
        EXPECT_TRUE(l.slots[0].apps.contains(QStringLiteral("app0")));
    }
    ScreenLayout l = quarters();
    ASSERT_TRUE(l.merge({l.slots[0].id, l.slots[2].id}));
    EXPECT_EQ(rectsOf(l),
              (QList<Rect>{Rect(0, 0, 0.5, 1), Rect(0.5, 0, 0.5, 0.5), Rect(0.5, 0.5, 0.5, 0.5)}));
    // The survivor collects the applications in slot order.
    EXPECT_EQ(l.slots[0].apps, (QStringList{QStringLiteral("app0"), QStringLiteral("app2")}));

    // A slot lying inside the union blocks the merge even when areas add up.
    ScreenLayout overlap =
        layoutOf({Rect(0, 0, 0.5, 1), Rect(0.5, 0, 0.5, 1), Rect(0.4, 0.4, 0.2, 0.2)});
    EXPECT_FALSE(overlap.merge({overlap.slots[0].id, overlap.slots[1].id}));
}

TEST(ScreenLayout, MergeNeverLeavesADockedCompanionWithoutItsParent) {
    // Top row: A | X. Bottom row: P with its companion C, then Y.
    auto make = [] {
        ScreenLayout l = layoutOf({Rect(0, 0, 0.4, 0.5), Rect(0.4, 0, 0.6, 0.5),
                                   Rect(0, 0.5, 0.5, 0.5), Rect(0.5, 0.5, 0.5, 0.5)});
        l.addCompanion(Companion::terminal,
                       l.slots[2].id);  // P (0, .5, .4, .5), C (.4, .5, .1, .5)
        return l;
    };
    ScreenLayout l = make();
    // Copies, because the merge below removes slots from the list and would leave references
    // pointing at the wrong ones.
    const Slot a = l.slots[0], p = l.slots[2], c = l.slots[3];
    ASSERT_EQ(c.companionOf, p.id);
    const ScreenLayout before = l;

    // A first: P would go away and leave C docked to nothing.
    EXPECT_FALSE(l.merge({a.id, p.id}));
    EXPECT_EQ(l, before);

    // The companion listed before its parent would keep a link to a removed slot.
    ScreenLayout reordered = make();
    reordered.slots.swapItemsAt(2, 3);
    const ScreenLayout reorderedBefore = reordered;
    EXPECT_FALSE(reordered.merge({reordered.slots[2].id, reordered.slots[3].id}));
    EXPECT_EQ(reordered, reorderedBefore);

    // The parent absorbing its own companion leaves nothing dangling.
    ASSERT_TRUE(l.merge({p.id, c.id}));
    // The parent stands before its companion, so it is the slot that stays, and it gets back the
    // full width of 0.5.
    EXPECT_EQ(l.slots[2].id, p.id);
    expectRect(l.slots[2].rect, Rect(0, 0.5, 0.5, 0.5));
    EXPECT_FALSE(l.companion(p.id));
    for (const Slot& s : l.slots) EXPECT_FALSE(s.companionOf);
}

TEST(ScreenLayout, DividersFollowSharedBoundaries) {
    using Divider = ScreenLayout::Divider;
    // Boundaries that lie in line are joined: the upper and lower halves of the vertical edge at
    // 0.5 make one divider from 0 to 1.
    EXPECT_EQ(quarters().dividers(),
              (QList<Divider>{{Axis::vertical, 0.5, {0, 1}}, {Axis::horizontal, 0.5, {0, 1}}}));
    // The horizontal divider reaches from 0.6 to 1 only, since the large slot on the left is not
    // cut by it.
    EXPECT_EQ(layoutOf(GridTemplate(GridTemplate::mainPlusTwo).rects()).dividers(),
              (QList<Divider>{{Axis::vertical, 0.6, {0, 1}}, {Axis::horizontal, 0.5, {0.6, 1}}}));
    // The outer edges of the screen are not dividers.
    EXPECT_TRUE(layoutOf({Rect(0, 0, 1, 1)}).dividers().isEmpty());
}

TEST(ScreenLayout, MoveDividerKeepsEverySlotAtLeastItsSmallestExtent) {
    struct Case {
        double to;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A slot keeps at least 0.08, so the boundary stops at 0.08 and at 1 - 0.08 = 0.92. A target
    // that is not a finite number leaves it at 0.5.
    const QList<Case> cases{{0.95, 0.92},
                            {0.01, 0.08},
                            {0.7, 0.7},
                            {nan, 0.5},
                            {std::numeric_limits<double>::infinity(), 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ScreenLayout l = layoutOf(GridTemplate(GridTemplate::twoColumns).rects());
        l.moveDivider(Axis::vertical, 0.5, c.to);
        expectRect(l.slots[0].rect, Rect(0, 0, c.expected, 1));
        expectRect(l.slots[1].rect, Rect(c.expected, 0, 1 - c.expected, 1));
    }
    ScreenLayout rows = quarters();
    // Moves the edge in both columns at once, as all four slots touch the boundary at 0.5.
    rows.moveDivider(Axis::horizontal, 0.5, 0.3);
    expectRect(rows.slots[0].rect, Rect(0, 0, 0.5, 0.3));
    expectRect(rows.slots[3].rect, Rect(0.5, 0.3, 0.5, 0.7));

    // Two slots of 0.1 around the boundary leave no room at all.
    ScreenLayout tight =
        layoutOf({Rect(0, 0, 0.1, 1), Rect(0.1, 0, 0.05, 1), Rect(0.15, 0, 0.85, 1)});
    const ScreenLayout before = tight;
    // The first slot needs the boundary at 0.08 or beyond, the second ends at 0.15 and needs it at
    // 0.07 or before. No position meets both, so nothing moves.
    tight.moveDivider(Axis::vertical, 0.1, 0.12);
    EXPECT_EQ(tight, before);
}

TEST(ScreenLayout, CompanionsDockBesideASlotAndGiveTheRoomBack) {
    ScreenLayout l = layoutOf({Rect(0, 0, 0.5, 1), Rect(0.5, 0, 0.5, 1)});
    const QUuid parent = l.slots[0].id;
    // The companion takes a fifth of its parent's width: 0.5 becomes 0.4 and 0.1. It is inserted
    // directly after the parent, which moves the later slots up by one.
    const std::optional<QUuid> notes = l.addCompanion(Companion::notes, parent);
    ASSERT_TRUE(notes);
    ASSERT_EQ(l.slots.size(), 3);
    expectRect(l.slots[0].rect, Rect(0, 0, 0.4, 1));
    EXPECT_EQ(l.slots[1].id, *notes);
    expectRect(l.slots[1].rect, Rect(0.4, 0, 0.1, 1));
    EXPECT_TRUE(l.slots[1].apps.isEmpty());
    EXPECT_EQ(l.slots[1].companion, Companion::notes);
    EXPECT_EQ(l.companion(parent)->id, *notes);

    EXPECT_FALSE(l.addCompanion(Companion::tasks, parent)) << "one companion per parent";
    EXPECT_FALSE(l.addCompanion(Companion::tasks, *notes)) << "a companion has none";
    EXPECT_FALSE(l.addCompanion(Companion::tasks, QUuid::createUuid()));

    // Takes the parent's id, not the companion's, and gives the parent its width of 0.5 back.
    l.removeCompanion(parent);
    ASSERT_EQ(l.slots.size(), 2);
    expectRect(l.slots[0].rect, Rect(0, 0, 0.5, 1));

    ASSERT_TRUE(l.addCompanion(Companion::terminal, l.slots[1].id));
    // A terminal brings its application with it, whereas the notes companion above has an empty
    // list.
    EXPECT_EQ(l.companion(l.slots[1].id)->apps, QStringList{kGhosttyBundleID});
}

TEST(ScreenLayout, FillTurnsAnOrdinarySlotIntoACompanion) {
    ScreenLayout l = layoutOf({Rect(0, 0, 0.5, 1), Rect(0.5, 0, 0.5, 1)});
    l.slots[0].apps = {kAppA};
    l.slots[0].titles = QStringList{QStringLiteral("t")};
    // Changes the slot in place: the terminal's application replaces the earlier one, while the
    // titles stay.
    l.fill(l.slots[0].id, Companion::terminal);
    EXPECT_EQ(l.slots[0].companion, Companion::terminal);
    EXPECT_EQ(l.slots[0].apps, QStringList{kGhosttyBundleID});
    EXPECT_EQ(l.slots[0].titles, QStringList{QStringLiteral("t")});
    // Changing to a companion without an application has to drop the terminal's again.
    l.fill(l.slots[0].id, Companion::windows);
    EXPECT_TRUE(l.slots[0].apps.isEmpty());

    const QUuid parent = l.slots[1].id;
    const QUuid docked = *l.addCompanion(Companion::notes, parent);
    const ScreenLayout before = l;
    // Neither a slot that has a companion docked to it nor the docked companion itself can be
    // filled.
    l.fill(parent, Companion::tasks);
    l.fill(docked, Companion::tasks);
    EXPECT_EQ(l, before);
}

TEST(ScreenLayout, EachTemplateRemembersTheShapeItWasGiven) {
    ScreenLayout l = layoutOf({});
    l.apply(GridTemplate::twoColumns);
    l.moveDivider(Axis::vertical, 0.5, 0.6);
    const ScreenLayout moved = l;

    l.apply(GridTemplate::twoColumns);
    EXPECT_EQ(rectsOf(l), GridTemplate(GridTemplate::twoColumns).rects()) << "same template resets";
    // Choosing the same template again is a reset, so the moved shape is not remembered either.
    // The map exists from then on but is empty.
    EXPECT_EQ(l.savedShapes, (QMap<QString, QList<Rect>>()));

    // Back to the moved columns, so the reset above has no influence on what follows.
    l = moved;
    l.apply(GridTemplate::threeColumns);
    l.moveDivider(Axis::vertical, 1.0 / 3.0, 0.25);
    const QList<Rect> threeAsLeft = rectsOf(l);
    l.apply(GridTemplate::twoColumns);
    EXPECT_EQ(rectsOf(l), rectsOf(moved));
    // A remembered shape brings back rectangles only; its slots are made anew with new ids.
    EXPECT_NE(l.slots[0].id, moved.slots[0].id);
    EXPECT_EQ(l.template_, QStringLiteral("2 columnas"));
    l.apply(GridTemplate::threeColumns);
    EXPECT_EQ(rectsOf(l), threeAsLeft);

    // A shape whose slot count no longer fits its template is not saved.
    l.split(l.slots[0].id, Axis::horizontal);
    l.apply(GridTemplate::single);
    // The split left four slots where the template has three, so leaving it must not overwrite the
    // shape remembered earlier.
    EXPECT_EQ(l.savedShapes->value(QStringLiteral("3 columnas")), threeAsLeft);
}

TEST(ScreenLayout, StripAndGridGiveEachOtherBack) {
    ScreenLayout l = quarters();
    const QList<Slot> grid = l.slots;
    const QUuid strip = l.makeStrip();
    EXPECT_TRUE(l.isStrip());
    EXPECT_EQ(l.slots[0].rect, Rect(0, 0, 1, 1));
    EXPECT_TRUE(l.slots[0].apps.isEmpty());
    // A second call returns the same slot. Were it to store a backup again, the strip would take
    // the place of the saved grid.
    EXPECT_EQ(l.makeStrip(), strip);
    EXPECT_EQ(l.gridBackup, grid);
    l.makeGrid();
    // The slots come back whole, with their ids and applications, and the backup is used up.
    EXPECT_EQ(l.slots, grid);
    EXPECT_FALSE(l.gridBackup);
    l.makeGrid();
    EXPECT_EQ(l.slots, grid) << "a grid is left alone";

    ScreenLayout bare = layoutOf({});
    Slot lone = Slot::fresh(Rect(0, 0, 1, 1));
    lone.mode = SlotMode::strip;
    bare.slots = {lone};
    // A strip without a backup has no grid to return to, so it is replaced by one new slot in tabs
    // mode.
    bare.makeGrid();
    ASSERT_EQ(bare.slots.size(), 1);
    EXPECT_NE(bare.slots[0].id, lone.id);
    EXPECT_EQ(bare.slots[0].mode, SlotMode::tabs);
}
