/*
 * Switches between seeded workspaces and checks which applications are hidden, shown or opened,
 * and how the actions of a workspace run. Most waits are steps of the virtual clock, but shell
 * commands are real processes, so the tests that run them also turn the Qt event loop in real time
 * until a result or a limit is reached. Hiding is judged by the running applications and the
 * record kept for the workspace left, opening by the running applications, and both by the log as
 * well.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "app/defaults_keys.h"
#include "app/workspace_actions.h"
#include "app_state_fixture.h"

namespace ordivo::test {
namespace {

// Both workspaces share the editor; the browser belongs to the first alone and the chat to the
// second alone. A switch thus has one application to keep, one to hide and one to show.
class SwitchTest : public AppStateTest {
  protected:
    std::int32_t editor = 0, browser = 0, chat = 0;
    WorkspaceLibrary seeded;

    void SetUp() override {
        platform.tools().set(QStringLiteral("/bin/zsh"), QStringLiteral("/bin/sh"));
        editor = launch(QStringLiteral("com.example.editor"), QStringLiteral("e"));
        browser = launch(QStringLiteral("com.example.browser"), QStringLiteral("b"));
        chat = launch(QStringLiteral("com.example.chat"), QStringLiteral("c"));
        seeded =
            seed({{QStringLiteral("com.example.editor"), QStringLiteral("com.example.browser")},
                  {QStringLiteral("com.example.editor"), QStringLiteral("com.example.chat")}});
        launchState();
    }
    // Refers to the seeded copy, not the live library, so its id stays usable after workspaces are
    // switched or deleted.
    const Workspace& second() const { return seeded.items[1]; }
    bool hidden(std::int32_t pid) const { return desk.application(pid)->hidden; }
};

TEST_F(SwitchTest, HidesWhatTheTargetDoesNotKeepAndShowsItAgainOnReturn) {
    state->switchWorkspace(second().id);
    EXPECT_TRUE(hidden(browser));
    EXPECT_FALSE(hidden(editor));
    EXPECT_EQ(logCount(QStringLiteral("espacio: W1 → W2 · escondidas 1 apps")), 1);
    // The record is filed under the workspace being left and lists process ids, so that returning
    // shows just what this switch hid.
    EXPECT_EQ(state->hiddenOnLeave().value(seeded.items[0].id), QList<std::int32_t>{browser});

    // Lets the delayed work of the first switch finish before going back.
    advance(1);
    state->switchWorkspace(seeded.items[0].id);
    EXPECT_FALSE(hidden(browser));
    EXPECT_TRUE(hidden(chat));
    // Coming back uses the record up; left in place, it could show those applications again later.
    EXPECT_FALSE(state->hiddenOnLeave().contains(seeded.items[0].id));
}

// Beside a manager that keeps every window in its own place, hiding is not
// even tried, and the switch says nothing was hidden.
TEST_F(AppStateTest, NothingIsHiddenBesideAManagerThatArrangesWindowsItself) {
    QList<std::int32_t> pids;
    for (const char* bundle : {"com.example.editor", "com.example.browser", "com.example.chat"}) {
        // Launched without a title, the application gets no window from the helper. The one added
        // below refuses both moving and resizing, which is how a desktop arranged by another
        // manager looks to the engine.
        pids.append(launch(QLatin1String(bundle)));
        sim::WindowSetup w;
        w.title = QStringLiteral("w");
        w.positionSettable = false;
        w.sizeSettable = false;
        desk.addWindow(pids.last(), w);
    }
    const WorkspaceLibrary seeded =
        seed({{QStringLiteral("com.example.editor"), QStringLiteral("com.example.browser"),
               QStringLiteral("com.example.chat")},
              {QStringLiteral("com.example.editor")}});
    launchState();
    advance(1);
    // The engine learns of the manager by trying to place the windows. The assertion below guards
    // the rest: on an ordinary desktop the browser and the chat would be hidden by the switch.
    state->windows().layoutAll();
    advance(0);
    ASSERT_TRUE(state->windows().managerArranges());

    state->switchWorkspace(seeded.items[1].id);
    EXPECT_EQ(logCount(QStringLiteral("espacio: W1 → W2 · escondidas 0 apps")), 1);
    for (std::int32_t pid : pids) EXPECT_FALSE(desk.application(pid)->hidden);
    EXPECT_TRUE(state->hiddenOnLeave().value(seeded.items[0].id).isEmpty());
}

TEST_F(SwitchTest, TheActiveWorkspaceOrANumberOutOfRangeDoesNothing) {
    // Numbers count from 1, so with two workspaces 0, 3 and -1 name none. An unknown id is ignored
    // too, and the later switch to 2 shows that a valid number still works.
    for (int number : {0, 3, -1}) state->switchWorkspace(number);
    state->switchWorkspace(seeded.items[0].id);
    state->switchWorkspace(QUuid::createUuid());
    EXPECT_EQ(logCount(QStringLiteral("espacio:")), 0);
    state->switchWorkspace(2);
    EXPECT_EQ(state->library().activeID, second().id);
}

// The actions start 0.8 s after the switch, in order, none waiting for another:
// the command waits for a file only the test writes, after the URLs opened.
TEST_F(SwitchTest, RunsTheTargetsActionsInOrderWithoutWaiting) {
    auto action = [](WorkspaceAction::Kind kind, const QString& value) {
        return WorkspaceAction{QUuid::createUuid(), kind, value};
    };
    // The second address has no scheme and is opened with https, the blank one is skipped, and the
    // last keeps its http. The command comes first, so if actions waited for each other no address
    // would open.
    state->setActions(
        {action(WorkspaceAction::Kind::command,
                QStringLiteral("while [ ! -e sigue ]; do sleep 0.05; done; touch hecho")),
         action(WorkspaceAction::Kind::url, QStringLiteral("uno.example")),
         action(WorkspaceAction::Kind::url, QStringLiteral("  \n")),
         action(WorkspaceAction::Kind::url, QStringLiteral("http://dos.example/x"))},
        second().id);
    state->switchWorkspace(second().id);
    // The two steps stop at 0.7 s and 0.9 s, on either side of the 0.8 s delay.
    advance(0.7);
    EXPECT_TRUE(desk.openedUrls.isEmpty());
    advance(0.2);
    EXPECT_EQ(desk.openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://uno.example")),
                                            QUrl(QStringLiteral("http://dos.example/x"))}));
    // Lets the command end, so that nothing of it outlives the test.
    const QString marker = platform.home() + QStringLiteral("/hecho");
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the command is still waiting";
    QFile go(platform.home() + QStringLiteral("/sigue"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer after;
    // The shell lives in real time, so the loop has a real limit of 20 s. Once the marker appears
    // it turns for one more second, because the file is written before the process has ended and
    // its end has been reported.
    while (timer.elapsed() < 20000 && (!after.isValid() || after.elapsed() < 1000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform.clock().runPending();
        if (!after.isValid() && QFileInfo::exists(marker)) after.start();
    }
    EXPECT_TRUE(QFileInfo::exists(marker));
    // Calls to processEvents can leave objects marked with deleteLater alive, so their deletion is
    // forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SwitchTest, DeletingTheActiveWorkspaceSwitchesFirst) {
    state->deleteWorkspace(seeded.items[0].id);
    EXPECT_EQ(state->library().items.size(), 1);
    EXPECT_EQ(state->library().activeID, second().id);
    EXPECT_EQ(logCount(QStringLiteral("espacio: W1 → W2")), 1);
    // The last workspace cannot be deleted: the call leaves it in the library.
    state->deleteWorkspace(second().id);
    EXPECT_EQ(state->library().items.size(), 1);
}

// A workspace laid out only for a monitor that is not attached opens nothing
// when entered; its log line counts the layouts it had, not the one the
// switch makes for the attached monitor.
TEST_F(AppStateTest, EnteringAWorkspaceOfAnotherMonitorOpensNothing) {
    // Installed so that it could be opened; otherwise an unchanged number of running applications
    // would prove nothing.
    sim::InstalledApp chat;
    chat.app.bundleIdentifier = QStringLiteral("com.example.chat");
    chat.app.bundleLocation = QStringLiteral("/apps/chat");
    desk.install(chat);
    WorkspaceLibrary library =
        seed({{QStringLiteral("com.example.editor")}, {QStringLiteral("com.example.chat")}});
    // The seeded file has this layout under the attached monitor's key, so the changed library has
    // to be saved again before the launch reads it.
    library.items[1].screens[0].screenKey = QStringLiteral("SCREEN-B@DESK-B-1");
    WorkspaceStore::save(library);
    launchState();
    const int before = desk.runningApplications().size();

    state->switchWorkspace(library.items[1].id);
    // "0 de 1" is none of one layout in view, while the library already holds two by the time the
    // switch returns.
    EXPECT_EQ(logCount(QStringLiteral("abro 0 apps de W2 (0 de 1 grids a la vista)")), 1);
    EXPECT_EQ(state->library().active().screens.size(), 2);
    advance(1);
    EXPECT_EQ(desk.runningApplications().size(), before);
}

TEST_F(AppStateTest, OpensInstalledAppsButNotExcludedOnesAndAsksAgainWithoutAWindow) {
    sim::InstalledApp windowless;
    windowless.app.bundleIdentifier = QStringLiteral("com.example.quiet");
    windowless.app.bundleLocation = QStringLiteral("/apps/quiet");
    desk.install(windowless);
    sim::InstalledApp excluded;
    excluded.app.bundleIdentifier = QStringLiteral("com.example.skip");
    excluded.app.bundleLocation = QStringLiteral("/apps/skip");
    desk.install(excluded);
    platform.defaults().set(Keys::excludedApps, QStringList{QStringLiteral("com.example.skip")});
    seed({{QStringLiteral("com.example.quiet"), QStringLiteral("com.example.skip")}});
    launchState();
    // The line counts the excluded application as well: it says 2, but one is started, which with
    // this process makes the two running ones below.
    EXPECT_EQ(logCount(QStringLiteral("abro 2 apps de W1 (1 de 1 grids a la vista)")), 1);
    advance(1);
    ASSERT_EQ(desk.runningApplications().size(), 2);  // this process and the quiet one
    // The second request finds it running: no second instance.
    advance(3);
    EXPECT_EQ(desk.runningApplications().size(), 2);
}

// Runs an action and turns the loops until its completion arrives.
class ActionTest : public AppStateTest {
  protected:
    // The plain shell: a user's login shell may take long to start.
    void SetUp() override {
        platform.tools().set(QStringLiteral("/bin/zsh"), QStringLiteral("/bin/sh"));
    }

    // Returns nothing if no completion came within 10 s, so a timeout matches neither true nor
    // false in the expectations. A completion that arrives during the call itself skips the loop.
    std::optional<bool> run(WorkspaceAction::Kind kind, const QString& value) {
        std::optional<bool> result;
        WorkspaceActions::run(WorkspaceAction{QUuid::createUuid(), kind, value},
                              [&](bool ok) { result = ok; });
        QElapsedTimer timer;
        timer.start();
        while (!result && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            platform.clock().runPending();
        }
        return result;
    }
};

TEST_F(ActionTest, ReportsAndLogsFailures) {
    EXPECT_EQ(run(WorkspaceAction::Kind::command, QStringLiteral("exit 3")), false);
    EXPECT_EQ(logCount(QStringLiteral("acción comando: salió con 3")), 1);
    // White space around a command is dropped. A command of nothing but white space fails without
    // a log line, so the one line counted below is still that of the exit code 3.
    EXPECT_EQ(run(WorkspaceAction::Kind::command, QStringLiteral(" true \n")), true);
    EXPECT_EQ(run(WorkspaceAction::Kind::command, QStringLiteral(" \n ")), false);
    EXPECT_EQ(logLines().size(), 1);

    // No shortcuts tool here: the action cannot start, and says so at once.
    std::optional<bool> at;
    // Called directly and not through the helper: no event loop turns here, so the value is set
    // only if the completion arrives before the call returns.
    WorkspaceActions::run(WorkspaceAction{QUuid::createUuid(), WorkspaceAction::Kind::shortcut,
                                          QStringLiteral("Foco")},
                          [&](bool ok) { at = ok; });
    EXPECT_EQ(at, false);
    EXPECT_EQ(logCount(QStringLiteral("acción atajo «Foco»: no arrancó (")), 1);

    // A program that is missing or cannot run is told in the log's language.
    const QString missing = platform.home() + QStringLiteral("/no-hay");
    const QString plain = platform.home() + QStringLiteral("/plano");
    // Opening for writing creates the file without permission to execute, which gives a program
    // that exists but cannot be started.
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    for (const QString& program : {missing, plain}) {
        platform.tools().set(QStringLiteral("/usr/bin/shortcuts"), program);
        EXPECT_EQ(run(WorkspaceAction::Kind::shortcut, QStringLiteral("Foco")), false);
    }
    EXPECT_EQ(logCount(QStringLiteral("acción atajo «Foco»: no arrancó (el programa %1 no existe)")
                           .arg(missing)),
              1);
    EXPECT_EQ(
        logCount(QStringLiteral("acción atajo «Foco»: no arrancó (el programa %1 no es ejecutable)")
                     .arg(plain)),
        1);
}

TEST_F(ActionTest, CommandRunsAsOneLineInTheHomeFolder) {
    // The redirection works only if the whole text reaches the shell. Its relative path has to
    // land in the home folder, where the file is then opened.
    EXPECT_EQ(run(WorkspaceAction::Kind::command, QStringLiteral("pwd > sitio.txt")), true);
    QFile file(platform.home() + QStringLiteral("/sitio.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The canonical paths are compared because the shell and the platform may name the same folder
    // differently, for instance through a symbolic link.
    EXPECT_EQ(QFileInfo(lines.value(0)).canonicalFilePath(),
              QFileInfo(platform.home()).canonicalFilePath());
}

}  // namespace
}  // namespace ordivo::test
