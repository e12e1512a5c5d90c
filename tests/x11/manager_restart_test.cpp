// Ordivo while the window manager quits and another one starts: the test
// runs on a server without a manager (the wrapper's --wm none) and starts
// and stops openbox itself. Without a manager nobody lists the clients, yet
// the applications keep running: a workspace switch must not open them a
// second time, and the windows a switch hid must come back once a manager
// manages them again.
#include <QDir>
#include <QFile>
#include <csignal>

#include "app/app_state.h"
#include "app/log.h"
#include "engine/window_manager.h"
#include "support/log_lines.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

// Desktop entries for our client, so that a workspace could open it.
const QStringList kClasses = {QStringLiteral("OrdivoStays"), QStringLiteral("OrdivoHides")};

// The processes of our client that run with this class (the test's own
// and any opened through a desktop entry).
QList<std::int32_t> clientProcesses(const QString& klass) {
    QList<std::int32_t> out;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> words = file.readAll().split('\0');
        if (words.value(0) == ORDIVO_X11_CLIENT && words.contains(klass.toUtf8())) {
            out.append(pid.toInt());
        }
    }
    return out;
}

class ManagerRestartTest : public ::testing::Test {
  protected:
    XConnection x;
    QProcess manager;
    std::unique_ptr<RealPlatform> platform;
    std::unique_ptr<PlatformScope> scope;
    std::unique_ptr<AppState> state;
    std::vector<std::unique_ptr<TestClient>> clients;

    void SetUp() override {
        ASSERT_TRUE(x.ok());
        ASSERT_TRUE(writeClientEntries(kClasses));
        ASSERT_NO_FATAL_FAILURE(startManager());
        platform = std::make_unique<RealPlatform>();
        scope = std::make_unique<PlatformScope>(*platform);
        ASSERT_EQ(platform->desktopBackend(), QStringLiteral("x11"));
        ASSERT_TRUE(waitUntil([] { return Platform::current().ax().isTrusted(); }));
        QFile::remove(Log::filePath());
    }

    void TearDown() override {
        state.reset();
        scope.reset();
        platform.reset();
        // Copies opened through the desktop entries are not our children.
        for (const QString& klass : kClasses) {
            for (std::int32_t pid : clientProcesses(klass)) ::kill(pid, SIGTERM);
        }
        clients.clear();
        stopManager();
    }

    bool managerAnnounced() {
        const QList<std::uint32_t> check = x.cardinals(x.root(), "_NET_SUPPORTING_WM_CHECK");
        return !check.isEmpty() && x.cardinals(check[0], "_NET_SUPPORTING_WM_CHECK") == check;
    }

    void startManager() {
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(QStringLiteral("openbox"),
                      {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                       QStringLiteral(ORDIVO_OPENBOX_RC)});
        ASSERT_TRUE(manager.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return managerAnnounced(); }));
    }

    void stopManager() {
        if (manager.state() == QProcess::NotRunning) return;
        manager.terminate();
        manager.waitForFinished(10000);
    }

    // Workspaces of one slot per application, each with these of our classes.
    QList<Workspace> workspaces(const QList<QStringList>& classes) {
        QList<Workspace> out;
        const QString key = state->screens().first().layoutKey();
        for (int n = 0; n < classes.size(); ++n) {
            Workspace ws = Workspace::fresh(QStringLiteral("W%1").arg(n + 1));
            ScreenLayout layout;
            layout.screenKey = key;
            for (int i = 0; i < classes[n].size(); ++i) {
                const double width = 1.0 / double(classes[n].size());
                Slot s = Slot::fresh(Rect(i * width, 0, width, 1));
                s.apps = {clientEntryId(classes[n][i])};
                layout.slots.append(s);
            }
            ws.screens = {layout};
            out.append(ws);
        }
        return out;
    }
};

TEST_F(ManagerRestartTest, NoSecondCopiesWithoutAManagerAndHiddenWindowsReturnWithIt) {
    for (const QString& klass : kClasses) {
        clients.push_back(TestClient::start({QStringLiteral("--class"), klass,
                                             QStringLiteral("--size"), QStringLiteral("300x200")}));
        ASSERT_TRUE(clients.back());
        const std::int32_t pid = clients.back()->pid();
        ASSERT_TRUE(waitUntil([&] {
            const auto app = Platform::current().apps().byPid(pid);
            return app && app->bundleIdentifier == clientEntryId(klass);
        }));
    }
    const std::uint32_t hiding = clients[1]->window();
    state = std::make_unique<AppState>();
    state->refreshScreens();
    ASSERT_FALSE(state->screens().isEmpty());
    WorkspaceLibrary library = state->library();
    library.items = workspaces({kClasses, {kClasses[0]}, {kClasses[0]}});
    library.activeID = library.items[0].id;
    state->setLibrary(library);
    state->windows().start();
    ASSERT_TRUE(waitUntil([&] { return !state->windows().stacks.isEmpty(); }));

    state->switchWorkspace(library.items[1].id);
    EXPECT_EQ(test::logCount(QStringLiteral("espacio: W1 → W2 · escondidas 1 apps")), 1);
    ASSERT_TRUE(waitUntil([&] { return !x.viewable(hiding); }));

    stopManager();
    ASSERT_TRUE(waitUntil([&] { return !Platform::current().windowServer().available(); }));
    state->switchWorkspace(library.items[2].id);
    EXPECT_EQ(clientProcesses(kClasses[0]).size(), 1) << "opened again while it ran";
    EXPECT_EQ(clientProcesses(kClasses[1]).size(), 1);

    ASSERT_NO_FATAL_FAILURE(startManager());
    EXPECT_TRUE(waitUntil([&] { return x.viewable(hiding); })) << "the hidden window stays hidden";
    EXPECT_EQ(clientProcesses(kClasses[0]).size(), 1);
}

}  // namespace
}  // namespace ordivo::x11test
