// The terminal companion on a real desktop: opening one starts the real
// terminal (tools table: Ghostty, else Debian's), the engine claims its
// window into the companion slot, and the window runs the slot's tmux
// session, in a tmux server of the test's own (TMUX_TMPDIR).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/log.h"
#include "app/shell.h"
#include "engine/terminal.h"
#include "engine/window_manager.h"
#include "support/log_lines.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

class TerminalOnX11Test : public X11Test {
  protected:
    QTemporaryDir sockets;
    std::unique_ptr<AppState> state;
    std::int32_t terminalPid = 0;

    void SetUp() override {
        ASSERT_TRUE(sockets.isValid());
        // The terminal and its tmux inherit these: the sessions live in a
        // server of this test, never in the user's.
        qunsetenv("TMUX");
        qputenv("TMUX_TMPDIR", sockets.path().toUtf8());
        ASSERT_NO_FATAL_FAILURE(startPlatform());
        QFile::remove(Log::filePath());
    }
    void TearDown() override {
        if (terminalPid > 0) ::kill(terminalPid, SIGTERM);
        if (const std::optional<QString> tmux = Terminal::tmux()) {
            Shell::run(*tmux, {QStringLiteral("kill-server")});
        }
        state.reset();
        X11Test::TearDown();
        qunsetenv("TMUX_TMPDIR");
    }

    QStringList sessions() {
        const Shell::Result r =
            Shell::run(*Terminal::tmux(), {QStringLiteral("list-sessions"), QStringLiteral("-F"),
                                           QStringLiteral("#{session_name}")});
        return r.status == 0 ? r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                             : QStringList{};
    }
};

TEST_F(TerminalOnX11Test, OpeningACompanionPutsARealTerminalWithItsSessionInTheSlot) {
    ASSERT_TRUE(Terminal::tmux()) << "tmux is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(Platform::current().tools().available(QStringLiteral("ghostty")))
        << "no terminal for the companions (scripts/setup.sh installs one)";

    state = std::make_unique<AppState>();
    state->refreshScreens();
    ASSERT_FALSE(state->screens().isEmpty());
    Workspace ws = state->library().active();
    ScreenLayout layout;
    layout.screenKey = state->screens().first().layoutKey();
    const Slot parent = Slot::fresh(Rect(0, 0, 1, 1));
    layout.slots = {parent};
    ws.screens = {layout};
    state->save(ws);
    state->windows().start();

    state->openCompanion(Companion::terminal, parent.id);
    const std::optional<Slot> companion =
        state->library().active().screens.first().companion(parent.id);
    ASSERT_TRUE(companion);
    const QString session = Terminal::sessionName(parent.id);

    std::optional<WindowManager::Win> claimed;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const WindowManager::Entry& e : state->windows().stacks.value(companion->id)) {
                if (e.win) claimed = e.win;
            }
            return claimed.has_value();
        },
        30000))
        << test::logLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(claimed);
    terminalPid = claimed->pid;
    EXPECT_TRUE(Terminal::isOurs(claimed->pid));

    // The companion holds the right fifth of the 1280 × 800 screen; the
    // window sits inside it, below the room its header keeps.
    const Rect slotRect(1021, 4, 255, 792);
    std::optional<Rect> frame;
    EXPECT_TRUE(waitUntil([&] {
        frame = AX::frame(claimed->el);
        return frame && frame->minX() >= slotRect.minX() && frame->maxX() <= slotRect.maxX() &&
               frame->minY() >= 8 + 34 && frame->maxY() <= slotRect.maxY() && frame->width() > 200;
    })) << describe(frame);

    EXPECT_TRUE(waitUntil([&] { return sessions().contains(session); }))
        << sessions().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(test::logCount(QStringLiteral("terminal: abre Ghostty (sesión %1)").arg(session)), 1);

    // A picture to look at, once the terminal has drawn its new size.
    if (const QByteArray shot = qgetenv("ORDIVO_X11_SHOT"); !shot.isEmpty()) {
        waitUntil([] { return false; }, 2000);
        QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QString::fromLocal8Bit(shot)});
    }
}

}  // namespace
}  // namespace ordivo::x11test
