#include "app/entry/ordivo_app.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "app/entry/quit_signals.h"
#include "app/entry/status_item.h"

#include "app_state_fixture.h"

namespace ordivo::test {
namespace {

TEST(OrdivoAppPreview, OnlyTheExactArgument) {
    const QList<std::pair<QStringList, bool>> cases = {
        {{QStringLiteral("ordivo")}, false},
        {{QStringLiteral("ordivo"), QStringLiteral("-v"), QStringLiteral("--preview")}, true},
        {{QStringLiteral("ordivo"), QStringLiteral("--previews")}, false},
        {{QStringLiteral("ordivo"), QStringLiteral("x--preview")}, false},
    };
    for (const auto& [arguments, wanted] : cases) {
        EXPECT_EQ(OrdivoApp::wantsPreview(arguments), wanted) << arguments.join(u' ').toStdString();
    }
}

TEST_F(AppStateTest, PreviewWindowAndLabel) {
    desk.setTrusted(false);
    launchState();
    OrdivoApp plain(*state, {QStringLiteral("ordivo")});
    EXPECT_EQ(plain.previewWindow(), nullptr);
    EXPECT_EQ(plain.currentSymbol(), QStringLiteral("square.grid.3x2"));
    EXPECT_TRUE(OrdivoApp::labelText().isEmpty());

    OrdivoApp preview(*state, {QStringLiteral("ordivo"), QStringLiteral("--preview")});
    ASSERT_NE(preview.previewWindow(), nullptr);
    EXPECT_EQ(preview.previewWindow()->windowTitle(), QStringLiteral("Vista previa"));
    EXPECT_TRUE(preview.previewWindow()->isVisible());

    // The permission timer sees the grant within a second.
    desk.setTrusted(true);
    advance(1);
    EXPECT_EQ(plain.currentSymbol(), QStringLiteral("square.grid.3x2.fill"));
}

// A tray icon has no label beside it: a running block's time left is drawn
// on the icon itself, in minutes rounded up as the clock counts, and in
// seconds through the last minute.
TEST(OrdivoAppTrayTest, TheIconCountsTheBlockDown) {
    const struct {
        std::optional<double> remaining;
        const char* figure;
    } cases[] = {{std::nullopt, ""}, {1500, "25"}, {1499.2, "25"}, {1441, "25"},
                 {1440, "24"},       {60.5, "2"},  {60, "1"},      {59.2, "1"},
                 {45, "45s"},        {0.2, "1s"},  {0, "0s"},      {-3, "0s"}};
    for (const auto& c : cases) {
        EXPECT_EQ(OrdivoApp::trayFigure(c.remaining), QString::fromUtf8(c.figure))
            << (c.remaining ? *c.remaining : -1);
    }
    const QString symbol = QStringLiteral("square.grid.3x2.fill");
    const QImage idle = OrdivoApp::trayIcon(symbol, QString()).pixmap(22).toImage();
    const QImage counting = OrdivoApp::trayIcon(symbol, QStringLiteral("25")).pixmap(22).toImage();
    EXPECT_NE(idle, counting);
    EXPECT_NE(counting, OrdivoApp::trayIcon(symbol, QStringLiteral("24")).pixmap(22).toImage());
}

QList<QWidget*> visibleWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow()) shown.append(w);
    }
    return shown;
}

// Without a system tray (the offscreen platform has none, as Xvfb and many
// desktops do not) the item is a panel at the top right of the main screen,
// which opens the menu panel and offers settings and quitting.
TEST_F(AppStateTest, WithoutATrayThePanelIsTheWayIn) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    desk.setTrusted(false);
    // A user who finished the first-run guide: only the item shows.
    platform.defaults().set(QStringLiteral("onboardingDone"), true);
    launchState();
    OrdivoApp entry(*state, {QStringLiteral("ordivo")});
    const QList<QWidget*> shown = visibleWindows();
    ASSERT_EQ(shown.size(), 1) << "one window shows at launch: the status item";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(shown.front()->geometry().topRight(), area.topRight() + QPoint(-6, 6));
    EXPECT_TRUE(shown.front()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(logCount(QStringLiteral("elemento de estado: no hay bandeja del sistema")), 1);

    StatusPanel* panel = entry.statusPanel();
    ASSERT_EQ(panel, shown.front());
    EXPECT_EQ(panel->label().symbol, QStringLiteral("square.grid.3x2"));
    desk.setTrusted(true);
    advance(1);
    EXPECT_EQ(panel->label().symbol, QStringLiteral("square.grid.3x2.fill"));

    QWidget* face = panel->contentView()->rootView();
    QTest::mouseClick(face, Qt::LeftButton);
    ASSERT_TRUE(entry.menuPanel()->isVisible());
    EXPECT_TRUE(area.contains(entry.menuPanel()->geometry()));
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_FALSE(entry.menuPanel()->isVisible());
    // Escape puts it away too; another key, or Escape with a modifier, does not.
    QTest::mouseClick(face, Qt::LeftButton);
    ASSERT_TRUE(entry.menuPanel()->isVisible());
    desk.injectKey(0, true, 0);
    desk.injectKey(53, true, ModifierFlag::option);
    advance(0);
    EXPECT_TRUE(entry.menuPanel()->isVisible());
    desk.injectKey(53, true, 0);
    advance(0);
    EXPECT_FALSE(entry.menuPanel()->isVisible());

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4),
                                 face->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(face, &rightClick);
    QMenu* menu = entry.itemMenu();
    EXPECT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts.append(action->text());
    }
    ASSERT_EQ(texts, (QStringList{QStringLiteral("Ajustes…"), QStringLiteral("Salir")}));
    // The application's dark glass, not the desktop's light menu.
    const QImage picture = menu->grab().toImage();
    EXPECT_LT(qGray(picture.pixel(4, picture.height() / 2)), 80);
    menu->hide();
    menu->actions().front()->trigger();
    EXPECT_TRUE(entry.settingsWindow()->isVisible());

    // "Salir" ends the application's loop the ordinary way.
    bool quitting = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitting = true; });
    QTimer::singleShot(0, menu, [menu] { menu->actions().back()->trigger(); });
    // Only a guard against hanging for ever when the quit never comes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(quitting);
}

// SIGTERM and SIGINT reach the main loop instead of ending the process, each
// once; afterwards the handlers in place before are back.
// While the window manager refuses to be arranged, the item's menu says so
// on top, in a line that cannot be chosen; the line goes with the notice.
TEST_F(AppStateTest, AWindowManagerNoticeLeadsTheItemMenu) {
    launchState();
    OrdivoApp entry(*state, {QStringLiteral("ordivo")});
    auto texts = [&] {
        QStringList out;
        for (QAction* action : entry.itemMenu()->actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    };
    const QStringList plain = texts();
    const QString notice = QStringLiteral("i3 coloca las ventanas por su cuenta");
    state->setWindowManagerNotice(notice);
    EXPECT_EQ(texts(), QStringList({notice, QStringLiteral("-")}) + plain);
    EXPECT_FALSE(entry.itemMenu()->actions().front()->isEnabled());
    state->setWindowManagerNotice(QString());
    EXPECT_EQ(texts(), plain);
}

// A logout's SIGTERM, ^C and a closed terminal's SIGHUP all quit the
// ordinary way.
TEST(QuitSignalsTest, TermIntAndHupArriveOnTheMainLoop) {
    const QList<int> quitting = {SIGTERM, SIGINT, SIGHUP};
    QList<struct sigaction> before(quitting.size());
    for (qsizetype i = 0; i < quitting.size(); ++i) ::sigaction(quitting[i], nullptr, &before[i]);
    {
        QuitSignals quit;
        ASSERT_TRUE(quit.installed());
        // Raised without a handler, the signal would end this test program.
        for (int signal : quitting) {
            struct sigaction now {};
            ::sigaction(signal, nullptr, &now);
            ASSERT_NE(now.sa_handler, SIG_DFL) << "no handler for signal " << signal;
        }
        QList<int> received;
        QObject::connect(&quit, &QuitSignals::received,
                         [&](int signal) { received.append(signal); });
        for (int signal : quitting) ::raise(signal);
        QElapsedTimer timer;
        timer.start();
        while (received.size() < quitting.size() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(received, quitting);
    }
    for (qsizetype i = 0; i < quitting.size(); ++i) {
        struct sigaction after {};
        ::sigaction(quitting[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler);
    }
}

}  // namespace
}  // namespace ordivo::test
