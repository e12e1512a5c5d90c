/*
 * Checks how a task list is read from tareas.json, changed in memory, merged with edits from
 * elsewhere and written back. A store reads the file when it is built and again on load(), and
 * setItems() takes a new list and tries to write it at once. Two states decide what happens next:
 * saveBlocked() after a first read that failed, and unsaved() while a change is not yet on disk. A
 * load that finds a change waiting merges it into the list from the file instead of dropping it.
 * Full disks and the passing of time are simulated, so failures and retries happen exactly where a
 * test puts them.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>

#include "companions/notes/tasks_store.h"
#include "notes_fixture.h"
#include "platform/json.h"

using namespace ordivo;
using namespace ordivo::testing;

namespace {

// This is the id written out in the JSON texts below, so lists built with it compare equal to what
// those texts decode to.
const QUuid kA = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
const QUuid kB = QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}"));

// The store is given only the folder and adds the file name itself, so this name has to match the
// one it uses.
QString tasksPath(const NotesFixture& f) {
    return f.root + QStringLiteral("/tareas.json");
}

}  // namespace

// One bad element makes the whole file unreadable instead of being skipped, since a list short of
// a task could later be written over the full one. An unknown key such as "x" does no harm. An
// empty array is a valid list of 0 tasks, but an empty file is no list at all.
TEST(TasksFileTest, DecodesOnlyCompleteElements) {
    struct Case {
        const char* json;
        std::optional<int> count;
    };
    const Case cases[] = {
        {"[]", 0},
        {R"([{"id":"11111111-1111-1111-1111-111111111111","text":"a","done":true,"x":1}])", 1},
        {R"([{"id":"11111111-1111-1111-1111-111111111111","text":"a"}])", std::nullopt},
        {R"([{"id":"no-uuid","text":"a","done":false}])", std::nullopt},
        {R"([{"id":"11111111-1111-1111-1111-111111111111","text":"a","done":"no"}])", std::nullopt},
        {R"([5])", std::nullopt},
        {R"({"items":[]})", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto items = TasksFile::decode(QByteArray(c.json));
        ASSERT_EQ(items.has_value(), c.count.has_value());
        if (items) {
            EXPECT_EQ(items->size(), *c.count);
        }
    }
    const QList<TaskItem> list{{kA, QStringLiteral("uno"), true},
                               {kB, QStringLiteral("dos"), false}};
    EXPECT_EQ(TasksFile::decode(TasksFile::encode(list)), list);
    // The encoded form is a single line, which is how the next test can tell a rewritten file from
    // its spread-out original.
    EXPECT_FALSE(TasksFile::encode(list).contains('\n'));
}

TEST(TasksStoreTest, LoadingWritesNothingAndEveryChangeWritesTheWholeList) {
    NotesFixture f;
    // Pretty-printed by someone else: a write would make it compact.
    const QByteArray original =
        "[\n  {\"id\": \"11111111-1111-1111-1111-111111111111\", \"text\": \"uno\", \"done\": "
        "false}\n]\n";
    writeFile(tasksPath(f), original);
    TasksStore store(f.root);
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(readFile(tasksPath(f)), original);

    QSignalSpy changed(&store, &TasksStore::itemsChanged);
    // Setting an equal list counts as no change: it neither signals nor writes.
    store.setItems(store.items());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readFile(tasksPath(f)), original);

    QList<TaskItem> items = store.items();
    items.append({kB, QStringLiteral("dos"), true});
    store.setItems(items);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), items);

    // The file changed elsewhere: read in, not written back.
    writeFile(tasksPath(f), original);
    // Nothing is waiting to be saved here, so the file's list simply replaces the one in memory
    // and the second task goes away.
    store.load();
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_EQ(readFile(tasksPath(f)), original);
}

TEST(TasksStoreTest, MissingFileLeavesTheListEmptyUntilTheFirstChange) {
    NotesFixture f;
    TasksStore store(f.root);
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tasksPath(f)));
    // A missing file is not a failed read, unlike one that exists but is empty, so the first
    // change may create it.
    EXPECT_FALSE(store.saveBlocked());
    store.setItems({{kA, QStringLiteral("uno"), false}});
    EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f)))->size(), 1);
}

// A tasks file that is there but cannot be understood (damaged, half synced,
// written by something else) must not be replaced by the one task typed next;
// that task waits, and goes on top of the list of the first good read.
TEST(TasksStoreTest, AFailedFirstLoadBlocksSavingAndKeepsTheChangesForTheFirstGoodLoad) {
    const QByteArray cases[] = {
        R"([{"id":"11111111-1111-1111-1111-111111111111","text":"uno"}])",  // lacks "done"
        "",                                                                 // not synced yet
        "[{\"id\": \"111",                                                  // cut short
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.constData());
        NotesFixture f;
        writeFile(tasksPath(f), bytes);
        TasksStore store(f.root);
        EXPECT_TRUE(store.items().isEmpty());
        EXPECT_TRUE(store.saveBlocked());
        const TaskItem typed{kB, QStringLiteral("nueva"), false};
        // The change is taken into memory and shown, but the unreadable bytes on disk stay as they
        // are.
        store.setItems({typed});
        EXPECT_EQ(store.items().size(), 1);
        EXPECT_TRUE(store.unsaved());
        EXPECT_EQ(readFile(tasksPath(f)), bytes);
        // Reading the same bad file a second time must not clear the task that waits.
        store.load();
        EXPECT_EQ(store.items(), QList<TaskItem>{typed});

        // Once the file reads, the task typed meanwhile goes on top of its
        // list, and the two are written.
        const QList<TaskItem> synced{{kA, QStringLiteral("uno"), false}};
        writeFile(tasksPath(f), TasksFile::encode(synced));
        // No list was ever read, so the merge has an empty base: every task in memory counts as
        // added here and goes before those of the file.
        store.load();
        EXPECT_FALSE(store.saveBlocked());
        const QList<TaskItem> both{typed, synced.first()};
        EXPECT_EQ(store.items(), both);
        EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), both);
        EXPECT_FALSE(store.unsaved());
    }
}

TEST(TasksStoreTest, AFileDamagedAfterALoadIsKeptAsideOnceBeforeTheNextChangeIsWritten) {
    NotesFixture f;
    const QList<TaskItem> list{{kA, QStringLiteral("uno"), false}};
    writeFile(tasksPath(f), TasksFile::encode(list));
    TasksStore store(f.root);
    writeFile(tasksPath(f), "no es json");
    store.load();
    // A failed read after a good one keeps the last good list on screen.
    EXPECT_EQ(store.items(), list);
    EXPECT_EQ(readFile(tasksPath(f)), QByteArray("no es json"));
    {
        // The first attempt fails after the copy: the next one copies no more.
        Json::ScopedDiskFull full;
        store.setItems({});
        EXPECT_TRUE(store.unsaved());
    }
    store.setItems(list);
    store.setItems({});
    // decode gives no value for a file it cannot read, so this equality also proves that a valid,
    // empty list was written.
    EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), QList<TaskItem>{});
    EXPECT_EQ(readFile(f.root + QStringLiteral("/tareas-ilegible-1.json")),
              QByteArray("no es json"));
    // Three changes were attempted after the damage, but only one copy may exist.
    EXPECT_FALSE(QFileInfo::exists(f.root + QStringLiteral("/tareas-ilegible-2.json")));
}

// A change that cannot be written stays on screen, unsaved, until a later
// attempt writes it: at the next change, or a second after a folder notice.
TEST(TasksStoreTest, AChangeThatCannotBeWrittenStaysUntilARetryWritesIt) {
    for (const bool byNotice : {false, true}) {
        SCOPED_TRACE(byNotice ? "folder notice" : "next change");
        NotesFixture f;
        const QList<TaskItem> list{{kA, QStringLiteral("uno"), false}};
        writeFile(tasksPath(f), TasksFile::encode(list));
        TasksStore store(f.root);
        QSignalSpy unsavedChanged(&store, &TasksStore::unsavedChanged);
        QList<TaskItem> more = list;
        more.prepend({kB, QStringLiteral("dos"), false});
        {
            // The disk is full only until the end of this block, so the steps after it can write
            // again.
            Json::ScopedDiskFull full;
            store.setItems(more);
            // Reading the unchanged file again replaces nothing.
            store.load();
            // Time for several retries passes while the disk is still full. They must neither lose
            // the change nor signal again, hence the count of 1 below.
            f.platform.clock().advance(TasksStore::retryPause * 3);
        }
        EXPECT_EQ(store.items(), more);
        EXPECT_TRUE(store.unsaved());
        EXPECT_EQ(unsavedChanged.count(), 1);
        EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), list);

        if (byNotice) {
            // load() plays the part of the folder notice, and the retry comes only once the pause
            // has passed on the simulated clock.
            store.load();
            f.platform.clock().advance(TasksStore::retryPause);
        } else {
            // Index 1 is the task first loaded, moved down by the prepend. Ticking it makes the
            // list differ from the one held, so setItems has a change to write.
            more[1].done = true;
            store.setItems(more);
        }
        EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), more);
        EXPECT_FALSE(store.unsaved());
        // One signal when the change began to wait and one when it was written.
        EXPECT_EQ(unsavedChanged.count(), 2);
    }
}

// An edit that arrives from elsewhere while a change waits is neither lost
// under the change nor put over it: the change goes on top and both are written.
TEST(TasksStoreTest, AnEditFromElsewhereMeetsTheUnsavedChangeInTheFile) {
    NotesFixture f;
    const QList<TaskItem> list{{kA, QStringLiteral("uno"), false}};
    writeFile(tasksPath(f), TasksFile::encode(list));
    TasksStore store(f.root);
    const TaskItem mine{kB, QStringLiteral("dos"), false};
    {
        Json::ScopedDiskFull full;
        store.setItems({mine, list.first()});
    }
    const TaskItem theirs{QUuid::createUuid(), QStringLiteral("de otro equipo"), false};
    writeFile(tasksPath(f), TasksFile::encode({theirs, {kA, QStringLiteral("uno"), true}}));
    store.load();
    // The new task keeps its place right before "uno", the neighbour it has here, so it lands
    // after the other side's new task. The tick on "uno" comes from the file, as that task was not
    // touched here.
    const QList<TaskItem> merged{theirs, mine, {kA, QStringLiteral("uno"), true}};
    EXPECT_EQ(store.items(), merged);
    // The merged list is on disk as soon as load() returns, with no advance of the clock.
    EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), merged);
    EXPECT_FALSE(store.unsaved());
}

TEST(TasksMergeTest, ChangesMadeHereGoOnTopOfTheListFromElsewhere) {
    // The id repeats the letter eight times, so only a to f give a valid one; any other letter
    // would give a null id shared by different tasks.
    const auto task = [](char name, bool done = false) {
        return TaskItem{QUuid::fromString(QStringLiteral("{%1-0000-0000-0000-000000000000}")
                                              .arg(QString(8, QLatin1Char(name)))),
                        QString(QLatin1Char(name)), done};
    };
    // Lists written as letters; a capital letter is a done task.
    const auto list = [&](const char* letters) {
        QList<TaskItem> items;
        for (const char* c = letters; *c; ++c) {
            // "a" and "A" get the same id and text and differ only in the tick, so a merge sees
            // one task in two states.
            const bool done = *c >= 'A' && *c <= 'F';
            items.append(task(char(done ? *c - 'A' + 'a' : *c), done));
        }
        return items;
    };
    struct Case {
        const char* name;
        // The base is the list both sides started from. Comparing it with mine shows what was
        // changed here, and those changes are then applied to theirs.
        const char* base;
        const char* mine;
        const char* theirs;
        const char* merged;
    };
    // Where one side removes a task and the other changes it, the list from elsewhere decides:
    // "aBc" keeps the task removed here, and "ac" leaves out the one ticked here. Order and tick
    // merge separately: "Abc" over "cba" gives "cbA", with the order from there and the tick from
    // here.
    const Case cases[] = {
        {"nothing changed here", "abc", "abc", "cab", "cab"},
        {"added at the top", "ab", "eab", "abc", "eabc"},
        {"added at the end", "ab", "abe", "cab", "cabe"},
        {"added with no base", "", "ed", "ab", "edab"},
        {"removed here", "abc", "ac", "abcd", "acd"},
        {"removed here, changed there", "abc", "ac", "aBc", "aBc"},
        {"removed there, changed here", "abc", "aBc", "ac", "ac"},
        {"ticked here", "abc", "aBc", "dabc", "daBc"},
        {"ticked here, moved there", "abc", "Abc", "cba", "cbA"},
        {"moved here", "abc", "cab", "abcd", "cabd"},
        {"moved here, added there", "abc", "bac", "dabc", "dbac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergedTasks(list(c.base), list(c.mine), list(c.theirs)), list(c.merged));
    }
}
