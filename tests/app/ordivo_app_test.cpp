#include "app/entry/ordivo_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>

#include "app/entry/quit_signals.h"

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

// SIGTERM and SIGINT reach the main loop instead of ending the process, each
// once; afterwards the handlers in place before are back.
TEST(QuitSignalsTest, TermAndIntArriveOnTheMainLoop) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        QuitSignals quit;
        ASSERT_TRUE(quit.installed());
        QList<int> received;
        QObject::connect(&quit, &QuitSignals::received,
                         [&](int signal) { received.append(signal); });
        ::raise(SIGTERM);
        ::raise(SIGINT);
        QElapsedTimer timer;
        timer.start();
        while (received.size() < 2 && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace ordivo::test
