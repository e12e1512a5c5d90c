/*
 * Checks where the sync folder lies, how a note's text becomes a title and a preview, and how the
 * notes store lists, creates and removes files. The store tests work in the home of a simulated
 * platform, with ORDIVO_SYNC_ROOT put back afterwards. Where a test needs files, it writes them
 * before building the store, which lists the folder when it is made; a later change made straight
 * on disk is looked for after reload().
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include "companions/notes/notes_store.h"
#include "companions/notes/sync_badge.h"
#include "companions/notes/sync_folder.h"
#include "notes_fixture.h"
#include "platform/trash.h"

using namespace ordivo;
using namespace ordivo::testing;

namespace {

// ReadWrite opens the file without emptying it, so only its time changes. Call this after the last
// write, which would set a fresh time.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

}  // namespace

TEST(SyncFolderTest, RootFollowsTheEnvironmentThenTheCloudFolderThenTheAppFolder) {
    struct Case {
        const char* name;
        const char* environment;  // "<home>" stands for the home folder; null: unset
        bool cloudFolder;
        const char* expected;  // below the home folder; empty: the application folder
        bool cloudBadge;
    };
    const Case cases[] = {
        {"missing folder set", "<home>/sync/deep", true, "/sync/deep", false},
        {"existing folder set", "<home>", false, "", false},
        {"set inside the cloud folder", "<home>/Library/Mobile Documents/com~apple~CloudDocs/n",
         false, "/Library/Mobile Documents/com~apple~CloudDocs/n", true},
        {"cloud folder present", nullptr, true,
         "/Library/Mobile Documents/com~apple~CloudDocs/Ordivo", true},
        {"neither", nullptr, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any value inherited from outside, so the cases with a null environment really run
        // without one. The guards are undone in reverse: `set` goes first, then this one puts the
        // outside value back.
        ScopedEnv unset("ORDIVO_SYNC_ROOT", std::nullopt);
        sim::SimPlatform platform;
        const QString home = platform.home();
        if (c.cloudFolder)
            QDir().mkpath(home + QStringLiteral("/") +
                          QString::fromLatin1(SyncFolder::kCloudDrive));
        std::optional<ScopedEnv> set;
        if (c.environment) {
            set.emplace(
                "ORDIVO_SYNC_ROOT",
                QString::fromUtf8(c.environment).replace(QStringLiteral("<home>"), home).toUtf8());
        }
        const QString expected =
            c.expected ? home + QString::fromUtf8(c.expected) : platform.paths().appFolder();
        EXPECT_EQ(QDir::cleanPath(SyncFolder::root()), QDir::cleanPath(expected));
        // The test never makes sync/deep itself, so finding it as a folder shows that asking for
        // the root creates it.
        EXPECT_TRUE(QFileInfo(expected).isDir());
        EXPECT_EQ(SyncBadge::label(SyncFolder::root()).second,
                  c.cloudBadge ? QStringLiteral("En la carpeta de iCloud Drive")
                               : QStringLiteral("Solo en este equipo"));
    }
}

TEST(SyncFolderTest, RelativeRootIsTakenFromTheWorkingFolder) {
    ScopedEnv set("ORDIVO_SYNC_ROOT", QByteArray("~/notas"));
    // The tilde is not expanded: `~/notas` has no leading slash, so it counts as relative and
    // leads to a folder named ~ below the working folder. Neither /h nor /a plays a part.
    EXPECT_EQ(SyncFolder::resolveRoot(QStringLiteral("~/notas"), QStringLiteral("/h"),
                                      QStringLiteral("/a")),
              QDir::current().absoluteFilePath(QStringLiteral("~/notas")));
}

TEST(NoteTest, TitleIsTheFirstNonEmptyLineAndPreviewTheNextTwo) {
    struct Case {
        const char* text;
        const char* title;
        const char* preview;
    };
    // In the first case two empty lines are skipped to reach A; the preview skips another, joins B
    // and C with a space and drops D. Text with no line to show gets the title Nota nueva.
    const Case cases[] = {
        {"\n\nA\n\nB\nC\nD", "A", "B C"},
        {"", "Nota nueva", ""},
        {"\n\n", "Nota nueva", ""},
        {"Solo", "Solo", ""},
        {"  \nX", "  ", "X"},  // a line of spaces is not empty
        {"T\nuno", "T", "uno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [title, preview] = Note::heading(QString::fromUtf8(c.text));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(preview, QString::fromUtf8(c.preview));
    }
}

TEST(NotesStoreTest, ListsOnlyVisibleMdFilesNewestFirstInAStableOrder) {
    NotesFixture f;
    const QString dir = f.notesFolder();
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-3);
    writeFile(dir + QStringLiteral("/b.md"), "Beta\nuno");
    writeFile(dir + QStringLiteral("/a.md"), "Alfa");
    writeFile(dir + QStringLiteral("/c.md"), "Gamma");
    // The bytes FF and FE never occur in UTF-8, so this file cannot be read as text. It is still
    // listed, with the title of an empty note.
    writeFile(dir + QStringLiteral("/mal.md"), "\xff\xfe rota");
    // Left out of the list: upper and lower case count in the .md ending.
    writeFile(dir + QStringLiteral("/MAYUS.MD"), "x");
    writeFile(dir + QStringLiteral("/otra.txt"), "x");
    writeFile(dir + QStringLiteral("/.oculta.md"), "x");
    // A folder named like a note is not a note, and the listing does not go into it.
    QDir().mkpath(dir + QStringLiteral("/carpeta.md"));
    writeFile(dir + QStringLiteral("/carpeta.md/dentro.md"), "x");
    // a and b changed at the same moment, c later, the unreadable one first.
    setModified(dir + QStringLiteral("/b.md"), base);
    setModified(dir + QStringLiteral("/a.md"), base);
    setModified(dir + QStringLiteral("/c.md"), base.addSecs(60));
    setModified(dir + QStringLiteral("/mal.md"), base.addSecs(-60));

    NotesStore store(f.root);
    QStringList ids, titles;
    for (const Note& note : store.notes()) {
        ids << note.id;
        titles << note.title;
    }
    // c is newest and mal oldest; a and b share one time, so the name decides and a comes first
    // although b was written first.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"),
                                QStringLiteral("mal")}));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Gamma"), QStringLiteral("Alfa"),
                                   QStringLiteral("Beta"), QStringLiteral("Nota nueva")}));
    EXPECT_EQ(store.notes()[2].preview, QStringLiteral("uno"));
    EXPECT_EQ(store.notes()[0].modified, base.addSecs(60));

    // Listing again without a change notifies nobody; a change does.
    QSignalSpy changed(&store, &NotesStore::notesChanged);
    store.reload();
    EXPECT_EQ(changed.count(), 0);
    // The rewrite also gives a.md the current time, about three days after the others, so it moves
    // to the front.
    writeFile(dir + QStringLiteral("/a.md"), "Alfa 2");
    store.reload();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.notes().first().title, QStringLiteral("Alfa 2"));
}

TEST(NotesStoreTest, CreateMakesADistinctEmptyNoteEachTime) {
    NotesFixture f;
    NotesStore store(f.root);
    const Note first = store.create();
    const Note second = store.create();
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(first.title, QStringLiteral("Nota nueva"));
    EXPECT_EQ(QFileInfo(first.path).fileName(), first.id + QStringLiteral(".md"));
    EXPECT_EQ(first.id, first.id.toUpper());
    EXPECT_TRUE(QFileInfo::exists(second.path));
    EXPECT_EQ(store.notes().size(), 2);
}

TEST(NotesStoreTest, CreateInAFolderThatCannotBeWrittenReturnsANoteWithoutFile) {
    NotesFixture f;
    // A plain file where the folder should be: nothing can be made inside.
    writeFile(f.notesFolder(), "no soy una carpeta");
    NotesStore store(f.root);
    // A failure gives no null or error here: the note returned looks new, and only the missing
    // file and the empty list tell.
    const Note note = store.create();
    EXPECT_EQ(note.title, QStringLiteral("Nota nueva"));
    EXPECT_TRUE(note.preview.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(note.path));
    EXPECT_TRUE(store.notes().isEmpty());
}

TEST(NotesStoreTest, RemoveSendsTheFileToTheTrashWithWhereItCameFrom) {
    NotesFixture f;
    writeFile(f.notesFolder() + QStringLiteral("/uno dos.md"), "Uno");
    writeFile(f.notesFolder() + QStringLiteral("/otra.md"), "Otra");
    NotesStore store(f.root);
    ASSERT_EQ(store.notes().size(), 2);
    QSignalSpy trashed(&store, &NotesStore::trashed);

    // The same name twice: the second keeps both.
    const QString trash = Trash::folder(f.platform.paths());
    writeFile(trash + QStringLiteral("/files/uno dos.md"), "antes");
    writeFile(trash + QStringLiteral("/info/uno dos.md.trashinfo"), "[Trash Info]\n");
    // remove() changes the store's list, so the loop ends right after it: stepping on could use an
    // entry that is gone.
    for (const Note& note : store.notes()) {
        if (note.id == QStringLiteral("uno dos")) {
            store.remove(note);
            break;
        }
    }
    EXPECT_EQ(trashed.count(), 1);
    ASSERT_EQ(store.notes().size(), 1);
    EXPECT_EQ(store.notes().first().id, QStringLiteral("otra"));
    // The free name is found by adding .2 after the whole file name, extension included, and the
    // info file carries the same name.
    EXPECT_EQ(readFile(trash + QStringLiteral("/files/uno dos.md.2")), QByteArray("Uno"));
    const QString info =
        QString::fromUtf8(readFile(trash + QStringLiteral("/info/uno dos.md.2.trashinfo")));
    EXPECT_TRUE(info.startsWith(QStringLiteral("[Trash Info]\nPath=")));
    // The path is percent-encoded, so the space becomes %20, while the slashes stay.
    EXPECT_TRUE(info.contains(QStringLiteral("/Notas/uno%20dos.md\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("\nDeletionDate=")));

    // A note whose file is already gone: nothing is trashed, the list reloads.
    Note gone = store.notes().first();
    QFile::remove(gone.path);
    store.remove(gone);
    EXPECT_EQ(trashed.count(), 1);
    EXPECT_TRUE(store.notes().isEmpty());
}
