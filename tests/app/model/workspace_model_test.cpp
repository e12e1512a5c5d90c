/*
 * Exercises the in-memory workspace records: editing, copying, removing, forgetting an app,
 * falling back to an active item, building URLs and comparing records. Many of the tests start
 * from sampleWorkspace(), wrap it with libraryOf() so that the first item is both active and
 * default, call one library method and then compare items by position and id. Where the clock is
 * advanced or the log is read, a SimPlatform is constructed before the call and stays alive
 * through the checks. The table-driven tests of update() build a fresh platform, library and
 * edited copy for each row, so no row sees the effects of another.
 */
#include "app/model/workspace_model.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <limits>

#include "app/log.h"
#include "platform/sim/sim_platform.h"
#include "support/app_ids.h"

using namespace ordivo;

namespace {
using test::kAppA;
using test::kAppB;

Slot slotWith(const Rect& rect, QStringList apps = {}) {
    Slot s = Slot::fresh(rect);
    s.apps = std::move(apps);
    return s;
}

// A workspace with one grid layout of two halves, the left one titled.
Workspace sampleWorkspace() {
    // Workspace::fresh gives a new id on each call, so two samples have different ids; the test of
    // an unknown workspace depends on that.
    Workspace w = Workspace::fresh(QStringLiteral("Trabajo"));
    ScreenLayout layout;
    layout.screenKey = QStringLiteral("display-1@desk");
    Slot left = slotWith(Rect(0, 0, 0.5, 1), {kAppA});
    // One title for one app keeps the two lists the same length, which the forget tests need for
    // the title to go together with its app.
    left.titles = QStringList{QStringLiteral("uno")};
    layout.slots = {left, slotWith(Rect(0.5, 0, 0.5, 1), {kAppB})};
    w.screens = {layout};
    // A fixed stamp that the update test can recognise later: still 100 means that update() kept
    // the old time.
    w.savedAt = 100;
    return w;
}

// Needs at least one item, because constFirst() has no valid result on an empty list. Both ids
// point to the first item; tests that must tell active from default overwrite one of them
// afterwards.
WorkspaceLibrary libraryOf(const QList<Workspace>& items) {
    WorkspaceLibrary library;
    library.items = items;
    library.activeID = items.constFirst().id;
    library.defaultID = items.constFirst().id;
    return library;
}

// Returns the whole log, or a null string when the file cannot be opened, so a missing log makes a
// contains() check fail instead of stopping the test. The text is decoded as UTF-8 because the
// expected messages hold accents and «».
QString logText() {
    QFile f(Log::filePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(WorkspaceLibrary, UpdateStampsSavedAtOnlyWhenTheLayoutsChanged) {
    struct Case {
        const char* change;
        std::function<void(Workspace&)> apply;
        bool stamps;
    };
    // The rows up to "titles only" must keep the old stamp, the later ones must renew it. A title
    // in a live slot does not count as a layout change, while the last row expects a stamp when
    // the difference lies in the grid backup.
    const QList<Case> cases{
        {"nothing", [](Workspace&) {}, false},
        {"rename", [](Workspace& w) { w.name = QStringLiteral("Otro"); }, false},
        {"actions",
         [](Workspace& w) {
             w.actions.append(
                 {QUuid::createUuid(), WorkspaceAction::Kind::command, QStringLiteral("true")});
         },
         false},
        {"titles only",
         [](Workspace& w) { w.screens[0].slots[0].titles = QStringList{QStringLiteral("dos")}; },
         false},
        {"slot moved", [](Workspace& w) { w.screens[0].slots[0].rect.origin.y = 0.1; }, true},
        {"apps", [](Workspace& w) { w.screens[0].slots[1].apps.append(kAppA); }, true},
        {"layout key", [](Workspace& w) { w.screens[0].screenKey = QStringLiteral("x"); }, true},
        {"widths", [](Workspace& w) { w.screens[0].slots[0].widths = QList<double>{1}; }, true},
        {"companion", [](Workspace& w) { w.screens[0].slots[1].companion = Companion::notes; },
         true},
        {"template", [](Workspace& w) { w.screens[0].template_ = QStringLiteral("Una"); }, true},
        {"titles in the grid backup",
         [](Workspace& w) {
             // The backup is copied from the slots before its title changes, so the live titles
             // stay as stored and the whole difference lies in the backup.
             w.screens[0].gridBackup = w.screens[0].slots;
             (*w.screens[0].gridBackup)[0].titles = QStringList{QStringLiteral("dos")};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        sim::SimPlatform platform;
        // Time moves before the update and not after it, so dateNow() in the check below gives the
        // same instant that update() could see.
        platform.clock().advance(5);
        const Workspace stored = sampleWorkspace();
        WorkspaceLibrary library = libraryOf({stored});
        // A copy keeps the id of the stored workspace, which is what lets update() find the item
        // to replace.
        Workspace edited = stored;
        c.apply(edited);
        library.update(edited);
        const Workspace& now = library.items[0];
        // Name and screens must be taken over in every row, stamped or not; a row with stamps
        // false still saves its edit.
        EXPECT_EQ(now.name, edited.name);
        EXPECT_EQ(now.screens, edited.screens);
        EXPECT_EQ(now.savedAt, c.stamps ? platform.loop().dateNow() : 100.0);
    }
}

TEST(WorkspaceLibrary, UpdateOfAnUnknownWorkspaceChangesNothing) {
    sim::SimPlatform platform;
    WorkspaceLibrary library = libraryOf({sampleWorkspace()});
    // Same name and layout as the stored one but another id, so only a match by id can tell them
    // apart.
    Workspace stranger = sampleWorkspace();
    library.update(stranger);
    ASSERT_EQ(library.items.size(), 1);
    // With the size still 1, a different id shows that the stranger was neither appended nor put
    // in place of the stored item.
    EXPECT_NE(library.items[0].id, stranger.id);
}

TEST(WorkspaceLibrary, UpdateRefusesNumbersThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each fault puts a NaN or an infinity in a different part of a layout: a slot's rectangle,
    // its widths, a saved shape and the grid backup. A check that looked at live rectangles alone
    // would catch just the first.
    const QList<std::function<void(Workspace&)>> faults{
        [&](Workspace& w) { w.screens[0].slots[0].rect.size.width = nan; },
        [&](Workspace& w) {
            // The finite 0.5 stands first, so looking at the first width alone would let this list
            // through.
            w.screens[0].slots[1].widths = QList<double>{0.5, inf};
        },
        [&](Workspace& w) {
            w.screens[0].savedShapes =
                QMap<QString, QList<Rect>>{{QStringLiteral("Una"), {Rect(0, -inf, 1, 1)}}};
        },
        [&](Workspace& w) {
            w.screens[0].gridBackup = QList<Slot>{Slot::fresh(Rect(nan, 0, 1, 1))};
        },
    };
    for (qsizetype i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        sim::SimPlatform platform;
        const Workspace stored = sampleWorkspace();
        WorkspaceLibrary library = libraryOf({stored});
        Workspace edited = stored;
        // A valid change travels with the bad number to show that update() refuses the workspace
        // as a whole. It also fixes which name the log must give: the edited «Roto», not the
        // stored one.
        edited.name = QStringLiteral("Roto");
        faults[i](edited);
        library.update(edited);
        EXPECT_EQ(library.items[0].name, stored.name);
        EXPECT_EQ(library.items[0].screens, stored.screens);
        EXPECT_TRUE(logText().contains(
            QStringLiteral("espacios: cambio rechazado en «Roto», tiene números no finitos")));
    }
}

TEST(WorkspaceLibrary, DuplicateAppendsANumberedCopyAndKeepsTheIds) {
    sim::SimPlatform platform;
    WorkspaceLibrary library = libraryOf({sampleWorkspace(), Workspace::fresh(QStringLiteral("b")),
                                          Workspace::fresh(QStringLiteral("c"))});
    // Makes the active item differ from the default, so that the checks below would notice if
    // either id moved or one were copied over the other.
    library.activeID = library.items[1].id;
    const QUuid active = library.activeID;
    const QUuid defaultID = library.defaultID;

    // Duplicates the first item while the second is active, so the source has to come from the id
    // passed in.
    const std::optional<Workspace> copy = library.duplicate(library.items[0].id);
    ASSERT_TRUE(copy);
    // Three items were present, so the copy is numbered 3 + 1 = 4; its name does not derive from
    // the source's «Trabajo».
    EXPECT_EQ(copy->name, QStringLiteral("Espacio 4"));
    ASSERT_EQ(library.items.size(), 4);
    // The copy goes to the end of the list, not next to its source, so existing positions do not
    // shift.
    EXPECT_EQ(library.items[3].id, copy->id);
    EXPECT_EQ(library.activeID, active);
    EXPECT_EQ(library.defaultID, defaultID);
    // An unknown id gives an empty optional and adds nothing.
    EXPECT_FALSE(library.duplicate(QUuid::createUuid()));
    EXPECT_EQ(library.items.size(), 4);
}

TEST(Workspace, DuplicatedRelinksCompanionsAndSharesNoSlotId) {
    Workspace source = sampleWorkspace();
    source.actions = {{QUuid::createUuid(), WorkspaceAction::Kind::url, QStringLiteral("a.es")}};
    ScreenLayout& grid = source.screens[0];
    // grid refers to an element of source.screens, so it is used only before the append further
    // down, which may move the elements. The returned id is kept to prove later that the copied
    // companion received another one.
    const QUuid docked = *grid.addCompanion(Companion::terminal, grid.slots[0].id);
    // A strip whose backed-up grid holds a parent and its companion, and a
    // slot linked to a parent that is in no layout of this workspace.
    ScreenLayout strip;
    strip.screenKey = QStringLiteral("display-2");
    strip.slots = {slotWith(Rect(0, 0, 0.5, 1))};
    strip.addCompanion(Companion::notes, strip.slots[0].id);
    Slot stray = slotWith(Rect(0.5, 0, 0.5, 1));
    stray.companionOf = QUuid::createUuid();
    stray.companion = Companion::tasks;
    strip.slots.append(stray);
    // Called once all three slots are in place, so that the backup holds the parent at 0, its
    // companion at 1 and the stray at 2.
    strip.makeStrip();
    source.screens.append(strip);

    const Workspace copy = source.duplicated(QStringLiteral("Copia"));
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.name, QStringLiteral("Copia"));
    // The source was stamped 100, but a copy has not been saved yet and starts without a stamp.
    EXPECT_FALSE(copy.savedAt);
    EXPECT_EQ(copy.actions, source.actions);

    // Ids are gathered from live slots and backups together, because a copied backup that kept an
    // old id would clash just as a live slot would.
    QSet<QUuid> sourceIDs;
    for (const ScreenLayout& l : source.screens)
        for (const Slot& s : l.slots + l.gridBackup.value_or(QList<Slot>())) sourceIDs.insert(s.id);
    for (const ScreenLayout& l : copy.screens)
        for (const Slot& s : l.slots + l.gridBackup.value_or(QList<Slot>()))
            EXPECT_FALSE(sourceIDs.contains(s.id));

    const QList<Slot>& copiedGrid = copy.screens[0].slots;
    // The link must follow the parent's new id; copied as it was, it would point to a slot of the
    // source workspace.
    EXPECT_EQ(copiedGrid[1].companionOf, copiedGrid[0].id);
    EXPECT_NE(copiedGrid[1].id, docked);
    EXPECT_EQ(copiedGrid[1].apps, QStringList{kGhosttyBundleID});
    const QList<Slot>& backup = *copy.screens[1].gridBackup;
    EXPECT_EQ(backup[1].companionOf, backup[0].id);
    EXPECT_FALSE(backup[2].companionOf) << "its parent is not in this workspace";
    // Only the link to the absent parent is dropped; the slot keeps its companion kind.
    EXPECT_EQ(backup[2].companion, Companion::tasks);
    EXPECT_EQ(copy.screens[1].slots[0].mode, SlotMode::strip);
    EXPECT_EQ(copy.screens[0].slots[0].titles, source.screens[0].slots[0].titles);
}

TEST(WorkspaceLibrary, RemoveKeepsAtLeastOneWorkspaceAndMovesTheIds) {
    const Workspace a = Workspace::fresh(QStringLiteral("a"));
    const Workspace b = Workspace::fresh(QStringLiteral("b"));
    const Workspace c = Workspace::fresh(QStringLiteral("c"));

    WorkspaceLibrary single = libraryOf({a});
    single.remove(a.id);
    EXPECT_EQ(single.items.size(), 1);

    WorkspaceLibrary library = libraryOf({a, b, c});
    // Active and default start on different items, so each removal below should move just one of
    // them. Removing a moves active to b and leaves default on c; removing c then moves default to
    // b.
    library.activeID = a.id;
    library.defaultID = c.id;
    library.remove(a.id);
    ASSERT_EQ(library.items.size(), 2);
    EXPECT_EQ(library.items[0].id, b.id);
    EXPECT_EQ(library.activeID, b.id) << "the first remaining one becomes active";
    EXPECT_EQ(library.defaultID, c.id);
    library.remove(c.id);
    EXPECT_EQ(library.defaultID, b.id);
    // One item is left and the id is unknown, so two separate reasons keep the list as it is.
    library.remove(QUuid::createUuid());
    EXPECT_EQ(library.items.size(), 1);

    // Items sharing one id are never all removed.
    WorkspaceLibrary twins = libraryOf({a, a});
    // Removing by id would match both entries and leave the list empty, so the call must leave
    // both in place.
    twins.remove(a.id);
    EXPECT_EQ(twins.items.size(), 2);
}

TEST(Slot, ForgetKeepsParallelListsParallel) {
    struct Case {
        QStringList apps;
        std::optional<QStringList> titles;
        std::optional<QList<double>> widths;
        QStringList appsAfter;
        std::optional<QStringList> titlesAfter;
        std::optional<QList<double>> widthsAfter;
    };
    const QString x = QStringLiteral("x"), y = QStringLiteral("y"), z = QStringLiteral("z");
    // A list is trimmed only when it has one entry per app. In the first row the apps A, B, A lose
    // positions 0 and 2, so titles x, y, z become y, while the single width 0.5 stays. The second
    // row swaps the roles: widths 0.2, 0.3, 0.4 become 0.3 and the lone title stays. Absent lists
    // stay absent.
    const QList<Case> cases{
        {{kAppA, kAppB, kAppA},
         QStringList{x, y, z},
         QList<double>{0.5},
         {kAppB},
         QStringList{y},
         QList<double>{0.5}},
        {{kAppA, kAppB, kAppA},
         QStringList{x},
         QList<double>{0.2, 0.3, 0.4},
         {kAppB},
         QStringList{x},
         QList<double>{0.3}},
        {{kAppA, kAppB}, std::nullopt, std::nullopt, {kAppB}, std::nullopt, std::nullopt},
        {{kAppB}, QStringList{x}, QList<double>{1}, {kAppB}, QStringList{x}, QList<double>{1}},
        {{QStringLiteral("COM.EXAMPLE.A")},
         std::nullopt,
         std::nullopt,
         {QStringLiteral("COM.EXAMPLE.A")},
         std::nullopt,
         std::nullopt},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Slot s = slotWith(Rect(0, 0, 1, 1), cases[i].apps);
        s.titles = cases[i].titles;
        s.widths = cases[i].widths;
        s.forget(kAppA);
        EXPECT_EQ(s.apps, cases[i].appsAfter);
        EXPECT_EQ(s.titles, cases[i].titlesAfter);
        EXPECT_EQ(s.widths, cases[i].widthsAfter);
    }
}

TEST(WorkspaceLibrary, ForgetReachesEveryWorkspaceAndGridBackup) {
    Workspace one = sampleWorkspace();
    one.screens[0].makeStrip();
    // Set after makeStrip(), so the live slot holds two apps while its backup still holds one; the
    // two places then give different results.
    one.screens[0].slots[0].apps = {kAppA, kAppB};
    Workspace two = sampleWorkspace();
    WorkspaceLibrary library = libraryOf({one, two});
    library.forget(kAppA);
    EXPECT_EQ(library.items[0].screens[0].slots[0].apps, QStringList{kAppB});
    EXPECT_TRUE(library.items[0].screens[0].gridBackup->at(0).apps.isEmpty());
    // The backup's single title leaves with its app, and the result is an empty list, not an
    // absent one.
    EXPECT_EQ(library.items[0].screens[0].gridBackup->at(0).titles, QStringList());
    // The second workspace is not the active one, and it must still lose the app.
    EXPECT_TRUE(library.items[1].screens[0].slots[0].apps.isEmpty());
    EXPECT_EQ(library.items[1].screens[0].slots[1].apps, QStringList{kAppB});
}

TEST(WorkspaceLibrary, ActiveFallsBackToTheFirstItem) {
    WorkspaceLibrary library =
        libraryOf({Workspace::fresh(QStringLiteral("a")), Workspace::fresh(QStringLiteral("b"))});
    library.activeID = library.items[1].id;
    EXPECT_EQ(library.active().name, QStringLiteral("b"));
    // An id that matches no item, as a damaged library could hold, still yields a workspace: the
    // first one.
    library.activeID = QUuid::createUuid();
    EXPECT_EQ(library.active().name, QStringLiteral("a"));
}

TEST(WorkspaceAction, UrlTrimsAndAddsTheScheme) {
    using Kind = WorkspaceAction::Kind;
    struct Case {
        Kind kind;
        const char* value;
        const char* url;  // nullptr: none
    };
    const QList<Case> cases{
        {Kind::url, "  example.com/agenda \n", "https://example.com/agenda"},
        {Kind::url, "\thttp://intranet:8080/x ", "http://intranet:8080/x"},
        {Kind::url, "obsidian://open?vault=notas", "obsidian://open?vault=notas"},
        {Kind::url, " \n ", nullptr},
        {Kind::url, "", nullptr},
        {Kind::url, "exa mple.com", nullptr},
        {Kind::command, "example.com", nullptr},
        {Kind::shortcut, "https://example.com", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const WorkspaceAction action{QUuid::createUuid(), c.kind, QString::fromUtf8(c.value)};
        const std::optional<QUrl> url = action.url();
        if (c.url) {
            ASSERT_TRUE(url);
            EXPECT_EQ(url->toString(), QString::fromUtf8(c.url));
        } else {
            // The streamed text is evaluated only when the check fails, that is when url holds a
            // value, so dereferencing it here is valid.
            EXPECT_FALSE(url) << url->toString().toStdString();
        }
    }
}

TEST(LayoutRecords, EqualityAndHashCoverEveryField) {
    const Slot base = slotWith(Rect(0, 0, 0.5, 1), {kAppA});
    // Each entry alters a single field of its own copy. The width goes from 0.5 to 0.5000001 to
    // require an exact comparison, and the empty titles and widths must count as different from
    // absent ones. A new field of Slot needs an entry here, or equality and hash could ignore it
    // unnoticed.
    const QList<std::function<void(Slot&)>> changes{
        [](Slot& s) { s.rect.size.width = 0.5000001; },   [](Slot& s) { s.apps.append(kAppA); },
        [](Slot& s) { s.titles = QStringList(); },        [](Slot& s) { s.companionOf = s.id; },
        [](Slot& s) { s.companion = Companion::drying; }, [](Slot& s) { s.mode = SlotMode::strip; },
        [](Slot& s) { s.widths = QList<double>(); },
    };
    // Hashing a separate copy shows that the hash depends on contents and not on the object's
    // address.
    EXPECT_EQ(qHash(base), qHash(Slot(base)));
    for (qsizetype i = 0; i < changes.size(); ++i) {
        Slot changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << i;
        EXPECT_NE(qHash(changed), qHash(base)) << i;
    }
    ScreenLayout a;
    a.screenKey = QStringLiteral("k");
    a.slots = {base};
    ScreenLayout b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.savedShapes = QMap<QString, QList<Rect>>();
    EXPECT_NE(a, b) << "an empty map differs from none";
}
