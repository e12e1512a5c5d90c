// The terminal companion's files, the terminal's command line and tmux's
// pane count: against fake programs from the tools table, and against the
// real tmux in a server of the test's own.
#include "engine/terminal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "app/shell.h"
#include "platform/sim/sim_platform.h"
#include "platform/tools.h"
#include "support/log_lines.h"

// Readable failures for the command lines compared below.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace ordivo;

namespace {

// The expected log lines below spell this name out, so a change here has to be made there too.
const QString kSession = QStringLiteral("ordivo-3f2a9c1b");

// A file that cannot be opened reads as empty, so a missing one shows up as a failed comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files exactly as the terminal and tmux must read them: no line feed
// after the last line.
QByteArray golden(const char* name) {
    return readAll(QStringLiteral(ORDIVO_FIXTURES "/terminal/") + QLatin1String(name));
}

// A home whose folder name a shell would read as quotes, a variable and a
// command, so that any path the launcher hands a shell as text shows.
struct TerminalTest : ::testing::Test {
    QTemporaryDir root;
    QString home = root.path() + QStringLiteral("/casa \"de\" $(echo x) `y` \\z");
    // The comma operator creates the folder first and then passes its path on, so the home exists
    // before the platform is built. Members are initialised in the order they are declared, so
    // root, home, platform and appFolder must stay in this order.
    sim::SimPlatform platform{(QDir().mkpath(home), home)};
    QString appFolder = platform.paths().appFolder();

    // The verdicts on processes are shared beyond one fixture, so they are emptied before and
    // after each test; otherwise a pid used again would bring an old answer with it.
    void SetUp() override { Terminal::ours().clear(); }
    void TearDown() override { Terminal::ours().clear(); }

    QString fake(const QString& name, const QByteArray& body) {
        const QString path = QDir(home).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        // The file is closed before anyone runs it, because Linux refuses to execute a file that
        // is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A program that writes its arguments, one per line, to `record`.
    QString recorder(const QString& name, const QString& record) {
        // Inside single quotes a shell takes every character literally except the quote itself, so
        // each one in the path is closed, escaped and opened again.
        const QByteArray file = record.toUtf8().replace('\'', "'\\''");
        // The arguments go to a .part file that is then renamed. recorded() waits just for the
        // file to exist, so the record must appear complete or not at all.
        return fake(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + file +
                              ".part' && mv '" + file + ".part' '" + file + "'");
    }
    // Waits (bounded, for a broken run only) for a detached program's record.
    static QStringList recorded(const QString& record) {
        // At most 2000 waits of 10 ms, about 20 seconds. If the record still does not exist, the
        // list comes back empty and the caller's comparison fails.
        for (int i = 0; i < 2000 && !QFileInfo::exists(record); ++i) QThread::msleep(10);
        QStringList lines = QString::fromUtf8(readAll(record)).split(QLatin1Char('\n'));
        // The line feed after the last argument leaves one empty string at the end of the split.
        // Just that one is dropped, so an empty last argument would still be seen.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};

}  // namespace

TEST_F(TerminalTest, OpeningWritesTheConfigurationAndAnExecutableLauncher) {
    const QString tmux = fake(QStringLiteral("tmux"), "exit 0");
    platform.tools().set(QStringLiteral("tmux"), tmux);
    QDir().mkpath(appFolder);
    const QString script = QDir(appFolder).filePath(QStringLiteral("terminal.sh"));
    {
        QFile old(script);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older launcher\n");
    }
    // The first round replaces the older launcher. The second finds the right text already there
    // but the mode set back to 0644, so the execute permission has to be restored even when the
    // content needs no change.
    for (int round = 0; round < 2; ++round) {
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);  // 0644
        Terminal::open(kSession);
        EXPECT_EQ(readAll(QDir(appFolder).filePath(QStringLiteral("tmux-ordivo.conf"))),
                  golden("tmux-ordivo.conf"));
        EXPECT_EQ(readAll(script), golden("terminal.sh"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(script).constData(), &info), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits, so an
        // extra special bit would fail the test as well.
        EXPECT_EQ(info.st_mode & 07777, 0755u);
    }
}

// The launcher is run by the terminal exactly as below; tmux must get the
// session, the home folder and the configuration verbatim, whatever their
// names hold.
TEST_F(TerminalTest, TheLauncherHandsTmuxItsArgumentsVerbatim) {
    const QString record = QDir(home).filePath(QStringLiteral("tmux-args"));
    // The space and the dollar sign in this program name would break a launcher that left its
    // arguments unquoted.
    const QString tmux = recorder(QStringLiteral("tmux $x"), record);
    platform.tools().set(QStringLiteral("tmux"), tmux);
    const QString terminal =
        recorder(QStringLiteral("ghostty"), QDir(home).filePath(QStringLiteral("term-args")));
    platform.tools().set(QStringLiteral("ghostty"), terminal);
    Terminal::open(kSession);
    const QStringList args = recorded(QDir(home).filePath(QStringLiteral("term-args")));
    const qsizetype e = args.indexOf(QStringLiteral("-e"));
    ASSERT_GE(e, 0);
    // The fake terminal merely records its arguments, so the test does the terminal's part: it
    // runs the program named after -e with the arguments that follow it.
    const Shell::Result run = Shell::run(args[e + 1], args.mid(e + 2));
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    // The semicolon must arrive as an argument of its own: tmux reads it as the end of new-session
    // and the start of source-file. With -A, new-session attaches to a session of that name if
    // there is one.
    EXPECT_EQ(recorded(record),
              (QStringList{QStringLiteral("new-session"), QStringLiteral("-A"),
                           QStringLiteral("-s"), kSession, QStringLiteral("-c"), QDir::homePath(),
                           QStringLiteral(";"), QStringLiteral("source-file"),
                           QDir(appFolder).filePath(QStringLiteral("tmux-ordivo.conf"))}));
}

TEST_F(TerminalTest, TheTerminalsCommandLineWithAndWithoutTmux) {
    const QStringList ghosttyLook = {QStringLiteral("--theme=TokyoNight Storm"),
                                     QStringLiteral("--background-opacity=0.62"),
                                     QStringLiteral("--background-blur=macos-glass-regular"),
                                     QStringLiteral("--macos-titlebar-style=hidden"),
                                     QStringLiteral("--confirm-close-surface=false"),
                                     QStringLiteral("--font-size=13"),
                                     QStringLiteral("--window-padding-x=12"),
                                     QStringLiteral("--window-padding-y=10"),
                                     QStringLiteral("--cursor-style=bar"),
                                     QStringLiteral("--working-directory=home"),
                                     QStringLiteral("--gtk-single-instance=false"),
                                     QStringLiteral("--window-decoration=false")};
    const QString script = QDir(appFolder).filePath(QStringLiteral("terminal.sh"));
    const QString tmux = fake(QStringLiteral("tmux"), "exit 0");
    // The second program is registered under the ghostty tool too, with just its file name
    // differing. That is why its log lines still say Ghostty.
    const struct {
        const char* program;
        bool withTmux;
        const char* logLine;
    } cases[] = {
        {"ghostty", true, "terminal: abre Ghostty (sesión ordivo-3f2a9c1b)"},
        {"ghostty", false, "terminal: abre Ghostty (sesión sin tmux)"},
        {"alacritty", true, "terminal: abre Ghostty (sesión ordivo-3f2a9c1b)"},
        {"alacritty", false, "terminal: abre Ghostty (sesión sin tmux)"},
    };
    // The number names each case's record file, args-7000 and up, and is also the pid of the
    // simulated process. A fresh one per case keeps an earlier record or verdict from answering
    // for a later case.
    std::int32_t pid = 7000;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.withTmux ? " with tmux" : " without tmux"));
        // The log starts empty in each case, so the comparison below also fails on an extra line.
        QFile::remove(Log::filePath());
        const QString record = QDir(home).filePath(QStringLiteral("args-%1").arg(pid));
        platform.tools().set(QStringLiteral("ghostty"),
                             recorder(QString::fromLatin1(c.program), record));
        if (c.withTmux) {
            platform.tools().set(QStringLiteral("tmux"), tmux);
        } else {
            platform.tools().unset(QStringLiteral("tmux"));
        }
        Terminal::open(kSession);
        const QStringList args = recorded(record);
        // With tmux the command ends in -e, the launcher script and the three values the script
        // needs: session, tmux program and configuration. Without tmux nothing follows the look
        // options.
        const QStringList tail =
            c.withTmux ? QStringList{QStringLiteral("-e"), script, kSession, tmux,
                                     QDir(appFolder).filePath(QStringLiteral("tmux-ordivo.conf"))}
                       : QStringList{};
        // Ghostty's options are compared whole and in order. For another program name the test
        // checks the end of the command line and, without tmux, that the session name is absent.
        if (QLatin1String(c.program) == QLatin1String("ghostty")) {
            EXPECT_EQ(args, ghosttyLook + tail);
        } else {
            ASSERT_GE(args.size(), tail.size());
            EXPECT_EQ(args.mid(args.size() - tail.size()), tail);
            EXPECT_FALSE(args.contains(kSession) && !c.withTmux);
        }
        EXPECT_EQ(test::logLines(), QStringList{QString::fromUtf8(c.logLine)});
        // Whatever the program, the process it becomes counts as ours.
        sim::AppSetup setup;
        setup.pid = pid++;
        // The process gets the very arguments that open() handed out, so this fails if the launch
        // options and the test for our own terminals drift apart.
        setup.commandLine =
            QString::fromLatin1(c.program) + QLatin1Char(' ') + args.join(QLatin1Char(' '));
        platform.desktop().launch(setup);
        EXPECT_TRUE(Terminal::isOurs(setup.pid));
    }
}

TEST_F(TerminalTest, PaneCountReadsTmuxsAnswer) {
    const QString record = QDir(home).filePath(QStringLiteral("tmux-args"));
    // Spaces, a line feed and a plus sign around the number are accepted. Text, no output or a
    // failing exit status count as one pane, even when the failing program printed 5.
    const struct {
        const char* body;
        int count;
    } cases[] = {
        {"printf ' 2\\n'", 2},     {"printf '3'", 3}, {"printf '+4\\n'", 4},
        {"printf 'dos'", 1},       {"printf ''", 1},  {"echo 'no session'; exit 1", 1},
        {"printf '5'; exit 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        QFile::remove(record);
        const QByteArray file = record.toUtf8();
        // The fake notes its arguments before it runs the case's body, so a body that exits with
        // an error still leaves a record to compare.
        platform.tools().set(
            QStringLiteral("tmux"),
            fake(QStringLiteral("tmux"), "printf '%s\\n' \"$@\" > '" + file + "'; " + c.body));
        EXPECT_EQ(Terminal::paneCount(kSession), c.count);
        EXPECT_EQ(recorded(record),
                  (QStringList{QStringLiteral("display-message"), QStringLiteral("-p"),
                               QStringLiteral("-t"), kSession, QStringLiteral("#{window_panes}")}));
    }
    platform.tools().unset(QStringLiteral("tmux"));
    EXPECT_EQ(Terminal::paneCount(kSession), 1);
}

// The real tmux, in a server of the test's own (TMUX_TMPDIR), never the
// user's.
TEST(TerminalRealTmux, CountsThePanesOfALiveSession) {
    const std::optional<QString> tmux = Tools::forThisSystem().resolve(QStringLiteral("tmux"));
    ASSERT_TRUE(tmux) << "tmux is not installed (scripts/setup.sh installs it)";
    QTemporaryDir sockets;
    const QByteArray savedTmux = qgetenv("TMUX");
    const QByteArray savedDir = qgetenv("TMUX_TMPDIR");
    // Inside a tmux session this variable names the server to talk to and would win over the
    // folder set on the next line, so it has to go.
    qunsetenv("TMUX");
    qputenv("TMUX_TMPDIR", sockets.path().toUtf8());
    sim::SimPlatform platform;
    platform.tools().set(QStringLiteral("tmux"), *tmux);

    const auto tmuxRun = [&](const QStringList& args) { return Shell::run(*tmux, args).status; };
    // The session is detached because the test has no terminal to attach. Its size of 200 by 60 is
    // given outright, which leaves room for both splits.
    ASSERT_EQ(tmuxRun({QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-s"),
                       kSession, QStringLiteral("-x"), QStringLiteral("200"), QStringLiteral("-y"),
                       QStringLiteral("60")}),
              0);
    EXPECT_EQ(Terminal::paneCount(kSession), 1);
    for (const char* direction : {"-h", "-v"}) {
        EXPECT_EQ(tmuxRun({QStringLiteral("split-window"), QString::fromLatin1(direction),
                           QStringLiteral("-t"), kSession}),
                  0);
    }
    // One pane at the start and one more for each of the two splits.
    EXPECT_EQ(Terminal::paneCount(kSession), 3);
    EXPECT_EQ(Terminal::paneCount(QStringLiteral("ordivo-00000000")), 1);
    // This must come before the variables are put back: with the old values the command would
    // reach the user's server and end it.
    tmuxRun({QStringLiteral("kill-server")});

    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed and not written back as an empty string.
    if (savedTmux.isNull()) {
        qunsetenv("TMUX");
    } else {
        qputenv("TMUX", savedTmux);
    }
    if (savedDir.isNull()) {
        qunsetenv("TMUX_TMPDIR");
    } else {
        qputenv("TMUX_TMPDIR", savedDir);
    }
}
