// One scripted session on a real window manager: each step changes one thing
// from outside (as the user, a pager or the application would) and must
// bring exactly its notifications, no more. The extra ones a window manager
// causes (animation frames, iconic state on a desktop switch, focus passing
// through "none") are the faults this catches.
#include <QStringList>
#include <algorithm>

#include "app/ax.h"
#include "platform/notifications.h"
#include "platform/x11/x11_backend.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

const QStringList kWindowNotifications = {
    QStringLiteral("AXMoved"),
    QStringLiteral("AXResized"),
    QStringLiteral("AXTitleChanged"),
    QStringLiteral("AXWindowMiniaturized"),
    QStringLiteral("AXWindowDeminiaturized"),
    QStringLiteral("AXUIElementDestroyed"),
};

class NotificationScriptTest : public X11Test {
  protected:
    // Every notification about the watched application and every desktop
    // change, in arrival order.
    QStringList seen;
    // Title changes of the second client, which close each step.
    int marks = 0;
    std::shared_ptr<AXObserver> watched;
    std::shared_ptr<AXObserver> marker;
    std::unique_ptr<TestClient> other;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startPlatform());
        other = TestClient::start({QStringLiteral("--class"), QStringLiteral("OrdivoOther"),
                                   QStringLiteral("--pos"), QStringLiteral("600,400")});
        ASSERT_TRUE(other);
        const AXElement otherWindow = windowElement(other->pid(), other->window());
        ASSERT_TRUE(otherWindow.isValid());
        marker = observe(other->pid(), [this](const AXElement&, const QString&) { ++marks; });
        ASSERT_TRUE(marker);
        ASSERT_EQ(marker->addNotification(otherWindow, QStringLiteral("AXTitleChanged")), 0);
        Platform::current()
            .notifications(NotificationCenterKind::Workspace)
            .addObserver(WorkspaceNotification::activeSpaceDidChange,
                         [this](const Notification& n) { seen.append(n.name); });
    }

    // A client of a class of its own titled "uno", and its window.
    struct Started {
        std::unique_ptr<TestClient> app;
        AXElement window;
    };
    static Started startUno(const char* klass) {
        Started started;
        started.app = TestClient::start({QStringLiteral("--class"), QString::fromLatin1(klass),
                                         QStringLiteral("--title"), QStringLiteral("uno"),
                                         QStringLiteral("--pos"), QStringLiteral("40,40")});
        if (started.app) started.window = windowElement(started.app->pid(), started.app->window());
        return started;
    }

    std::shared_ptr<AXObserver> observe(std::int32_t pid, AXObserver::Callback callback) {
        AXResult<std::shared_ptr<AXObserver>> made = ax().createObserver(pid, std::move(callback));
        if (!made.succeeded()) return nullptr;
        (*made.value)->attachToMainLoop();
        return *made.value;
    }

    // Waits for `expected` (in any order: the desktop feed and the windows'
    // feed are separate), then for a title change of the other client sent
    // after them, so that anything the step caused late is counted too.
    void step(const char* what, QStringList expected) {
        SCOPED_TRACE(what);
        // Each notice must come with its own event, not with a later one:
        // the closing mark below would otherwise bring a late notice along.
        ASSERT_TRUE(waitUntil([&] { return seen.size() >= expected.size(); }))
            << "only " << seen.join(QStringLiteral(", ")).toStdString() << " came";
        const int mark = marks;
        other->command(QStringLiteral("title mark %1").arg(mark));
        ASSERT_TRUE(waitUntil([&] { return marks > mark; })) << "the closing mark never came";
        QStringList got = seen;
        seen.clear();
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got.join(QStringLiteral(", ")).toStdString(),
                  expected.join(QStringLiteral(", ")).toStdString());
    }
};

TEST_F(NotificationScriptTest, EachChangeBringsExactlyItsNotifications) {
    const std::unique_ptr<TestClient> app =
        TestClient::startProgram(QStringLiteral(ORDIVO_X11_CLIENT),
                                 {QStringLiteral("--class"), QStringLiteral("OrdivoWatched"),
                                  QStringLiteral("--pos"), QStringLiteral("40,40")});
    ASSERT_TRUE(app);
    // Watched from before its window exists, as the engine watches a
    // launched application.
    AXElement created;
    watched = observe(app->pid(), [&](const AXElement& element, const QString& name) {
        if (name == QStringLiteral("AXWindowCreated")) created = element;
        seen.append(name);
    });
    ASSERT_TRUE(watched);
    const AXElement application = ax().application(app->pid());
    ASSERT_EQ(watched->addNotification(application, QStringLiteral("AXWindowCreated")), 0);
    ASSERT_EQ(watched->addNotification(application, QStringLiteral("AXFocusedWindowChanged")), 0);

    step("created", {QStringLiteral("AXWindowCreated"), QStringLiteral("AXFocusedWindowChanged")});
    ASSERT_EQ(created.kind(), AXElement::Kind::Window);
    const std::optional<std::uint32_t> number = ax().windowNumber(created);
    ASSERT_TRUE(number);
    const xcb_window_t window = *number;
    for (const QString& name : kWindowNotifications)
        ASSERT_EQ(watched->addNotification(created, name), 0) << name.toStdString();

    x.configure(window, Point{300, 200}, std::nullopt);
    step("moved by another program", {QStringLiteral("AXMoved")});
    x.configure(window, std::nullopt, Size{420, 260});
    step("resized by another program", {QStringLiteral("AXResized")});
    app->command(QStringLiteral("title renamed"));
    step("renamed", {QStringLiteral("AXTitleChanged")});
    x.iconify(window);
    step("minimised", {QStringLiteral("AXWindowMiniaturized")});
    x.activate(window);
    step("restored",
         {QStringLiteral("AXWindowDeminiaturized"), QStringLiteral("AXFocusedWindowChanged")});
    x.activate(other->window());
    step("focus to the other client", {});
    x.moveToDesktop(window, 1);
    step("moved to the second desktop", {});
    x.switchDesktop(1);
    // The window manager usually focuses the only window of the desktop it
    // shows, but may not (it has been seen to leave the focus alone on a
    // loaded machine): the focus notice is expected exactly when it did.
    const bool focused = waitUntil(
        [&] { return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0) == window; }, 3000);
    QStringList onSecond = {QStringLiteral("activeSpaceDidChange")};
    if (focused) onSecond.append(QStringLiteral("AXFocusedWindowChanged"));
    step("shown the second desktop", onSecond);
    x.switchDesktop(0);
    step("back on the first desktop", {QStringLiteral("activeSpaceDidChange")});
    x.moveToDesktop(window, 0);
    step("moved back to the first desktop", {});
    x.activate(window);
    step("focused", {QStringLiteral("AXFocusedWindowChanged")});
    app->command(QStringLiteral("quit"));
    step("destroyed", {QStringLiteral("AXUIElementDestroyed")});
}

// A window's properties are read once and kept until its client changes
// one: the reads made when the change's notification comes see the change.
TEST_F(NotificationScriptTest, ReadsOnANotificationSeeTheChangeItAnnounces) {
    const Started started = startUno("OrdivoRead");
    ASSERT_TRUE(started.app && started.window.isValid());
    TestClient& app = *started.app;
    const AXElement& window = started.window;
    const auto read = [&] {
        const QString title =
            AX::attribute<QString>(window, QStringLiteral("AXTitle")).value_or(QStringLiteral("?"));
        const bool minimized =
            AX::attribute<bool>(window, QStringLiteral("AXMinimized")).value_or(false);
        return title + (minimized ? QStringLiteral(", minimizada") : QString());
    };
    EXPECT_EQ(read(), QStringLiteral("uno"));
    EXPECT_EQ(read(), QStringLiteral("uno"));
    QStringList onNotice;
    const std::shared_ptr<AXObserver> reader =
        observe(app.pid(), [&](const AXElement&, const QString& name) {
            onNotice.append(name + QStringLiteral(": ") + read());
        });
    ASSERT_TRUE(reader);
    for (const char* name : {"AXTitleChanged", "AXWindowMiniaturized"}) {
        ASSERT_EQ(reader->addNotification(window, QLatin1String(name)), 0) << name;
    }

    app.command(QStringLiteral("title dos"));
    ASSERT_TRUE(waitUntil([&] { return onNotice.size() >= 1; }));
    x.iconify(app.window());
    ASSERT_TRUE(waitUntil([&] { return onNotice.size() >= 2; }));
    EXPECT_EQ(onNotice.join(QStringLiteral(" | ")).toStdString(),
              "AXTitleChanged: dos | AXWindowMiniaturized: dos, minimizada");
    EXPECT_EQ(read(), QStringLiteral("dos, minimizada"));
}

// What the kept read holds goes when one of those properties changes (see
// above); the properties it does not hold, which clients change all the
// time (the time of the user's last input, the icon), leave it kept.
TEST_F(NotificationScriptTest, PropertiesTheReadDoesNotHoldLeaveItKept) {
    const Started started = startUno("OrdivoKept");
    ASSERT_TRUE(started.app && started.window.isValid());
    TestClient& app = *started.app;
    const AXElement& window = started.window;
    const auto title = [&] {
        return AX::attribute<QString>(window, QStringLiteral("AXTitle"))
            .value_or(QStringLiteral("?"))
            .toStdString();
    };
    EXPECT_EQ(title(), "uno");
    const std::uint32_t userTime = 1234;
    xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, app.window(), x.atom("_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &userTime);
    x.sync();
    // The other client's mark comes after the change: it has been heard.
    step("the user time changed", {});
    const std::uint64_t reads = x11::readCount();
    EXPECT_EQ(title(), "uno");
    EXPECT_EQ(x11::readCount(), reads) << "the user time threw the kept read away";
}

// The desktop shown is the one the events last told: once its change is
// announced, an application's windows are those of the new desktop.
TEST_F(NotificationScriptTest, AnApplicationsWindowsFollowTheDesktopShown) {
    const Started started = startUno("OrdivoAway");
    ASSERT_TRUE(started.app && started.window.isValid());
    TestClient& app = *started.app;
    const auto listed = [&] { return AX::windows(app.pid()).size(); };
    QList<qsizetype> onChange;
    Platform::current()
        .notifications(NotificationCenterKind::Workspace)
        .addObserver(WorkspaceNotification::activeSpaceDidChange,
                     [&](const Notification&) { onChange.append(listed()); });
    x.moveToDesktop(app.window(), 1);
    step("moved to the second desktop", {});
    // Some managers tell the window's desktop a while after the move.
    ASSERT_TRUE(waitUntil([&] { return listed() == 0; }));
    x.switchDesktop(1);
    step("shown the second desktop", {QStringLiteral("activeSpaceDidChange")});
    x.switchDesktop(0);
    step("back on the first desktop", {QStringLiteral("activeSpaceDidChange")});
    EXPECT_EQ(onChange, (QList<qsizetype>{1, 0}));
}

}  // namespace
}  // namespace ordivo::x11test
