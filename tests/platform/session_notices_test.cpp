/*
 * Checks how login manager signals turn into notifications, and how a file is shown through the
 * desktop's file manager. The mapping is first tested by direct calls, then over a private D-Bus
 * daemon where the test owns the service names itself. Bus messages arrive through Qt's event
 * loop, and the notifications they cause wait in a virtual loop, so bus tests have to turn both.
 * Waits are bounded by time, and the connections are closed by name after each bus test.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/file_manager.h"
#include "platform/session_notices.h"
#include "platform/sim/virtual_main_loop.h"

using namespace ordivo;

namespace {

// Both centres with what each one delivered, in order.
struct Centres {
    // Declaration order matters: the loop must exist before the centres that use it, and `lines`
    // before `notices`, whose callback appends to it. The callbacks hold `this`, so an instance
    // must not be copied or moved.
    sim::VirtualMainLoop loop;
    NotificationCenter workspace{loop};
    NotificationCenter distributed{loop};
    QStringList lines;
    SessionNotices notices{workspace, distributed, [this](const QString& l) { lines << l; }};

    QStringList workspaceSeen, distributedSeen;
    Centres() {
        workspace.addObserver({}, [this](const Notification& n) { workspaceSeen << n.name; });
        distributed.addObserver({}, [this](const Notification& n) { distributedSeen << n.name; });
    }
};

// The same line is expected without a bus and on a bus that has no login manager.
const QString kAbsent =
    QStringLiteral("sesión: sin logind; no llegarán avisos de reposo ni de apagado");

TEST(SessionNotices, LoginManagerSignalsBecomeNotifications) {
    struct Case {
        const char* signal;
        bool starting;
        QStringList workspace;
        QStringList distributed;
    };
    // Going to sleep posts nothing; the end of sleep posts both wake notifications. Shutdown is
    // the reverse: its start is announced in both centres, and the `false` signal posts nothing.
    const Case cases[] = {
        {"sleep", true, {}, {}},
        {"sleep",
         false,
         {WorkspaceNotification::didWake, WorkspaceNotification::screensDidWake},
         {}},
        {"shutdown",
         true,
         {WorkspaceNotification::willPowerOff},
         {DistributedNotification::shutdownInitiated}},
        {"shutdown", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + (c.starting ? " starting" : " over"));
        Centres centres;
        if (QLatin1String(c.signal) == QLatin1String("sleep")) {
            centres.notices.prepareForSleep(c.starting);
        } else {
            centres.notices.prepareForShutdown(c.starting);
        }
        // The notifications are queued, so the lists stay empty until the loop runs.
        centres.loop.runPending();
        EXPECT_EQ(centres.workspaceSeen, c.workspace);
        EXPECT_EQ(centres.distributedSeen, c.distributed);
        EXPECT_TRUE(centres.lines.isEmpty());
    }
}

TEST(SessionNotices, WithoutABusOneLineAndNothingElse) {
    Centres centres;
    // Nothing listens at this path, so the connection comes back unconnected, and `listen` must
    // cope with that.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/ordivo-bus"), QStringLiteral("ordivo-no-bus"));
    EXPECT_FALSE(centres.notices.listen(none));
    centres.loop.runPending();
    EXPECT_EQ(centres.lines, QStringList{kAbsent});
    EXPECT_TRUE(centres.workspaceSeen.isEmpty());
    // Qt keeps a named connection, even a failed one, until it is removed by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("ordivo-no-bus"));
}

// A bus of the test's own, where the test plays the login manager.
class PrivateBus : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QProcess daemon;
    QString address;

    void SetUp() override {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        ASSERT_FALSE(program.isEmpty()) << "dbus-daemon is missing (scripts/setup.sh installs it)";
        // `--nofork` keeps the daemon as the direct child, so that terminating the process in
        // TearDown stops it. With `tmpdir` the daemon picks its own socket name, so the real
        // address has to be read from its output.
        daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:tmpdir=") + dir.path()});
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    void TearDown() override {
        // Connection names outlive a test. If they stayed registered, the next test would get the
        // old connection back, tied to a daemon that has stopped. A new name passed to `connect`
        // must be added here.
        for (const QString& name : {QStringLiteral("ordivo-us"), QStringLiteral("ordivo-logind")})
            QDBusConnection::disconnectFromBus(name);
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(address, name);
    }
    // Turns the Qt loop (the bus's deliveries) and the centres' loop until
    // `done`, for at most ten seconds.
    static bool pumpUntil(Centres& centres, const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) {
            // The bus is read first and the queued notifications run second, so a signal that
            // arrives in this pass can be seen by the next test of `done`.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            centres.loop.runPending();
        }
        return done();
    }
};

TEST_F(PrivateBus, SignalsOfTheLoginManagerArrive) {
    QDBusConnection logind = connect(QStringLiteral("ordivo-logind"));
    ASSERT_TRUE(logind.isConnected());
    // The name has to be owned before `listen` is called, because `listen` returns false when
    // nobody holds it.
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    Centres centres;
    ASSERT_TRUE(centres.notices.listen(connect(QStringLiteral("ordivo-us"))));
    EXPECT_TRUE(centres.lines.isEmpty());

    for (const char* name : {"PrepareForSleep", "PrepareForShutdown"}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QLatin1String(name));
        signal << false;
        logind.send(signal);
        // setArguments replaces the earlier `false`; appending with `<<` would send two arguments.
        signal.setArguments({true});
        logind.send(signal);
    }
    // The shutdown start is sent last and the bus keeps one sender's order, so once it has arrived
    // the three earlier signals have too. Of the four, the start of sleep and the cancelled
    // shutdown leave no trace in the lists.
    EXPECT_TRUE(pumpUntil(centres, [&] { return !centres.distributedSeen.isEmpty(); }));
    EXPECT_EQ(centres.workspaceSeen,
              (QStringList{WorkspaceNotification::didWake, WorkspaceNotification::screensDidWake,
                           WorkspaceNotification::willPowerOff}));
    EXPECT_EQ(centres.distributedSeen, QStringList{DistributedNotification::shutdownInitiated});
}

TEST_F(PrivateBus, ABusWithoutTheLoginManagerIsOneLine) {
    Centres centres;
    EXPECT_FALSE(centres.notices.listen(connect(QStringLiteral("ordivo-us"))));
    // The line is there as soon as `listen` returns; no loop has to turn.
    EXPECT_EQ(centres.lines, QStringList{kAbsent});
}

// The test plays the file manager: it notes what it is asked to show and
// answers, or fails every call.
class FakeFileManager final : public QDBusVirtualObject {
  public:
    bool fail = false;
    QList<QVariantList> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false tells Qt that the message was not handled, so other methods get Qt's
        // error reply and are not recorded in `calls`.
        if (message.member() != QLatin1String("ShowItems")) return false;
        calls.append(message.arguments());
        connection.send(fail ? message.createErrorReply(QDBusError::Failed, QStringLiteral("no"))
                             : message.createReply());
        return true;
    }
};

TEST_F(PrivateBus, TheFileManagerShowsTheFileElseTheFolderOpens) {
    // The connection reuses the login manager's name because TearDown already closes it.
    QDBusConnection files = connect(QStringLiteral("ordivo-logind"));
    const QDBusConnection us = connect(QStringLiteral("ordivo-us"));
    FakeFileManager manager;
    ASSERT_TRUE(
        files.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    // Waits like `pumpUntil`, but turns just the Qt loop, as no notification centre takes part
    // here.
    auto settle = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    const QString path = QStringLiteral("/tmp/mis capturas/Captura.png");
    int fallbacks = 0;

    // Nobody offers the interface: the folder opens at once.
    FileManager::showItem(us, path, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);

    // The object was registered before the name is claimed, so a call made once the name shows up
    // finds something to answer it.
    ASSERT_TRUE(files.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    FileManager::showItem(us, path, [&] { ++fallbacks; });
    ASSERT_TRUE(settle([&] { return !manager.calls.isEmpty(); }));
    ASSERT_EQ(manager.calls[0].size(), 2);
    // The path travels as a list of file URIs, with the space encoded as `%20`; the second
    // argument is an empty string.
    EXPECT_EQ(manager.calls[0][0].toStringList(),
              QStringList{QStringLiteral("file:///tmp/mis%20capturas/Captura.png")});
    EXPECT_EQ(manager.calls[0][1].toString(), QString());
    // The bus keeps order: once a later call is answered, so is ShowItems,
    // and a fallback would be queued by now.
    us.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(fallbacks, 1);

    // A file manager that fails the call: the folder opens after all.
    manager.fail = true;
    FileManager::showItem(us, path, [&] { ++fallbacks; });
    // Here the fallback waits for the error reply, unlike the case without an owner, where it ran
    // before `showItem` returned.
    EXPECT_TRUE(settle([&] { return fallbacks == 2; }));
    // `manager` is a local object while the connection lives until TearDown, so the path is
    // released while the object still exists.
    files.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

}  // namespace
