/*
 * Drives the notes panel, its editor and the session that saves a note, from typing down to the
 * bytes on disk. A fixture prepares the folder, a store lists it, and views or sessions are built
 * on that store, which has to outlive them. Typing starts a save that waits on the simulated
 * clock, which the tests advance themselves; notices of outside edits come through Qt's events
 * instead and need waitUntil(). Slides and closed editors are deleted later, so a test sends those
 * deletions before it looks for leftovers. Relative dates are checked on their own against a fixed
 * moment.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QVariantAnimation>

#include "app/app_state.h"
#include "companions/companion_bodies.h"
#include "companions/header_button.h"
#include "companions/notes/note_editor.h"
#include "companions/notes/notes_view.h"
#include "companions/notes/relative_date.h"
#include "companions/notes/sync_badge.h"
#include "companions/notes/tasks_view.h"
#include "notes_fixture.h"
#include "platform/json.h"
#include "platform/trash.h"
#include "style/glass_button.h"

using namespace ordivo;
using namespace ordivo::testing;

namespace {

// A time no fresh write can carry: a file stamped with it that later shows another time has been
// written since.
const QDateTime kOld(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Only the time is changed, since ReadWrite keeps the content. It also creates a missing file, so
// call this only where the file is known to exist.
void setOld(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadWrite)) file.setFileTime(kOld, QFileDevice::FileModificationTime);
}

// Counts the writes of a file while the clock runs `seconds` in small steps:
// every write puts a file with a fresh modification time in place, which is
// set back once it has been counted. `act` runs at each step's time first.
int countWrites(sim::SimPlatform& platform, const QString& path, double seconds,
                const std::function<void(double)>& act = {}) {
    setOld(path);
    int writes = 0;
    constexpr double step = 0.05;
    // The 1e-9 keeps rounding from dropping the last step: 2.0 seconds give i from 0 to 40, which
    // is 41 steps.
    for (int i = 0; i * step <= seconds + 1e-9; ++i) {
        if (act) act(i * step);
        platform.clock().advance(step);
        // The time is looked at once a step, so two writes inside the same 0.05 s count as one.
        // Saves half a second apart are ten steps away from each other.
        if (QFileInfo(path).lastModified() != kOld) {
            ++writes;
            setOld(path);
        }
    }
    return writes;
}

// The base is built first, so notesFolder() is ready for `path`, and the note is on disk before a
// test can make a store.
struct NoteFixture : NotesFixture {
    QString path = notesFolder() + QStringLiteral("/nota.md");
    NoteFixture() { writeFile(path, "Hola"); }
    // Finds the listed note by its path; when the store does not list it, the result is an empty
    // Note rather than a failure.
    Note note(NotesStore& store) const {
        for (const Note& n : store.notes()) {
            if (n.path == path) return n;
        }
        return {};
    }
};

// Looks for the exact name only: a file that had to be renamed in the Trash, such as nota.md.2, is
// not found.
bool inTrash(const NotesFixture& f, const QString& name) {
    return QFileInfo::exists(Trash::folder(f.platform.paths()) + QStringLiteral("/files/") + name);
}

}  // namespace

TEST(NoteSessionTest, ABurstOfTypingIsSavedOnceHalfASecondAfterItsLastKeystroke) {
    struct Case {
        const char* name;
        std::vector<double> keystrokes;
        int writes;
    };
    // Each keystroke starts the half second again: 0.0, 0.1 and 0.2 give one save near 0.7, while
    // 0.0 and 0.6 give one near 0.5 and another near 1.1.
    const Case cases[] = {
        {"three within half a second", {0.0, 0.1, 0.2}, 1},
        {"a pause of 0.6 s between", {0.0, 0.6}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteFixture f;
        NotesStore store(f.root);
        NoteSession session(store, f.note(store));
        QString typed = session.text();
        std::vector<double> saved;
        const int writes = countWrites(f.platform, f.path, 2.0, [&](double t) {
            for (double at : c.keystrokes) {
                // Step times are products such as 12 * 0.05, which need not equal 0.6 exactly, so
                // they are compared within a margin. A keystroke has to fall on a multiple of 0.05
                // to be typed at all.
                if (std::abs(at - t) < 1e-6) session.setText(typed += QLatin1Char('x'));
            }
        });
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(readFile(f.path), typed.toUtf8());
    }
}

// Only a change is written: looking at a note never puts this copy over an
// edit another machine made meanwhile.
TEST(NoteSessionTest, OpeningAndLeavingWithoutAChangeWritesNothing) {
    // The second typing ends on the text the note had, which counts as no change even though the
    // editor was touched.
    const std::vector<std::vector<const char*>> typings = {{}, {"Holax", "Hola"}};
    for (const auto& typing : typings) {
        NoteFixture f;
        NotesStore store(f.root);
        NotesView view(store, f.root);
        view.open(f.note(store));
        const int writes = countWrites(f.platform, f.path, 1.0, [&](double t) {
            if (t != 0) return;
            for (const char* text : typing)
                view.editor()->textEdit()->setPlainText(QString::fromUtf8(text));
        });
        view.back();
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(QFileInfo(f.path).lastModified(), kOld);
        EXPECT_EQ(readFile(f.path), QByteArray("Hola"));
    }
}

TEST(NoteSessionTest, AnUnreadableNoteOpensReadOnlyAndIsNeverWritten) {
    NoteFixture f;
    const QByteArray latin1 = "Canci\xf3n de cuna";  // not UTF-8
    writeFile(f.path, latin1);
    NotesStore store(f.root);
    NotesView view(store, f.root);
    view.open(f.note(store));
    NoteEditor* editor = view.editor();
    EXPECT_TRUE(editor->session().readOnly());
    EXPECT_TRUE(editor->textEdit()->isReadOnly());
    EXPECT_EQ(editor->textEdit()->placeholderText(), NoteEditor::unreadableNotice());
    // Goes past the locked text field straight to the session, which has to refuse the text by
    // itself.
    editor->session().setText(QStringLiteral("encima"));
    f.platform.clock().advance(1.0);
    view.back();
    EXPECT_EQ(readFile(f.path), latin1);

    // A note whose file is missing has nothing to lose: it takes typing.
    QFile::remove(f.path);
    // Built on the path alone, with the file gone: read-only is meant for a file that exists and
    // cannot be decoded, not for a missing one.
    NoteSession missing(store, Note{QStringLiteral("nota"), f.path, {}, {}, {}});
    EXPECT_FALSE(missing.readOnly());
    missing.setText(QStringLiteral("nueva"));
    f.platform.clock().advance(1.0);
    EXPECT_EQ(readFile(f.path), QByteArray("nueva"));
}

// A note edited less than half a second ago and then sent to the Trash stays
// there, wherever the Trash was asked for.
TEST(NoteSessionTest, TrashingCancelsTheSaveStillWaiting) {
    enum class From { editorButton, listAfterBack, otherPanelsList };
    for (From from : {From::editorButton, From::listAfterBack, From::otherPanelsList}) {
        SCOPED_TRACE(int(from));
        NoteFixture f;
        NotesStore store(f.root);
        NotesView view(store, f.root), other(store, f.root);
        const Note note = f.note(store);
        view.open(note);
        view.editor()->textEdit()->setPlainText(QStringLiteral("Hola, mundo"));
        // Shorter than the half second, so the save is still waiting when the note is trashed.
        f.platform.clock().advance(0.2);
        switch (from) {
            case From::editorButton:
                view.editor()->trashButton()->click();
                break;
            case From::listAfterBack:
                view.back();
                view.trash(note);
                break;
            case From::otherPanelsList:
                other.trash(note);
                break;
        }
        // The first advance passes the time the save was due; back() then gives the editor a
        // second chance to write, and the last advance a third. None of them may bring the file
        // back.
        f.platform.clock().advance(1.0);
        view.back();
        f.platform.clock().advance(1.0);
        EXPECT_FALSE(QFileInfo::exists(f.path));
        EXPECT_TRUE(inTrash(f, QStringLiteral("nota.md")));
        EXPECT_TRUE(store.notes().isEmpty());
        EXPECT_FALSE(view.openNote());
    }
}

TEST(NotesViewTest, NewNoteOpensEmptyAndStaysListedAsNewNote) {
    NotesFixture f;
    NotesStore store(f.root);
    NotesView view(store, f.root);
    EXPECT_TRUE(view.showsEmptyText());
    view.newNoteButton()->click();
    ASSERT_TRUE(view.openNote());
    EXPECT_TRUE(view.editor()->textEdit()->toPlainText().isEmpty());
    EXPECT_EQ(view.editor()->textEdit()->placeholderText(), NoteEditor::placeholder());
    view.editor()->backLink()->click();
    EXPECT_FALSE(view.openNote());
    // A note left empty is not thrown away: it keeps its file and its row.
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_EQ(view.rows().first()->note().title, QStringLiteral("Nota nueva"));
    EXPECT_FALSE(view.showsEmptyText());

    // The row's menu sends it to the Trash; the list is empty again.
    QMenu* menu = view.rowMenu(view.rows().first()->note(), &view);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), NotesView::trashText());
    menu->actions().first()->trigger();
    EXPECT_TRUE(view.showsEmptyText());
    EXPECT_TRUE(store.notes().isEmpty());
}

// On screen, the editor slides in over the list; a second change of screen
// during the slide takes over at once.
TEST(NotesViewTest, ScreensSlideInAndAQuickReturnTakesOver) {
    NoteFixture f;
    NotesStore store(f.root);
    NotesView view(store, f.root);
    view.resize(360, 480);
    view.show();
    view.open(f.note(store));
    auto* slide = view.findChild<PageSlide*>();
    ASSERT_TRUE(slide);
    // The real editor stays hidden while the slide is running and is shown at its end.
    EXPECT_TRUE(view.editor()->isHidden());
    QVariantAnimation* motion = slide->findChild<QVariantAnimation*>();
    ASSERT_TRUE(motion);
    motion->setCurrentTime(motion->duration());
    EXPECT_FALSE(view.editor()->isHidden());
    // No event loop runs here, so an object given to deleteLater() would stay. This sends the
    // pending deletions, and only then can findChild() show that the slide is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.findChild<PageSlide*>());

    view.open(f.note(store));
    view.back();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<PageSlide*> slides = view.findChildren<PageSlide*>();
    // When back() comes during the slide of open(), the first slide is dropped, so one is left and
    // not two.
    ASSERT_EQ(slides.size(), 1);
    motion = slides.first()->findChild<QVariantAnimation*>();
    motion->setCurrentTime(motion->duration());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.findChild<PageSlide*>());
    EXPECT_FALSE(view.findChild<NoteEditor*>());
    EXPECT_TRUE(view.rows().first()->isVisible());
}

TEST(NotesViewTest, ClosingThePanelWritesTheChangeStillWaiting) {
    NoteFixture f;
    NotesStore store(f.root);
    {
        NotesView view(store, f.root);
        view.open(f.note(store));
        view.editor()->textEdit()->setPlainText(QStringLiteral("Hola, adiós"));
        f.platform.clock().advance(0.2);
    }
    // Only 0.2 s have passed, so the text got here through the view's destruction and not through
    // the delayed save.
    EXPECT_EQ(readFile(f.path), QByteArray("Hola, adiós"));
    EXPECT_EQ(store.notes().first().title, QStringLiteral("Hola, adiós"));
    // Passes the time the save was due: work left on the clock would now reach a view that no
    // longer exists.
    f.platform.clock().advance(1.0);
}

TEST(NotesViewTest, SavingAnEditRetitlesTheRow) {
    NoteFixture f;
    NotesStore store(f.root);
    NotesView view(store, f.root);
    view.open(f.note(store));
    view.editor()->textEdit()->setPlainText(QStringLiteral("Lista\n\nuno\ndos\ntres"));
    f.platform.clock().advance(NoteSession::saveDelay);
    view.back();
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_EQ(view.rows().first()->note().title, QStringLiteral("Lista"));
    EXPECT_EQ(view.rows().first()->note().preview, QStringLiteral("uno dos"));
}

TEST(NotesBodiesTest, PanelBodiesShowTheStoresTheStateMakesOnce) {
    NotesFixture f;
    // The fixture has to come first: it sets ORDIVO_SYNC_ROOT, which decides the folder of the
    // state's stores.
    AppState state;
    NotesStore& notes = state.notesStore();
    EXPECT_EQ(&notes, &state.notesStore());
    EXPECT_EQ(&state.tasksStore(), &state.tasksStore());
    EXPECT_EQ(notes.folder(), f.notesFolder());
    // Made without a parent, so the test owns the bodies; they are destroyed before the state
    // whose stores they show.
    std::unique_ptr<QWidget> notesBody(makeNotesBody(state, nullptr));
    std::unique_ptr<QWidget> tasksBody(makeTasksBody(state, nullptr));
    auto* view = qobject_cast<NotesView*>(notesBody.get());
    ASSERT_TRUE(view);
    ASSERT_TRUE(qobject_cast<TasksView*>(tasksBody.get()));
    view->createNote();
    EXPECT_EQ(notes.notes().size(), 1);
}

TEST(RelativeDateTest, SaysHowLongAgoInSpanish) {
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime);
    struct Case {
        QDateTime date;
        const char* words;
    };
    // Leftovers are not spoken: 185 s is 3 minutes and 15 days are 2 weeks. One or two days away
    // have words of their own in both directions, while three days ago is counted.
    const Case cases[] = {
        {now, "ahora"},
        {now.addMSecs(-400), "ahora"},
        {now.addSecs(-1), "hace 1 segundo"},
        {now.addSecs(-30), "hace 30 segundos"},
        {now.addSecs(-60), "hace 1 minuto"},
        {now.addSecs(-185), "hace 3 minutos"},
        {now.addSecs(-2 * 3600), "hace 2 horas"},
        {now.addDays(-1), "ayer"},
        {now.addDays(-2), "anteayer"},
        {now.addDays(-3), "hace 3 días"},
        {now.addDays(-7), "la semana pasada"},
        {now.addDays(-15), "hace 2 semanas"},
        {now.addMonths(-1), "el mes pasado"},
        {now.addMonths(-5), "hace 5 meses"},
        {now.addYears(-1), "el año pasado"},
        {now.addYears(-3).addDays(-2), "hace 3 años"},
        {now.addSecs(300), "dentro de 5 minutos"},
        {now.addDays(1), "mañana"},
        {now.addDays(2), "pasado mañana"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relativeDate(c.date, now), QString::fromUtf8(c.words)) << c.words;
    }
}

// Typed text that cannot be written stays: the editor says so, leaving the
// note keeps the text for the next visit and the list says so too, and a
// notice of the folder once the disk has room writes it.
TEST(NoteEditorTest, TextThatCannotBeSavedIsKeptAndShownUnsavedUntilWritten) {
    NoteFixture f;
    NotesStore store(f.root);
    NotesView view(store, f.root);
    const QString where = view.badge()->text();
    view.open(f.note(store));
    {
        // Saves fail while this object lives; the end of the block lets them through again.
        Json::ScopedDiskFull full;
        QPlainTextEdit* edit = view.editor()->textEdit();
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral(", mundo"));
        f.platform.clock().advance(NoteSession::saveDelay);
        EXPECT_FALSE(view.editor()->status()->isHidden());
        EXPECT_EQ(view.editor()->status()->text(), NoteEditor::unsavedText());
        view.editor()->backLink()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(store.unsaved());
        EXPECT_EQ(view.badge()->text(), SyncBadge::unsavedText());
        EXPECT_EQ(readFile(f.path), QByteArray("Hola"));

        // The file still holds Hola, so the text shown on this second visit can only come from
        // what was kept in memory.
        view.open(f.note(store));
        EXPECT_EQ(view.editor()->textEdit()->toPlainText(), QStringLiteral("Hola, mundo"));
        view.back();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A different file is enough: the notice is about the folder, not about the note that waits.
    writeFile(f.notesFolder() + QStringLiteral("/otra.md"), "Otra");
    EXPECT_TRUE(waitUntil(f.platform, [&] {
        // waitUntil() only runs work already due, so virtual time has to be moved here for a
        // delayed step to come up.
        f.platform.clock().advance(0.1);
        return readFile(f.path) == QByteArray("Hola, mundo");
    }));
    EXPECT_FALSE(store.unsaved());
    EXPECT_EQ(view.badge()->text(), where);
}

// A note changed by another program or another panel while it is open: read
// in when nothing was typed here; when something was, the typed text goes to
// a conflict copy and the other edit stays in the note.
TEST(NoteEditorTest, AnEditFromElsewhereIsReadInOrMeetsTheTypedTextInAConflictCopy) {
    enum class By { programInPlace, programReplacing, otherPanel };
    for (By by : {By::programInPlace, By::programReplacing, By::otherPanel}) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(QStringLiteral("by %1, typed %2").arg(int(by)).arg(typed).toStdString());
            NoteFixture f;
            NotesStore store(f.root);
            NotesView view(store, f.root), other(store, f.root);
            view.open(f.note(store));
            other.open(f.note(store));
            if (typed) {
                QPlainTextEdit* edit = view.editor()->textEdit();
                QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(edit, QStringLiteral(" mio"));
            }
            switch (by) {
                case By::programInPlace:
                    writeFile(f.path, "Suyo");
                    break;
                case By::programReplacing:
                    ASSERT_TRUE(Json::writeFileAtomically(f.path, "Suyo"));
                    break;
                case By::otherPanel:
                    other.editor()->textEdit()->setPlainText(QStringLiteral("Suyo"));
                    other.back();
                    break;
            }
            // The copy is named after the first line of the typed text, not after nota.md.
            const QString copy = f.notesFolder() + QStringLiteral("/Hola mio (conflicto).md");
            ASSERT_TRUE(waitUntil(f.platform, [&] {
                f.platform.clock().advance(0.1);
                return typed ? readFile(copy) == QByteArray("Hola mio")
                             : view.editor()->textEdit()->toPlainText() == QStringLiteral("Suyo");
            }));
            // One more second lets a late save run, so that one writing over Suyo would be seen.
            f.platform.clock().advance(1.0);
            EXPECT_EQ(readFile(f.path), QByteArray("Suyo"));
            if (typed) {
                EXPECT_EQ(view.editor()->textEdit()->toPlainText(), QStringLiteral("Hola mio"));
                EXPECT_EQ(view.editor()->status()->text(), NoteEditor::conflictText());
                // Typing on goes to the copy.
                QTest::keyClicks(view.editor()->textEdit(), QStringLiteral("!"));
                f.platform.clock().advance(1.0);
                EXPECT_EQ(readFile(copy), QByteArray("Hola mio!"));
                EXPECT_EQ(readFile(f.path), QByteArray("Suyo"));
            } else {
                EXPECT_FALSE(QFileInfo::exists(copy));
                EXPECT_TRUE(view.editor()->status()->isHidden());
            }
        }
    }
}

// The save comes before the notice of the other edit: it still looks first.
TEST(NoteEditorTest, ASaveNeverWritesOverAnEditItDidNotRead) {
    NoteFixture f;
    NotesStore store(f.root);
    NoteSession session(store, f.note(store));
    session.setText(QStringLiteral("Hola mío"));
    writeFile(f.path, "Suyo");
    // The test runs no Qt events after the outside write, so the session has to find the other
    // edit by looking at the file when it saves.
    f.platform.clock().advance(NoteSession::saveDelay);
    EXPECT_EQ(readFile(f.path), QByteArray("Suyo"));
    EXPECT_EQ(readFile(f.notesFolder() + QStringLiteral("/Hola mío (conflicto).md")),
              QByteArray("Hola mío"));
    EXPECT_EQ(session.conflictCopy(), QStringLiteral("Hola mío (conflicto).md"));
}

TEST(NoteEditorTest, ANoteRenamedElsewhereWhileOpenIsWrittenUnderItsNewName) {
    NoteFixture f;
    NotesStore store(f.root);
    NotesView view(store, f.root);
    view.open(f.note(store));
    const QString renamed = f.notesFolder() + QStringLiteral("/Saludo.md");
    ASSERT_TRUE(QFile::rename(f.path, renamed));
    // The test runs no Qt events between the rename and the save, so the new name has to be found
    // without a folder notice.
    view.editor()->textEdit()->setPlainText(QStringLiteral("Hola de nuevo"));
    f.platform.clock().advance(NoteSession::saveDelay);
    EXPECT_EQ(readFile(renamed), QByteArray("Hola de nuevo"));
    EXPECT_FALSE(QFileInfo::exists(f.path));
    EXPECT_EQ(view.openNote()->path, renamed);
}

TEST(NotesStoreWatchTest, TheWatchComesBackWhenTheNotesFolderIsMadeAgain) {
    NoteFixture f;
    NotesStore store(f.root);
    ASSERT_EQ(store.notes().size(), 1);
    ASSERT_TRUE(QDir(f.notesFolder()).removeRecursively());
    ASSERT_TRUE(waitUntil(f.platform, [&] { return store.notes().isEmpty(); }));
    ASSERT_TRUE(QDir().mkpath(f.notesFolder()));
    // Gives the store time to watch the new folder, so that vuelta.md is found through the new
    // watch and not by a listing made when the folder came back.
    pump(f.platform);
    writeFile(f.notesFolder() + QStringLiteral("/vuelta.md"), "De vuelta");
    EXPECT_TRUE(waitUntil(f.platform, [&] { return store.notes().size() == 1; }));
}
