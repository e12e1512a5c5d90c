/*
 * Checks how the workspace library is read from and written to disk, using real files in the
 * folder that a simulated platform provides. Each test constructs its `SimPlatform` before calling
 * the store, since the store's paths depend on it. Typically a fixture is placed at the store's
 * path, `load` turns it into a library, and `save` writes it back for comparison as bytes or
 * parsed JSON. Files that cannot be read must still yield a usable library, and failed or refused
 * saves must show up in the log file.
 */
#include "app/model/workspace_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "app/log.h"
#include "app/model/workspace_codec.h"
#include "app/model/workspace_fixture.h"
#include "platform/json.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// A file that cannot be opened gives the same empty array as a file with no content. A test that
// compares two reads must therefore check that the first is not empty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder first, because a new platform starts without its application folder.
// `ASSERT_TRUE` in a helper returns from the helper, not from the calling test. The bytes are on
// disk when this returns, as `QFile` closes in its destructor.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString inAppFolder(const char* name) {
    return QDir(WorkspaceStore::dir()).filePath(QLatin1String(name));
}

// A missing or malformed file gives an empty object, so later key and index lookups end in failed
// expectations rather than a crash.
QJsonObject savedJson() {
    return QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())).object();
}

// The parse result is dereferenced without a check, so pass well-formed UUID text only.
QUuid id(const char* text) {
    return *Json::parseUuid(QLatin1String(text));
}

}  // namespace

TEST(WorkspaceStore, FirstLaunchGivesOnePrincipalAndCreatesTheFolder) {
    sim::SimPlatform platform;
    // Without this precondition the later check that the folder exists would prove nothing about
    // `load`.
    ASSERT_FALSE(QDir(platform.paths().appFolder()).exists());
    const WorkspaceLibrary library = WorkspaceStore::load();
    ASSERT_EQ(library.items.size(), 1);
    const Workspace& only = library.items.constFirst();
    EXPECT_EQ(only.name, QStringLiteral("Principal"));
    EXPECT_TRUE(only.screens.isEmpty());
    EXPECT_TRUE(only.actions.isEmpty());
    EXPECT_FALSE(only.savedAt);
    EXPECT_FALSE(only.id.isNull());
    // Both ids must name the single item, otherwise the active and default workspaces would point
    // at nothing in the list.
    EXPECT_EQ(library.activeID, only.id);
    EXPECT_EQ(library.defaultID, only.id);
    EXPECT_TRUE(QDir(platform.paths().appFolder()).exists());
    EXPECT_FALSE(QFile::exists(WorkspaceStore::filePath())) << "load writes nothing";
}

TEST(WorkspaceStore, SlotWithOnlyIdAndRectReadsWithDefaultsAndWritesTheGoldenFile) {
    sim::SimPlatform platform;
    writeFile(WorkspaceStore::filePath(), test::workspaceFixture("minimal_slot.json"));
    const WorkspaceLibrary library = WorkspaceStore::load();
    ASSERT_EQ(library.items.size(), 1);
    // `value(0)` returns a default-constructed element when the list is empty, so a lost screen or
    // slot shows up as a wrong id below instead of an out-of-range access.
    const Slot slot = library.items[0].screens.value(0).slots.value(0);
    EXPECT_EQ(slot.id, id("BBBBBBBB-0000-4000-8000-000000000001"));
    // The file holds a pair for the origin and a pair for the size: x 0.5, y 0, width 0.5, height
    // 1.
    EXPECT_EQ(slot.rect, Rect(0.5, 0, 0.5, 1));
    EXPECT_TRUE(slot.apps.isEmpty());
    EXPECT_FALSE(slot.titles);
    EXPECT_FALSE(slot.companionOf);
    EXPECT_FALSE(slot.companion);
    EXPECT_EQ(slot.mode, SlotMode::tabs);
    EXPECT_FALSE(slot.widths);

    WorkspaceStore::save(library);
    // Upper-case ids, sorted keys, an empty `apps`, no `mode`, the unknown key
    // dropped, and the right half as [[0.5, 0], [0.5, 1]].
    EXPECT_EQ(readFile(WorkspaceStore::filePath()),
              test::workspaceFixture("minimal_slot.saved.json"));
    // The byte comparison already covers the rect; reading it separately makes a failure point at
    // the shape of the pairs.
    const QJsonObject written = savedJson()[QLatin1String("items")][0][QLatin1String("screens")][0]
                                           [QLatin1String("slots")][0]
                                               .toObject();
    EXPECT_EQ(written[QLatin1String("rect")],
              QJsonValue(QJsonArray{QJsonArray{0.5, 0}, QJsonArray{0.5, 1}}));
}

TEST(WorkspaceStore, LegacyTerminalOfBecomesATerminalCompanionAndIsNotWrittenBack) {
    sim::SimPlatform platform;
    writeFile(WorkspaceStore::filePath(), test::workspaceFixture("terminal_of.json"));
    const WorkspaceLibrary library = WorkspaceStore::load();
    const QList<Slot> slots = library.active().screens.value(0).slots;
    // Guards the fixed indexes 1 and 3 used below.
    ASSERT_EQ(slots.size(), 4);
    EXPECT_EQ(slots[1].companionOf, id("BBBBBBBB-0000-4000-8000-000000000001"));
    EXPECT_EQ(slots[1].companion, Companion::terminal);
    // With `companionOf` present the legacy key is ignored.
    EXPECT_EQ(slots[3].companionOf, id("BBBBBBBB-0000-4000-8000-000000000003"));
    EXPECT_EQ(slots[3].companion, Companion::notes);

    WorkspaceStore::save(library);
    const QByteArray bytes = readFile(WorkspaceStore::filePath());
    // Searching the raw bytes catches the legacy key at whatever depth it might be written.
    EXPECT_FALSE(bytes.contains("terminalOf"));
    const QJsonObject slot1 = savedJson()[QLatin1String("items")][0][QLatin1String("screens")][0]
                                         [QLatin1String("slots")][1]
                                             .toObject();
    EXPECT_EQ(slot1[QLatin1String("companion")].toString(), QStringLiteral("terminal"));
    EXPECT_EQ(slot1[QLatin1String("companionOf")].toString(),
              QStringLiteral("BBBBBBBB-0000-4000-8000-000000000001"));
}

TEST(WorkspaceStore, EveryFieldRoundTripsAndOptionalKeysAreWrittenOnlyWhenSet) {
    sim::SimPlatform platform;
    const QByteArray original = test::workspaceFixture("full.json");
    writeFile(WorkspaceStore::filePath(), original);
    const WorkspaceLibrary library = WorkspaceStore::load();
    ASSERT_EQ(library.items.size(), 2);
    EXPECT_EQ(library.active().name, QStringLiteral("Correo"));
    const Workspace& main = library.items[0];
    // The fraction .25 has an exact binary form, so comparing doubles with == is sound here.
    EXPECT_EQ(main.savedAt, 786543210.25);
    ASSERT_EQ(main.actions.size(), 3);
    EXPECT_EQ(main.actions[2].kind, WorkspaceAction::Kind::shortcut);
    const ScreenLayout& strip = main.screens[1];
    EXPECT_TRUE(strip.isStrip());
    // List equality is exact as well: the digits in the file must parse to the very double that
    // 1.0 / 3.0 gives, with no tolerance.
    EXPECT_EQ(strip.slots[0].widths, (QList<double>{0.5, 1.0 / 3.0}));
    ASSERT_TRUE(strip.gridBackup);
    EXPECT_EQ(strip.gridBackup->at(1).companion, Companion::terminal);
    EXPECT_EQ(main.screens[0].savedShapes->value(QStringLiteral("3 columnas")).size(), 3);

    // Comparing parsed documents ignores key order and spacing, but an extra key does count.
    // Writing an unset optional, even as null, would therefore make the two differ.
    WorkspaceStore::save(library);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())),
              QJsonDocument::fromJson(original));
}

// Runs each damaged file twice, once beside a readable legacy file and once alone. One bad value
// anywhere rejects the whole file: the store does not drop the faulty slot or action and keep the
// rest.
TEST(WorkspaceStore, UnusableFilesFallBackToTheLegacyFileThenToAFreshPrincipal) {
    struct Case {
        const char* what;
        QByteArray contents;
    };
    // The item has no id, but that alone does not make a file unreadable, as
    // `WorkspaceWithoutIdGetsANewIdOnEveryRead` shows; the inserted slot has to be what fails.
    // `replace` is case-sensitive, so SLOT matches the placeholder and not the "slots" key.
    const QByteArray slotWith = R"({"activeID": "AAAAAAAA-0000-4000-8000-000000000001",
        "defaultID": "AAAAAAAA-0000-4000-8000-000000000001",
        "items": [{"screens": [{"screenKey": "d", "slots": [SLOT]}]}]})";
    // `replace` edits in place, so each case works on its own copy of the template.
    auto withSlot = [&](const char* slot) { return QByteArray(slotWith).replace("SLOT", slot); };
    const QByteArray actionWith = R"({"activeID": "AAAAAAAA-0000-4000-8000-000000000001",
        "defaultID": "AAAAAAAA-0000-4000-8000-000000000001",
        "items": [{"name": "Principal", "actions": [ACTION]}]})";
    auto withAction = [&](const char* action) {
        return QByteArray(actionWith).replace("ACTION", action);
    };
    // In these rows, 1e999 is valid JSON syntax but lies beyond the largest double, about 1.8e308,
    // so it has no finite value to load.
    const QList<Case> cases{
        {"unknown companion", test::workspaceFixture("unknown_companion.json")},
        {"layout without slots", test::workspaceFixture("missing_slots.json")},
        {"action without id", test::workspaceFixture("action_without_id.json")},
        {"action without kind",
         withAction(R"({"id": "DDDDDDDD-0000-4000-8000-000000000001", "value": "a.es"})")},
        {"action without value",
         withAction(R"({"id": "DDDDDDDD-0000-4000-8000-000000000001", "kind": "url"})")},
        {"unknown action kind", withAction(R"({"id": "DDDDDDDD-0000-4000-8000-000000000001",
                                              "kind": "script", "value": "a.es"})")},
        {"empty items", test::workspaceFixture("empty_items.json")},
        {"not JSON", "{\"items\": ["},
        {"an array", "[]"},
        {"no activeID", R"({"defaultID": "AAAAAAAA-0000-4000-8000-000000000001", "items": [{}]})"},
        {"unknown mode", withSlot(R"({"id": "BBBBBBBB-0000-4000-8000-000000000001",
                                      "rect": [[0, 0], [1, 1]], "mode": "grid"})")},
        {"rect of three numbers", withSlot(R"({"id": "BBBBBBBB-0000-4000-8000-000000000001",
                                               "rect": [[0, 0, 0], [1, 1]]})")},
        {"number too large", withSlot(R"({"id": "BBBBBBBB-0000-4000-8000-000000000001",
                                          "rect": [[0, 0], [1e999, 1]]})")},
        {"apps not strings", withSlot(R"({"id": "BBBBBBBB-0000-4000-8000-000000000001",
                                          "rect": [[0, 0], [1, 1]], "apps": [1]})")},
        {"slot id not a uuid", withSlot(R"({"id": "slot-1", "rect": [[0, 0], [1, 1]]})")},
    };
    for (const Case& c : cases) {
        for (const bool legacy : {true, false}) {
            // All cases share the same assertion lines, so the trace is what tells which row and
            // which pass failed.
            SCOPED_TRACE(std::string(c.what) + (legacy ? " with legacy file" : " alone"));
            // A new platform for each pass gives a new folder. Otherwise the legacy file written
            // in the `true` pass would still be found in the `false` pass that follows.
            sim::SimPlatform platform;
            writeFile(WorkspaceStore::filePath(), c.contents);
            if (legacy)
                writeFile(inAppFolder("workspace.json"),
                          test::workspaceFixture("legacy_workspace.json"));
            const WorkspaceLibrary library = WorkspaceStore::load();
            ASSERT_EQ(library.items.size(), 1);
            const Workspace& only = library.items[0];
            EXPECT_EQ(library.activeID, only.id);
            EXPECT_EQ(library.defaultID, only.id);
            if (legacy) {
                EXPECT_EQ(only.name, QStringLiteral("De antes"));
                EXPECT_EQ(only.id, id("CCCCCCCC-0000-4000-8000-000000000001"));
                EXPECT_EQ(only.screens.value(0).slots.value(0).apps,
                          QStringList{QStringLiteral("com.example.mail")});
            } else {
                EXPECT_EQ(only.name, QStringLiteral("Principal"));
                EXPECT_TRUE(only.screens.isEmpty());
            }
        }
    }
    // The action rows above differ from a readable file only in what they lack.
    sim::SimPlatform platform;
    // The control case: a complete action loads. A fallback to a fresh Principal would give zero
    // actions, so a size of 1 shows that the file itself was read.
    writeFile(WorkspaceStore::filePath(),
              withAction(R"({"id": "DDDDDDDD-0000-4000-8000-000000000001", "kind": "url",
                             "value": "a.es"})"));
    EXPECT_EQ(WorkspaceStore::load().items.value(0).actions.size(), 1);
}

TEST(WorkspaceStore, WorkspaceWithoutIdGetsANewIdOnEveryRead) {
    sim::SimPlatform platform;
    writeFile(WorkspaceStore::filePath(), R"({"activeID": "AAAAAAAA-0000-4000-8000-000000000001",
        "defaultID": "AAAAAAAA-0000-4000-8000-000000000001", "items": [{"name": "Sin id"}]})");
    const WorkspaceLibrary first = WorkspaceStore::load();
    // Nothing is saved between the two loads, so the id made up by the first one is not on disk
    // for the second to find.
    const WorkspaceLibrary second = WorkspaceStore::load();
    ASSERT_EQ(first.items.size(), 1);
    EXPECT_EQ(first.items[0].name, QStringLiteral("Sin id"));
    EXPECT_NE(first.items[0].id, second.items[0].id);
    EXPECT_EQ(first.activeID, id("AAAAAAAA-0000-4000-8000-000000000001")) << "ids are not checked";
    // `active` then falls back to the first item.
    EXPECT_EQ(first.active().name, QStringLiteral("Sin id"));
}

TEST(WorkspaceStore, AnUnreadableFileIsKeptAsideBeforeTheFirstSaveReplacesIt) {
    sim::SimPlatform platform;
    const QByteArray broken = test::workspaceFixture("unknown_companion.json");
    writeFile(WorkspaceStore::filePath(), broken);
    WorkspaceLibrary library = WorkspaceStore::load();
    // Moving the broken file away is the job of `save`, so loading without saving must leave it
    // where it is.
    EXPECT_EQ(readFile(WorkspaceStore::filePath()), broken) << "load leaves the file alone";

    WorkspaceStore::save(library);
    EXPECT_EQ(readFile(inAppFolder("espacios-ilegible-1.json")), broken);
    // The id is compared because the name would not tell: a fallback library is called Principal
    // too.
    EXPECT_EQ(WorkspaceStore::load().items[0].id, library.items[0].id) << "the new file reads";
    // The log line must give the path of the offending value within the JSON and the name of the
    // copy, so that a user can find and repair it.
    const QString log = QString::fromUtf8(readFile(Log::filePath()));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "espacios: espacios.json no se pudo leer (valor desconocido «calendar» en "
        "items[0].screens[0].slots[0].companion); guardado aparte como espacios-ilegible-1.json")))
        << log.toStdString();

    // Saving over a good file keeps nothing aside.
    WorkspaceStore::save(library);
    EXPECT_FALSE(QFile::exists(inAppFolder("espacios-ilegible-2.json")));

    // A second broken file never overwrites the first one kept.
    writeFile(WorkspaceStore::filePath(), "not json");
    // There is no `load` between the broken write and this save. `save` must therefore examine the
    // file on disk itself and cannot rely on what an earlier load found.
    WorkspaceStore::save(library);
    EXPECT_EQ(readFile(inAppFolder("espacios-ilegible-1.json")), broken);
    EXPECT_EQ(readFile(inAppFolder("espacios-ilegible-2.json")), QByteArray("not json"));
}

TEST(WorkspaceStore, ASaveWithANumberThatIsNotFiniteWritesNothingAndIsLogged) {
    sim::SimPlatform platform;
    WorkspaceLibrary library = WorkspaceStore::load();
    WorkspaceStore::save(library);
    const QByteArray good = readFile(WorkspaceStore::filePath());
    // If the first save had written nothing, the later comparison would match empty with empty and
    // pass for the wrong reason.
    ASSERT_FALSE(good.isEmpty());

    ScreenLayout layout;
    layout.screenKey = QStringLiteral("display-1");
    // Only the width is NaN, which JSON has no number for. One such value must stop the entire
    // save, leaving the previous file byte for byte as it was.
    layout.slots = {Slot::fresh(Rect(0, 0, std::numeric_limits<double>::quiet_NaN(), 1))};
    library.items[0].screens = {layout};  // past the library's checks, as a fault would
    WorkspaceStore::save(library);
    EXPECT_EQ(readFile(WorkspaceStore::filePath()), good);
    EXPECT_TRUE(QString::fromUtf8(readFile(Log::filePath()))
                    .contains(QStringLiteral("espacios: no se guarda; hay números no finitos")));
}

TEST(WorkspaceStore, AWriteThatFailsIsLogged) {
    sim::SimPlatform platform;
    // A plain file where the application folder should be: nothing can be written.
    const QString folder = platform.paths().appFolder();
    writeFile(folder, "in the way");
    // `load` must still return a library although it cannot create the folder, and `save` must
    // leave the obstructing file alone.
    WorkspaceStore::save(WorkspaceStore::load());
    EXPECT_EQ(readFile(folder), QByteArray("in the way"));
    // Reading this message back works only because the log file lies outside the application
    // folder, which is blocked here.
    EXPECT_TRUE(QString::fromUtf8(readFile(Log::filePath()))
                    .contains(QStringLiteral("espacios: no se pudo escribir espacios.json")));
}
