/*
 * Drives a task list on screen much as a user would and checks what reaches its store and its JSON
 * file. Typing, clicks and drags go in at the view, and the results are read back from the store,
 * the rows and the file. Store and view share the fixture's folder, so each test starts from its
 * own fixture. Where a test compares the decoded file with the store straight after an action, the
 * change has to be written before that action returns. The reordering function is also tested
 * alone, without a view.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "companions/notes/sync_badge.h"
#include "companions/notes/tasks_view.h"
#include "notes_fixture.h"
#include "platform/json.h"
#include "style/glass_button.h"
#include "style/hover_button.h"

using namespace ordivo;
using namespace ordivo::testing;

namespace {

QStringList texts(const TasksStore& store) {
    QStringList list;
    for (const TaskItem& item : store.items()) list << item.text;
    return list;
}

// A file that does not decode comes back as an empty list, so a comparison with a store that holds
// tasks fails as an ordinary expectation.
QList<TaskItem> fileItems(const NotesFixture& f) {
    return TasksFile::decode(readFile(f.root + QStringLiteral("/tareas.json")))
        .value_or(QList<TaskItem>{});
}

// The point is in the widget's own coordinates. The buttons are those still held after the event,
// so a release passes NoButton. sendEvent delivers before it returns, which lets the caller check
// the result at once.
void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Types each text into the field and adds it: the last one ends on top.
void addTasks(TasksView& view, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        view.field()->setText(QString::fromUtf8(text));
        view.add();
    }
}

}  // namespace

TEST(TasksViewTest, AddTrimsTheTextAndPutsTheTaskOnTop) {
    NotesFixture f;
    TasksStore store(f.root);
    TasksView view(store, f.root);
    // White space alone adds no task, and the field keeps what was typed.
    view.field()->setText(QStringLiteral(" \t "));
    view.add();
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_EQ(view.field()->text(), QStringLiteral(" \t "));

    for (const char* text : {"  leche ", "pan"}) {
        view.field()->setText(QString::fromUtf8(text));
        QTest::keyClick(view.field(), Qt::Key_Return);
    }
    EXPECT_EQ(texts(store), (QStringList{QStringLiteral("pan"), QStringLiteral("leche")}));
    EXPECT_FALSE(store.items().first().done);
    EXPECT_TRUE(view.field()->text().isEmpty());
    EXPECT_EQ(fileItems(f), store.items());
}

TEST(TasksViewTest, TickingStrikesThroughAndClearingKeepsTheOpenTasks) {
    NotesFixture f;
    TasksStore store(f.root);
    TasksView view(store, f.root);
    view.show();
    addTasks(view, {"C", "B", "A"});
    EXPECT_TRUE(view.clearButton()->isHidden());
    const QList<TaskRow*> rows = view.list()->rows();
    rows[0]->tickButton()->click();  // A
    EXPECT_FALSE(view.clearButton()->isHidden());
    EXPECT_TRUE(view.list()->rows()[0]->label()->font().strikeOut());
    view.list()->rows()[2]->tickButton()->click();  // C
    // A and C were done; this opens A again, so C alone keeps the clear button in view. The next
    // click ticks A once more, leaving A and C done and B open for the clearing below.
    view.list()->rows()[0]->tickButton()->click();  // A again: still C done
    EXPECT_FALSE(view.clearButton()->isHidden());
    view.list()->rows()[0]->tickButton()->click();
    EXPECT_EQ(fileItems(f), store.items());

    view.clearButton()->click();
    EXPECT_EQ(texts(store), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(view.clearButton()->isHidden());
    EXPECT_EQ(fileItems(f), store.items());
}

TEST(TasksViewTest, TheTrashButtonShowsAndTakesClicksOnlyUnderThePointer) {
    NotesFixture f;
    TasksStore store(f.root);
    TasksView view(store, f.root);
    addTasks(view, {"uno"});
    TaskRow* row = view.list()->rows().first();
    EXPECT_TRUE(row->trashButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    row->setHovered(true);
    // The target is the value the fade is heading for, so the test need not wait for the
    // animation.
    EXPECT_EQ(row->trashOpacity().target(), 1.0);
    EXPECT_FALSE(row->trashButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    row->trashButton()->click();
    EXPECT_TRUE(store.items().isEmpty());
}

TEST(TasksViewTest, MovesFollowTheListsOffsetRule) {
    struct Case {
        QList<int> sources;
        int offset;
        const char* order;
    };
    // An offset names a gap in the list as it was before the move. Moving A to 2 puts it before C,
    // giving BACD, and 4 is the end. Several sources keep their order: A and C moved to 4 give
    // BDAC. Moving B to 1 changes nothing.
    const Case cases[] = {
        {{3}, 0, "DABC"}, {{0}, 4, "BCDA"},    {{0}, 2, "BACD"},
        {{2}, 1, "ACBD"}, {{0, 2}, 4, "BDAC"}, {{1}, 1, "ABCD"},
    };
    const QList<QChar> list{u'A', u'B', u'C', u'D'};
    for (const Case& c : cases) {
        QString order;
        for (QChar ch : movedList(list, c.sources, c.offset)) order += ch;
        EXPECT_EQ(order, QString::fromUtf8(c.order)) << c.order;
    }
}

TEST(TasksViewTest, DraggingTheLastTaskToTheTopMakesItFirstInTheFile) {
    NotesFixture f;
    TasksStore store(f.root);
    TasksView view(store, f.root);
    view.resize(320, 400);
    addTasks(view, {"C", "B", "A"});
    view.show();
    // Lets the pending layout work run, since the points below are taken from the rows' geometry.
    QCoreApplication::processEvents();
    TaskList* list = view.list();
    const QPoint from = list->rows().last()->geometry().center();
    const QPoint to = list->rows().first()->geometry().topLeft() + QPoint(20, 2);
    mouse(list, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(list, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(list, QEvent::MouseMove, to, Qt::LeftButton);
    // Read before the release, while the drag is still going on: 0 is the gap above the first row.
    EXPECT_EQ(list->dropOffset(), 0);
    mouse(list, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(texts(store),
              (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(fileItems(f), store.items());
}

// The user sees a failed save where the list says where it is kept, and the
// task typed stays on screen until it is written.
TEST(TasksViewTest, AFailedSaveIsShownUnderTheListUntilAChangeIsWritten) {
    NotesFixture f;
    TasksStore store(f.root);
    TasksView view(store, f.root);
    // Kept from before the failure, so the end of the test can tell that the badge went back to
    // it.
    const QString where = view.badge()->text();
    {
        Json::ScopedDiskFull full;
        QTest::keyClicks(view.field(), QStringLiteral("leche"));
        QTest::keyClick(view.field(), Qt::Key_Return);
    }
    EXPECT_EQ(texts(store), QStringList{QStringLiteral("leche")});
    ASSERT_EQ(view.list()->rows().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(f.root + QStringLiteral("/tareas.json")));
    EXPECT_EQ(view.badge()->text(), SyncBadge::unsavedText());

    QTest::keyClicks(view.field(), QStringLiteral("pan"));
    QTest::keyClick(view.field(), Qt::Key_Return);
    // The second save writes the whole list, so "leche", whose own save failed, reaches the file
    // along with "pan".
    EXPECT_EQ(fileItems(f), store.items());
    EXPECT_EQ(store.items().size(), 2);
    EXPECT_EQ(view.badge()->text(), where);
}
