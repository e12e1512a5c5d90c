// The windows Ordivo hides on a workspace switch (iconified beside openbox)
// must not outlive Ordivo hidden: the ordinary quit ("Salir" in the status
// item's menu) and SIGTERM give them back, and a start after SIGKILL shows
// those of the workspace it enters and holds the others for theirs. The
// program runs as a child process on the test's server, switched with its
// hot keys; the test plays the user and reads the windows' state.
#include <xcb/xtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <algorithm>
#include <csignal>

#include "app/app_state.h"
#include "app/model/workspace_store.h"
#include "platform/hidden_windows.h"
#include "platform/paths.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

// The workspaces: W1 (the default) holds Left and Right side by side, W2
// holds Second, W3 holds Third, each on the whole screen.
const QStringList kClasses = {QStringLiteral("OrdivoLeft"), QStringLiteral("OrdivoRight"),
                              QStringLiteral("OrdivoSecond"), QStringLiteral("OrdivoThird")};
enum ClientIndex { kLeft, kRight, kSecond, kThird };

// The platform's key codes of 1, 2 and 3 (⌃⌥1 … ⌃⌥3 switch workspaces).
constexpr int kDigit[] = {18, 19, 20};

// Parts of the 1280 × 800 screen, in root coordinates.
const Rect kLeftHalf(0, 0, 640, 800);
const Rect kRightHalf(640, 0, 640, 800);
const Rect kScreen(0, 0, 1280, 800);

bool within(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() &&
           inner.maxX() <= outer.maxX() && inner.maxY() <= outer.maxY();
}

QString logPath() {
    return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Ordivo/ordivo.log");
}

int logCount(const QString& fragment) {
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return int(QString::fromUtf8(file.readAll()).count(fragment));
}

class HiddenWindowsX11Test : public ::testing::Test {
  protected:
    XConnection x;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::unique_ptr<QProcess> ordivo;
    QString output;  // what the ended runs of Ordivo printed

    void SetUp() override {
        ASSERT_TRUE(x.ok());
        ASSERT_TRUE(writeClientEntries(kClasses));
        ASSERT_NO_FATAL_FAILURE(startClients());
        ASSERT_NO_FATAL_FAILURE(writeWorkspaces());
        // A user past the first-run guide: its window would hold the input
        // of Ordivo's others.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Ordivo");
        ASSERT_TRUE(QDir().mkpath(config));
        QFile defaults(config + QStringLiteral("/defaults.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"onboardingDone": true})");
        defaults.close();
        QFile::remove(logPath());
    }

    // Clients at their own small size: once one fills its slot, Ordivo has
    // claimed and placed it.
    void startClients() {
        clients.clear();
        for (const QString& klass : kClasses) {
            clients.push_back(
                TestClient::start({QStringLiteral("--class"), klass, QStringLiteral("--size"),
                                   QStringLiteral("300x200")}));
            ASSERT_TRUE(clients.back());
        }
    }

    void TearDown() override {
        if (ordivo && ordivo->state() != QProcess::NotRunning) {
            ordivo->kill();
            ordivo->waitForFinished(10000);
        }
        ordivo.reset();
        clients.clear();
        // The next test starts from no workspace file and no record.
        const QString app = Paths::fromEnvironment().appFolder();
        QFile::remove(app + QStringLiteral("/espacios.json"));
        QFile::remove(app + QLatin1Char('/') + HiddenWindows::fileName());
        if (HasFailure()) std::fputs(output.toUtf8().constData(), stderr);
    }

    // The workspace file, with layouts under the key this screen and
    // desktop have; made by a platform of the test's own, gone before
    // Ordivo starts.
    void writeWorkspaces() {
        RealPlatform platform;
        PlatformScope scope(platform);
        ASSERT_EQ(platform.desktopBackend(), QStringLiteral("x11"));
        ASSERT_TRUE(waitUntil([] { return Platform::current().ax().isTrusted(); }));
        AppState state;
        state.refreshScreens();
        ASSERT_FALSE(state.screens().isEmpty());
        const QString key = state.screens().first().layoutKey();
        const QList<QList<std::pair<Rect, int>>> slots = {
            {{Rect(0, 0, 0.5, 1), kLeft}, {Rect(0.5, 0, 0.5, 1), kRight}},
            {{Rect(0, 0, 1, 1), kSecond}},
            {{Rect(0, 0, 1, 1), kThird}}};
        WorkspaceLibrary library = state.library();
        library.items.clear();
        for (qsizetype n = 0; n < slots.size(); ++n) {
            Workspace ws = Workspace::fresh(QStringLiteral("W%1").arg(n + 1));
            ScreenLayout layout;
            layout.screenKey = key;
            for (const auto& [rect, client] : slots[n]) {
                Slot s = Slot::fresh(rect);
                s.apps = {clientEntryId(kClasses[client])};
                layout.slots.append(s);
            }
            ws.screens = {layout};
            library.items.append(ws);
        }
        library.activeID = library.items[0].id;
        library.defaultID = library.items[0].id;
        WorkspaceStore::save(library);
    }

    void startOrdivo() {
        ordivo = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORDIVO_DESKTOP"), QStringLiteral("real"));
        ordivo->setProcessEnvironment(env);
        ordivo->setProcessChannelMode(QProcess::MergedChannels);
        const int started = logCount(QStringLiteral("start: vigilando"));
        ordivo->start(QStringLiteral(ORDIVO_APP), {});
        ASSERT_TRUE(ordivo->waitForStarted(10000));
        // The engine watches the windows once it logs its start.
        ASSERT_TRUE(waitUntil(
            [&] {
                return logCount(QStringLiteral("start: vigilando")) > started ||
                       ordivo->state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_EQ(ordivo->state(), QProcess::Running) << ordivo->readAll().toStdString();
    }

    bool ended(int timeoutMs = 30000) {
        const bool done =
            waitUntil([&] { return ordivo->state() == QProcess::NotRunning; }, timeoutMs);
        output += QString::fromUtf8(ordivo->readAll());
        return done;
    }

    // ⌃⌥N, and the switch it makes as the log tells it.
    void switchTo(int number, const QString& line) {
        const int before = logCount(line);
        x.chord({keys::kControl, keys::kOption}, kDigit[number - 1]);
        ASSERT_TRUE(waitUntil([&] { return logCount(line) > before; }, 20000))
            << "no \"" << line.toStdString() << "\" in the log";
    }

    std::uint32_t window(ClientIndex client) const { return clients[client]->window(); }

    // Viewable, and on the slot's part of the 1280 × 800 screen, filling
    // most of its width.
    ::testing::AssertionResult shownIn(ClientIndex client, const Rect& part) {
        std::optional<Rect> rect;
        const bool ok = waitUntil(
            [&] {
                rect = x.clientRect(window(client));
                return x.viewable(window(client)) && rect && within(*rect, part) &&
                       rect->width() > part.width() * 0.8;
            },
            20000);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << kClasses[client].toStdString()
               << (x.viewable(window(client)) ? " is viewable" : " is not viewable") << " at "
               << describe(rect) << ", its slot is " << describe(part);
    }

    ::testing::AssertionResult shown(ClientIndex client) {
        if (waitUntil([&] { return x.viewable(window(client)); }, 20000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << kClasses[client].toStdString() << " stays hidden";
    }

    bool hidden(ClientIndex client) {
        return waitUntil([&] { return !x.viewable(window(client)); }, 20000);
    }

    // W1, then W2 (Left and Right hidden), then W3 (Second hidden too).
    void hideThreeWindows() {
        ASSERT_NO_FATAL_FAILURE(startOrdivo());
        ASSERT_TRUE(shownIn(kLeft, kLeftHalf));
        ASSERT_TRUE(shownIn(kRight, kRightHalf));
        ASSERT_NO_FATAL_FAILURE(
            switchTo(2, QStringLiteral("espacio: W1 → W2 · escondidas 2 apps")));
        ASSERT_TRUE(shownIn(kSecond, kScreen));
        ASSERT_NO_FATAL_FAILURE(
            switchTo(3, QStringLiteral("espacio: W2 → W3 · escondidas 1 apps")));
        ASSERT_TRUE(shownIn(kThird, kScreen));
        for (ClientIndex c : {kLeft, kRight, kSecond})
            ASSERT_TRUE(hidden(c)) << kClasses[c].toStdString();
    }

    // A click of `button` at `at`, the pointer coming first.
    void click(const QPoint& at, std::uint8_t button) {
        xcb_test_fake_input(x.raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(),
                            std::int16_t(at.x()), std::int16_t(at.y()), 0);
        xcb_test_fake_input(x.raw(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, x.root(), 0, 0, 0);
        xcb_test_fake_input(x.raw(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, x.root(), 0, 0,
                            0);
        x.sync();
    }

    // The viewable top-level windows of Ordivo's process whose window type
    // is one of `types`, with their rectangles on the root.
    QHash<xcb_window_t, QRect> ordivoWindows(std::initializer_list<const char*> types) {
        QHash<xcb_window_t, QRect> out;
        QList<std::uint32_t> wanted;
        for (const char* type : types) wanted.append(x.atom(type));
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(x.raw(), xcb_query_tree(x.raw(), x.root()), nullptr);
        if (!tree) return out;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // Managed windows sit in a frame: their client is its child.
            QList<xcb_window_t> candidates{children[i]};
            if (xcb_query_tree_reply_t* inner =
                    xcb_query_tree_reply(x.raw(), xcb_query_tree(x.raw(), children[i]), nullptr)) {
                const xcb_window_t* grand = xcb_query_tree_children(inner);
                for (int k = 0; k < xcb_query_tree_children_length(inner); ++k)
                    candidates.append(grand[k]);
                std::free(inner);
            }
            for (xcb_window_t w : candidates) {
                if (!x.viewable(w) ||
                    x.cardinals(w, "_NET_WM_PID") !=
                        QList<std::uint32_t>{std::uint32_t(ordivo->processId())} ||
                    std::none_of(wanted.cbegin(), wanted.cend(), [&](std::uint32_t type) {
                        return x.cardinals(w, "_NET_WM_WINDOW_TYPE").contains(type);
                    })) {
                    continue;
                }
                if (const std::optional<Rect> r = x.clientRect(w)) {
                    out.insert(w,
                               QRect(int(r->x()), int(r->y()), int(r->width()), int(r->height())));
                }
            }
        }
        std::free(tree);
        return out;
    }

    // "Salir" in the status item's menu: a right click on the item at the
    // top of the screen opens the menu (a frameless pop-up, which Qt marks
    // with the override type first), "Salir" is its last entry.
    void chooseSalir() {
        QHash<xcb_window_t, QRect> item;
        ASSERT_TRUE(waitUntil([&] {
            item = ordivoWindows({"_NET_WM_WINDOW_TYPE_DOCK"});
            return !item.isEmpty();
        })) << "no status item";
        // Ordivo has other frameless windows (the focus border): the menu is
        // the one the click brings.
        auto popups = [&] {
            return ordivoWindows(
                {"_NET_WM_WINDOW_TYPE_POPUP_MENU", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"});
        };
        const QHash<xcb_window_t, QRect> before = popups();
        click(item.cbegin()->center(), 3);
        QRect menu;
        ASSERT_TRUE(waitUntil([&] {
            const QHash<xcb_window_t, QRect> now = popups();
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (!before.contains(it.key())) menu = *it;
            }
            return !menu.isNull();
        })) << "no menu under the status item";
        click(QPoint(menu.center().x(), menu.bottom() - 12), 1);
    }
};

TEST_F(HiddenWindowsX11Test, TheOrdinaryQuitGivesBackEveryWindowItHid) {
    ASSERT_NO_FATAL_FAILURE(hideThreeWindows());
    ASSERT_NO_FATAL_FAILURE(chooseSalir());
    ASSERT_TRUE(ended()) << "\"Salir\" did not end Ordivo";
    for (ClientIndex c : {kLeft, kRight, kSecond}) EXPECT_TRUE(shown(c));
    EXPECT_TRUE(shownIn(kThird, kScreen));
}

TEST_F(HiddenWindowsX11Test, EndSignalsGiveBackEveryWindowItHid) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_NO_FATAL_FAILURE(hideThreeWindows());
        ::kill(pid_t(ordivo->processId()), signal);
        ASSERT_TRUE(ended());
        EXPECT_EQ(ordivo->exitStatus(), QProcess::NormalExit);
        for (ClientIndex c : {kLeft, kRight, kSecond}) EXPECT_TRUE(shown(c));
        EXPECT_TRUE(shownIn(kThird, kScreen));
        if (HasFailure()) return;
        ASSERT_NO_FATAL_FAILURE(startClients());
    }
}

TEST_F(HiddenWindowsX11Test, AStartAfterSigkillShowsItsWorkspaceAndHoldsTheOthers) {
    ASSERT_NO_FATAL_FAILURE(hideThreeWindows());
    ::kill(pid_t(ordivo->processId()), SIGKILL);
    ASSERT_TRUE(ended());

    // The restart enters W1: its windows come back into their slots; the
    // window of W2 stays hidden until W2 is entered.
    ASSERT_NO_FATAL_FAILURE(startOrdivo());
    EXPECT_TRUE(shownIn(kLeft, kLeftHalf));
    EXPECT_TRUE(shownIn(kRight, kRightHalf));
    EXPECT_TRUE(shown(kThird));
    shoot("restarted");
    ASSERT_NO_FATAL_FAILURE(switchTo(2, QStringLiteral("espacio: W1 → W2")));
    EXPECT_TRUE(shownIn(kSecond, kScreen)) << "entering its workspace does not show it";

    // And what this run hid, it gives back at its end.
    ::kill(pid_t(ordivo->processId()), SIGTERM);
    ASSERT_TRUE(ended());
    for (ClientIndex c : {kLeft, kRight, kSecond, kThird}) EXPECT_TRUE(shown(c));
}

// The record itself, on a platform in this process: what it names while
// windows are hidden, and what a platform made after a run that did not
// give them back does with it.
class HiddenWindowsRecordTest : public ::testing::Test {
  protected:
    XConnection x;
    std::unique_ptr<TestClient> client;
    QString bundle;

    void SetUp() override {
        ASSERT_TRUE(x.ok());
        client = TestClient::start({QStringLiteral("--class"), QStringLiteral("OrdivoRecorded"),
                                    QStringLiteral("--size"), QStringLiteral("300x200")});
        ASSERT_TRUE(client);
    }

    void TearDown() override {
        client.reset();
        QFile::remove(file());
    }

    // What the record holds, for the failure messages.
    static std::string recordText() {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(none)");
    }

    static QString file() {
        return Paths::fromEnvironment().appFolder() + QLatin1Char('/') + HiddenWindows::fileName();
    }

    static std::unique_ptr<RealPlatform> makePlatform() {
        auto platform = std::make_unique<RealPlatform>();
        EXPECT_EQ(platform->desktopBackend(), QStringLiteral("x11"));
        return platform;
    }

    // The client's application id as a platform tells it.
    void learnBundle() {
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<RunningApplication> app =
                Platform::current().apps().byPid(client->pid());
            if (app) bundle = app->bundleIdentifier;
            return !bundle.isEmpty();
        }));
    }

    static bool appHidden(std::int32_t pid) {
        const std::optional<RunningApplication> app = Platform::current().apps().byPid(pid);
        return app && app->hidden;
    }
};

TEST_F(HiddenWindowsRecordTest, NamesTheWindowsHiddenOrParkedNow) {
    std::unique_ptr<RealPlatform> platform = makePlatform();
    auto scope = std::make_unique<PlatformScope>(*platform);
    ASSERT_TRUE(waitUntil([] { return Platform::current().ax().isTrusted(); }));
    ASSERT_NO_FATAL_FAILURE(learnBundle());
    const std::int32_t pid = client->pid();
    const AXElement element = windowElement(pid, client->window());
    ASSERT_TRUE(element.isValid());
    Accessibility& ax = Platform::current().ax();

    ASSERT_EQ(ax.setAttribute(ax.application(pid), QStringLiteral("AXHidden"), true), 0);
    const HiddenWindow hidden{client->window(), pid, bundle, false};
    EXPECT_TRUE(waitUntil([&] { return HiddenWindows::read(file()) == QList{hidden}; }))
        << recordText();
    ASSERT_EQ(ax.setAttribute(ax.application(pid), QStringLiteral("AXHidden"), false), 0);
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(file()); }));
    ASSERT_TRUE(waitUntil([&] { return x.viewable(client->window()); }));

    // A window parked off every monitor is iconified too.
    ASSERT_EQ(ax.setAttribute(element, QStringLiteral("AXPosition"), Point{-5000, 0}), 0);
    const HiddenWindow parked{client->window(), pid, bundle, true};
    EXPECT_TRUE(waitUntil([&] { return HiddenWindows::read(file()) == QList{parked}; }))
        << recordText();
    ASSERT_TRUE(waitUntil([&] { return !x.viewable(client->window()); }));

    // The platform's end gives it back.
    scope.reset();
    platform.reset();
    EXPECT_TRUE(waitUntil([&] { return x.viewable(client->window()); }));
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(HiddenWindowsRecordTest, ALaterPlatformTakesOnlyTheWindowTheRecordStillNames) {
    struct Case {
        const char* what;
        std::int32_t pid;  // 0: the client's
        QString app;       // empty: the client's
        bool taken;
    };
    const QList<Case> cases = {
        {"the same window", 0, {}, true},
        {"its id now another process's", std::int32_t(::getpid()), {}, false},
        {"its id now another application's", 0, QStringLiteral("org.ordivo.test.Other"), false},
    };
    {
        std::unique_ptr<RealPlatform> platform = makePlatform();
        PlatformScope scope(*platform);
        ASSERT_NO_FATAL_FAILURE(learnBundle());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t window = client->window();
        x.iconify(window);
        ASSERT_TRUE(waitUntil([&] { return !x.viewable(window); }));
        const HiddenWindow record{window, c.pid ? c.pid : client->pid(),
                                  c.app.isEmpty() ? bundle : c.app, false};
        ASSERT_TRUE(HiddenWindows::write(file(), {record}));

        {
            std::unique_ptr<RealPlatform> platform = makePlatform();
            PlatformScope scope(*platform);
            ASSERT_TRUE(waitUntil([] { return Platform::current().ax().isTrusted(); }));
            EXPECT_EQ(appHidden(client->pid()), c.taken);
            const QList<HiddenWindow> kept =
                c.taken ? QList<HiddenWindow>{record} : QList<HiddenWindow>{};
            EXPECT_TRUE(waitUntil([&] { return HiddenWindows::read(file()) == kept; }))
                << recordText();
            // Entering its workspace shows what was taken.
            if (c.taken) {
                Accessibility& ax = Platform::current().ax();
                ax.setAttribute(ax.application(client->pid()), QStringLiteral("AXHidden"), false);
                EXPECT_TRUE(waitUntil([&] { return x.viewable(window); }));
                EXPECT_TRUE(waitUntil([&] { return !QFile::exists(file()); }));
            }
        }
        // Another's window is left as it is, even at the platform's end.
        if (!c.taken) {
            x.sync();
            EXPECT_FALSE(x.viewable(window));
            x.activate(window);
            ASSERT_TRUE(waitUntil([&] { return x.viewable(window); }));
        }
    }
}

}  // namespace
}  // namespace ordivo::x11test
