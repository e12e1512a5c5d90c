// The entry-actions editor: adding, editing and deleting save the whole
// list at once; "Probar" runs the action for real through the workspace
// actions (commands on a stand-in shell) and shows how it went.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

#include "app/app_state.h"
#include "app/workspace_actions.h"
#include "settings/settings_controls.h"
#include "settings/workspace_actions_editor.h"
#include "settings/workspace_actions_model.h"
#include "settings_fixture.h"
#include "style/glass_button.h"

namespace ordivo::test {
namespace {

using Kind = WorkspaceAction::Kind;
namespace ActionsModel = WorkspaceActionsModel;

// Gives a new id on each call, so two actions of the same kind and value can still be told apart.
WorkspaceAction action(Kind kind, const QString& value) {
    return WorkspaceAction{QUuid::createUuid(), kind, value};
}

// The model functions leave the list they are given alone and return a new one: from a, b, c,
// removing b gives a, c.
TEST(WorkspaceActionsModel, EditsKeepTheOrderAndTouchOnlyTheirEntry) {
    const QList<WorkspaceAction> three = {action(Kind::url, QStringLiteral("a")),
                                          action(Kind::command, QStringLiteral("b")),
                                          action(Kind::shortcut, QStringLiteral("c"))};
    EXPECT_EQ(ActionsModel::removed(three, three[1].id),
              (QList<WorkspaceAction>{three[0], three[2]}));
    // The copy keeps the id of the entry it came from and changes just the value, so b2 has to
    // appear in b's place.
    WorkspaceAction changed = three[1];
    changed.value = QStringLiteral("b2");
    EXPECT_EQ(ActionsModel::replaced(three, changed),
              (QList<WorkspaceAction>{three[0], changed, three[2]}));
    const QList<WorkspaceAction> four = ActionsModel::appended(three, Kind::command);
    // Stops the test here if nothing was appended, since four[3] would then be out of range.
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four.mid(0, 3), three);
    EXPECT_EQ(four[3].kind, Kind::command);
    EXPECT_TRUE(four[3].value.isEmpty());
    // The new entry needs an id of its own from the start, because entries are addressed by id
    // when they are removed.
    EXPECT_FALSE(four[3].id.isNull());
}

// Running gives the hourglass. Otherwise the optional result decides: true gives the checkmark,
// false the warning with its own tooltip, and no value, meaning not tried yet, the play symbol.
TEST(WorkspaceActionsModel, TheTestButtonShowsTheFirstStateThatApplies) {
    using Ink = ActionsModel::TestLook::Ink;
    const QString tryIt = QStringLiteral("Probarla ahora, de verdad");
    const struct {
        bool running;
        std::optional<bool> result;
        ActionsModel::TestLook look;
    } cases[] = {
        {true, std::nullopt, {QStringLiteral("hourglass"), Ink::secondary, tryIt}},
        {false, true, {QStringLiteral("checkmark"), Ink::green, tryIt}},
        {false,
         false,
         {QStringLiteral("exclamationmark.triangle.fill"), Ink::warning,
          QStringLiteral("Falló. Revisa lo que escribiste.")}},
        {false, std::nullopt, {QStringLiteral("play.fill"), Ink::secondary, tryIt}},
    };
    for (const auto& c : cases) EXPECT_EQ(ActionsModel::testLook(c.running, c.result), c.look);
}

// Closes the loop between editor and state: the editor saves into the state, and the state's
// libraryChanged signal hands the stored list back through setActions(). Tests read actions() for
// what was saved and row() for what is shown.
class ActionsEditorTest : public SettingsTest {
  protected:
    std::unique_ptr<WorkspaceActionsEditor> editor;
    QUuid id;

    void SetUp() override {
        // A stand-in for the user's shell that starts at once.
        platform.tools().set(QStringLiteral("/bin/zsh"), QStringLiteral("/bin/sh"));
        // The workspace is seeded before the state is launched so that the state starts with it,
        // and the editor comes last because it is built on *state and this id.
        id = seed({{QStringLiteral("org.example.editor")}}).items[0].id;
        launchState();
        editor = std::make_unique<WorkspaceActionsEditor>(*state, id);
        // With the editor as context object, Qt drops the connection when the editor is destroyed,
        // so the lambda cannot run after that.
        QObject::connect(state.get(), &AppState::libraryChanged, editor.get(),
                         [this] { editor->setActions(actions()); });
        // The signal covers later changes only; the first list has to be passed in by hand.
        editor->setActions(actions());
        editor->resize(520, 200);
        editor->show();
    }
    void TearDown() override {
        // The editor was built on *state, so it has to go before the base fixture tears down.
        editor.reset();
        SettingsTest::TearDown();
    }
    // items[0] is the workspace under edit, as SetUp() seeds just one.
    QList<WorkspaceAction> actions() const { return state->library().items[0].actions; }
    // value() yields a null pointer for an index past the end, so check the row count first where
    // it is in doubt.
    WorkspaceActionRow* row(int i) const { return editor->rows().value(i); }
    // Turns the loops until the row's run has ended; false when it has not
    // within a generous bound.
    bool settle(WorkspaceActionRow* r) {
        QElapsedTimer timer;
        timer.start();
        // Qt's events and the platform's simulated clock are separate sources, so each turn serves
        // both. The 10 second bound is real time, not simulated time.
        while (r->test().running() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            platform.clock().runPending();
        }
        // Asks again instead of looking at the timer, so a run that ended in the last turn still
        // counts as settled.
        return !r->test().running();
    }
};

TEST_F(ActionsEditorTest, AddingTypingAndDeletingSaveTheWholeListAtOnce) {
    editor->add(Kind::url);
    // add() is called directly, so a shortcut can be added here even where the menu would not
    // offer one.
    editor->add(Kind::shortcut);
    editor->add(Kind::command);
    ASSERT_EQ(actions().size(), 3);
    ASSERT_EQ(editor->rows().size(), 3);
    EXPECT_EQ(row(2)->kindTitle(), QStringLiteral("Comando"));
    EXPECT_EQ(row(2)->field()->edit()->placeholderText(),
              QStringLiteral("cd ~/Developer/app && git pull"));
    // Commands are typed in a fixed-width font, the other kinds in the normal one.
    EXPECT_EQ(row(2)->field()->edit()->font().styleHint(), QFont::Monospace);
    EXPECT_NE(row(0)->field()->edit()->font().styleHint(), QFont::Monospace);

    WorkspaceActionRow* middle = row(1);
    // Each keystroke saves the list, and the save comes back through setActions() while the field
    // is in use. Rows must be updated in place there: rebuilding them would destroy the field that
    // receives the rest of "Foco".
    QTest::keyClicks(middle->field()->edit(), QStringLiteral("Foco"));
    EXPECT_EQ(actions()[1].value, QStringLiteral("Foco"));
    // The row that was typed into stays the same row.
    EXPECT_EQ(row(1), middle);

    // Noted before the deletion, because the last entry moves from index 2 to 1.
    const QUuid first = actions()[0].id, last = actions()[2].id;
    press(middle->deleteButton());
    // Carries out any pending deleteLater() now rather than at some later turn of the loop. Do not
    // use middle after this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(actions().size(), 2);
    EXPECT_EQ(actions()[0].id, first);
    EXPECT_EQ(actions()[1].id, last);
    EXPECT_EQ(editor->rows().size(), 2);
}

// No settle() stands between a press and its check, so both the failure of the empty action and
// the opening of the address must be complete when press() returns.
TEST_F(ActionsEditorTest, AnEmptyActionFailsAtOnceAndTypingClearsTheWarning) {
    editor->add(Kind::url);
    // The pointer is kept across the typing below, which works because saving does not replace the
    // row.
    PlainSymbolButton* test = row(0)->testButton();
    EXPECT_EQ(test->symbol(), QStringLiteral("play.fill"));
    press(test);
    EXPECT_EQ(test->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(test->toolTip(), QStringLiteral("Falló. Revisa lo que escribiste."));
    // Editing discards the result of the earlier try, and a row without a result shows the play
    // symbol.
    QTest::keyClicks(row(0)->field()->edit(), QStringLiteral("calendario.example.com"));
    EXPECT_EQ(test->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(test->toolTip(), QStringLiteral("Probarla ahora, de verdad"));
    // A bare domain is opened over https.
    press(test);
    EXPECT_EQ(test->symbol(), QStringLiteral("checkmark"));
    ASSERT_FALSE(desk.openedUrls.isEmpty());
    EXPECT_EQ(desk.openedUrls.last(), QUrl(QStringLiteral("https://calendario.example.com")));
}

// The command creates "empezo" and then loops until "sigue" exists. The test thus knows when it
// has started and decides when it ends, and can look at the running state without racing it.
TEST_F(ActionsEditorTest, ProbarRunsTheCommandForRealAndWaitsForItsExit) {
    const QString home = platform.home();
    editor->add(Kind::command);
    QTest::keyClicks(row(0)->field()->edit(),
                     QStringLiteral("touch empezo; while [ ! -e sigue ]; do sleep 0.02; done"));
    PlainSymbolButton* test = row(0)->testButton();
    press(test);
    // The command runs on in the home folder; the button waits for it.
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(home + QStringLiteral("/empezo")) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(QFile::exists(home + QStringLiteral("/empezo")));
    EXPECT_TRUE(row(0)->test().running());
    EXPECT_EQ(test->symbol(), QStringLiteral("hourglass"));
    EXPECT_FALSE(test->isEnabled());
    test->click();  // a disabled button does not react

    // Creating this file lets the shell's loop finish with status 0, which counts as success.
    QFile go(home + QStringLiteral("/sigue"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(settle(row(0)));
    // The result is an optional, so a run that ended without one fails this comparison too.
    EXPECT_EQ(row(0)->test().result(), true);
    EXPECT_EQ(test->symbol(), QStringLiteral("checkmark"));
    EXPECT_TRUE(test->isEnabled());

    // A failing command shows the warning; the cause goes to the log only.
    row(0)->field()->edit()->selectAll();
    // The text is selected, so the first key replaces the old command. Any status but 0 is a
    // failure, and the 4 has to turn up in the log line below.
    QTest::keyClicks(row(0)->field()->edit(), QStringLiteral("exit 4"));
    press(test);
    // settle() returns at once when nothing is running, so the press must already have marked the
    // row as running.
    ASSERT_TRUE(settle(row(0)));
    EXPECT_EQ(test->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(logCount(QStringLiteral("acción comando: salió con 4")), 1);
}

// Shortcuts run through a program this system may lack: without it the add
// menu leaves them out, a stored one stays listed but cannot be tried, and
// a run says what is missing without naming another system's path.
TEST_F(ActionsEditorTest, ShortcutsWithoutTheirProgramAreShownUnavailable) {
    // Collects the titles in menu order, so the comparison notices a surplus entry as well as a
    // missing one.
    auto offered = [&] {
        QStringList titles;
        for (QAction* item : editor->addButton()->menu()->actions()) titles.append(item->text());
        return titles;
    };
    EXPECT_EQ(offered(), (QStringList{Kind(Kind::url).title(), Kind(Kind::command).title()}));
    // Stored through the state, as the menu offers no shortcut here; the entry reaches the editor
    // through libraryChanged.
    state->setActions({action(Kind::shortcut, QStringLiteral("Foco"))}, id);
    ASSERT_EQ(editor->rows().size(), 1);
    PlainSymbolButton* test = row(0)->testButton();
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(test->toolTip(), ActionsModel::unavailableLook().toolTip);
    EXPECT_EQ(row(0)->field()->edit()->text(), QStringLiteral("Foco"));

    // Starts out true so that false afterwards proves the callback ran, and did so before run()
    // returned.
    bool ran = true;
    WorkspaceActions::run(actions()[0], [&](bool ok) { ran = ok; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(logCount(QStringLiteral("acción atajo «Foco»: no arrancó")), 1);
    EXPECT_EQ(logCount(QStringLiteral("/usr/bin")), 0);

    // Where the program exists, shortcuts are offered and tried like the rest.
    platform.tools().set(QStringLiteral("/usr/bin/shortcuts"), QStringLiteral("/bin/true"));
    // The fixture's editor was built while the program was missing, so a new one is made. It has
    // no connection to libraryChanged and needs its list passed in.
    WorkspaceActionsEditor fresh(*state, id);
    fresh.setActions(actions());
    ASSERT_EQ(fresh.rows().size(), 1);
    EXPECT_TRUE(fresh.rows()[0]->testButton()->isEnabled());
    EXPECT_EQ(fresh.addButton()->menu()->actions().size(), 3);
}

}  // namespace
}  // namespace ordivo::test
