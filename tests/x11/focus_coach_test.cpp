// The focus coach on a real X desktop: a block planned with a stand-in for
// the Claude Code program, an off-plan window in front long enough for a
// nudge, and the way back to the plan's window.
#include <xcb/xtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "app/app_state.h"
#include "app/panels/floating_panel.h"
#include "focus/focus_controller.h"
#include "focus/focus_panels.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

// Answers a planning request with a plan that names the editor, and a
// question about any window with "off the task".
const char* const kClaude = R"(#!/bin/sh
case "$*" in
  *haiku*) echo '{"type":"result","is_error":false,"result":"{\"relevante\": false, \"dice\": \"Los juegos, después.\"}"}' ;;
  *) echo '{"type":"result","is_error":false,"result":"{\"tarea\": \"Informe\", \"minutos\": 25, \"apps\": [\"Editor\"]}"}' ;;
esac
)";

class FocusCoachX11Test : public X11StateTest {
  protected:
    QTemporaryDir home;
    QByteArray realHome = qgetenv("HOME");

    void SetUp() override {
        // The program is looked for in the home folder: the test's own.
        qputenv("HOME", home.path().toUtf8());
        QDir().mkpath(home.path() + QStringLiteral("/.local/bin"));
        QFile program(home.path() + QStringLiteral("/.local/bin/claude"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(kClaude);
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        X11StateTest::SetUp();
    }
    void TearDown() override {
        X11StateTest::TearDown();
        qputenv("HOME", realHome);
    }

    xcb_window_t active() {
        const QList<std::uint32_t> window = x.cardinals(x.root(), "_NET_ACTIVE_WINDOW");
        return window.isEmpty() ? 0 : window.first();
    }
    // A click as a user makes it: the pointer comes, is seen, presses, lets go.
    // The pointer is moved again while it waits: the panel may still be
    // settling where the manager puts it when the first move arrives.
    void click(QWidget* target) {
        ASSERT_TRUE(waitUntil([&] {
            const QPoint at = target->mapToGlobal(target->rect().center());
            xcb_test_fake_input(x.raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(),
                                std::int16_t(at.x()), std::int16_t(at.y()), 0);
            x.sync();
            return target->underMouse();
        }));
        for (std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
            xcb_test_fake_input(x.raw(), type, 1, XCB_CURRENT_TIME, x.root(), 0, 0, 0);
            x.sync();
        }
    }
};

TEST_F(FocusCoachX11Test, AnOffPlanWindowIsNudgedAndVolverGoesBack) {
    std::unique_ptr<TestClient> editor =
        TestClient::start({QStringLiteral("--class"), QStringLiteral("Editor"),
                           QStringLiteral("--title"), QStringLiteral("Informe.txt")});
    std::unique_ptr<TestClient> games =
        TestClient::start({QStringLiteral("--class"), QStringLiteral("Juegos"),
                           QStringLiteral("--title"), QStringLiteral("Nivel 3")});
    ASSERT_TRUE(editor && games);
    state = std::make_unique<AppState>();
    state->refreshScreens();
    FocusController& coach = state->focus();

    coach.propose(QStringLiteral("escribir el informe"));
    ASSERT_TRUE(waitUntil(
        [&] { return coach.planning().kind == FocusController::Planning::Kind::ready; }, 20000));
    EXPECT_EQ(coach.planning().plan.apps, QStringList{QStringLiteral("Editor")});
    coach.start();

    x.activate(editor->window());
    ASSERT_TRUE(waitUntil([&] { return active() == editor->window(); }));
    // A tick sees the editor in front: the window to go back to.
    const double started = Platform::current().loop().now();
    ASSERT_TRUE(waitUntil([&] { return Platform::current().loop().now() > started + 1.5; }));

    x.activate(games->window());
    ASSERT_TRUE(waitUntil([&] { return active() == games->window(); }));
    ASSERT_TRUE(waitUntil([&] { return coach.nudge().has_value(); }, 30000));
    EXPECT_EQ(coach.nudge()->line, QStringLiteral("Los juegos, después."));
    EXPECT_GE(coach.session()->offSeconds, 9);
    EXPECT_EQ(coach.session()->detours, 1);

    // The nudge is at the top right and leaves the keyboard where it was.
    FloatingPanel* panel = coach.panels().nudge();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return x.clientRect(std::uint32_t(panel->winId())).has_value(); }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect shown = panel->geometry();
    EXPECT_LT(std::abs(shown.right() + 1 - int(FocusPanels::kSide) + int(FocusPanels::kNudgeInset) -
                       (screen.right() + 1)),
              2)
        << "the card 16 pt from the right edge";
    EXPECT_LT(shown.top(), screen.top() + 40);
    EXPECT_EQ(active(), games->window());
    EXPECT_FALSE(panel->isKey());
    // A picture to look at, where ORDIVO_X11_SHOT names a file.
    if (const QByteArray shot = qgetenv("ORDIVO_X11_SHOT"); !shot.isEmpty()) {
        waitUntil([] { return false; }, 800);  // lets the manager frame and paint
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(shot));
    }

    // "Volver a la tarea" gives the editor the focus back.
    auto* back = panel->findChild<QPushButton*>(QStringLiteral("back"));
    ASSERT_NE(back, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(back));
    EXPECT_TRUE(waitUntil([&] { return active() == editor->window(); }));
    EXPECT_FALSE(coach.nudge().has_value());
    EXPECT_EQ(coach.panels().nudge(), nullptr);
}

}  // namespace
}  // namespace ordivo::x11test
