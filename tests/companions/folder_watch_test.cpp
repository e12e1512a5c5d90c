/*
 * Checks that changes made on disk reach the note and task stores, and a bare folder watcher,
 * through real file-system notices. Child processes or plain file calls make the change, then
 * waitUntil() runs Qt's events until the store or a counter shows it. A count that must not grow
 * is checked after pump(), which gives late notices time to arrive.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "companions/notes/notes_store.h"
#include "companions/notes/tasks_store.h"
#include "notes_fixture.h"
#include "platform/folder_watch.h"

using namespace ordivo;
using namespace ordivo::testing;

namespace {

// Runs a shell line as another process would change the folder.
void shell(const QString& line) {
    // A failed assertion here only leaves this helper: the test is marked as failed but its caller
    // goes on.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}), 0);
}

QStringList titles(const NotesStore& store) {
    QStringList list;
    for (const Note& note : store.notes()) list << note.title;
    return list;
}

}  // namespace

// Real inotify events from a child process: a note added, saved atomically
// (written aside, then renamed over it) and deleted.
TEST(FolderWatchTest, NotesFollowChangesMadeByAnotherProcess) {
    NotesFixture f;
    NotesStore store(f.root);
    ASSERT_TRUE(store.watching());
    const QString dir = f.notesFolder();
    auto env = [&](const QString& line) { shell(QStringLiteral("cd '%1' && %2").arg(dir, line)); };

    env(QStringLiteral("printf 'Compra\\nleche' > a.md"));
    ASSERT_TRUE(waitUntil(f.platform,
                          [&] { return titles(store) == QStringList{QStringLiteral("Compra")}; }));
    env(QStringLiteral("printf 'Compras\\npan' > .a.md.tmp && mv .a.md.tmp a.md"));
    ASSERT_TRUE(waitUntil(f.platform,
                          [&] { return titles(store) == QStringList{QStringLiteral("Compras")}; }));
    EXPECT_EQ(store.notes().first().preview, QStringLiteral("pan"));
    env(QStringLiteral("rm a.md"));
    ASSERT_TRUE(waitUntil(f.platform, [&] { return store.notes().isEmpty(); }));
}

TEST(FolderWatchTest, TasksFollowTheFileSavedByAnotherProcess) {
    NotesFixture f;
    TasksStore store(f.root);
    ASSERT_TRUE(store.watching());
    // The two-argument arg() fills both places in one pass, so nothing inside the path or the JSON
    // is replaced again. The JSON serves as printf's format, so it must hold no percent sign or
    // backslash.
    shell(QStringLiteral("cd '%1' && printf '%2' > t.tmp && mv t.tmp tareas.json")
              .arg(f.root, QStringLiteral(R"([{"id":"11111111-1111-1111-1111-111111111111",)"
                                          R"("text":"uno","done":true}])")));
    ASSERT_TRUE(waitUntil(f.platform, [&] { return store.items().size() == 1; }));
    EXPECT_TRUE(store.items().first().done);
}

TEST(FolderWatchTest, OneNoticePerBatchAndTheFolderMovedAwayStopsTheWatch) {
    NotesFixture f;
    const QString dir = f.root + QStringLiteral("/vigilada");
    QDir().mkpath(dir);
    int notices = 0;
    // The callback writes to `notices` by reference, so the counter is declared first and outlives
    // the watcher.
    std::unique_ptr<FolderWatcher> watcher = watchFolder(dir, [&] { ++notices; });
    ASSERT_TRUE(watcher);
    EXPECT_FALSE(watchFolder(f.root + QStringLiteral("/no-existe"), [] {}));

    // Five entries written before the loop runs: one notice for all.
    for (int i = 0; i < 5; ++i) writeFile(dir + QStringLiteral("/%1.md").arg(i), "x");
    ASSERT_TRUE(waitUntil(f.platform, [&] { return notices >= 1; }));
    pump(f.platform);
    EXPECT_EQ(notices, 1);

    // Moved away: one last notice, then nothing from where it went.
    const QString moved = f.root + QStringLiteral("/movida");
    ASSERT_TRUE(QDir().rename(dir, moved));
    ASSERT_TRUE(waitUntil(f.platform, [&] { return notices == 2; }));
    writeFile(moved + QStringLiteral("/otra.md"), "x");
    // A new folder at the old path is not picked up either: the watcher does not look for its path
    // again.
    QDir().mkpath(dir);
    writeFile(dir + QStringLiteral("/nueva.md"), "x");
    pump(f.platform);
    EXPECT_EQ(notices, 2);
    watcher.reset();
}
