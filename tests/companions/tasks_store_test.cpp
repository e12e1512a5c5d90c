#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>

#include "companions/notes/tasks_store.h"
#include "notes_fixture.h"

using namespace ordivo;
using namespace ordivo::testing;

namespace {

const QUuid kA = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
const QUuid kB = QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}"));

QString tasksPath(const NotesFixture& f) {
    return f.root + QStringLiteral("/tareas.json");
}

}  // namespace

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
    store.load();
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_EQ(readFile(tasksPath(f)), original);
}

TEST(TasksStoreTest, MissingFileLeavesTheListEmptyUntilTheFirstChange) {
    NotesFixture f;
    TasksStore store(f.root);
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tasksPath(f)));
    EXPECT_FALSE(store.saveBlocked());
    store.setItems({{kA, QStringLiteral("uno"), false}});
    EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f)))->size(), 1);
}

// A tasks file that is there but cannot be understood (damaged, half synced,
// written by something else) must not be replaced by the one task typed next.
TEST(TasksStoreTest, AFailedFirstLoadBlocksSavingUntilALoadSucceeds) {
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
        store.setItems({{kB, QStringLiteral("nueva"), false}});
        EXPECT_EQ(store.items().size(), 1);
        EXPECT_EQ(readFile(tasksPath(f)), bytes);

        // Once the file reads, its list replaces the one on screen and
        // changes are written again.
        const QList<TaskItem> synced{{kA, QStringLiteral("uno"), false}};
        writeFile(tasksPath(f), TasksFile::encode(synced));
        store.load();
        EXPECT_FALSE(store.saveBlocked());
        EXPECT_EQ(store.items(), synced);
        QList<TaskItem> more = synced;
        more.prepend({kB, QStringLiteral("dos"), false});
        store.setItems(more);
        EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), more);
    }
}

TEST(TasksStoreTest, AFileDamagedAfterALoadKeepsTheListUntilTheNextChange) {
    NotesFixture f;
    const QList<TaskItem> list{{kA, QStringLiteral("uno"), false}};
    writeFile(tasksPath(f), TasksFile::encode(list));
    TasksStore store(f.root);
    writeFile(tasksPath(f), "no es json");
    store.load();
    EXPECT_EQ(store.items(), list);
    EXPECT_EQ(readFile(tasksPath(f)), QByteArray("no es json"));
    store.setItems({});
    EXPECT_EQ(TasksFile::decode(readFile(tasksPath(f))), QList<TaskItem>{});
}
