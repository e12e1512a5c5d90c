/*
 * Runs small shell scripts through Shell::run and checks the status and output that come back.
 * Each test writes its script into the fixture's temporary folder, runs it, then compares both
 * fields of the result: the exit status, or -1 when there is none to report, and the text. The
 * simulated platform's tools table decides what a system path really starts, so a test must change
 * it before the run.
 */
#include "app/shell.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {
struct ShellTest : ::testing::Test {
    sim::SimPlatform platform;
    QTemporaryDir dir;

    // The file is closed before it is run: closing flushes the text, and Linux refuses to execute
    // a file still open for writing.
    QString script(const QString& name, const QByteArray& body, bool executable = true) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};
}  // namespace

TEST_F(ShellTest, ProgramsThatCannotStartReturnMinusOneAtOnce) {
    const QString cases[] = {
        dir.path() + QStringLiteral("/missing"),
        script(QStringLiteral("plain"), "echo hi", /*executable=*/false),
        dir.path(),  // a folder
    };
    for (const QString& path : cases) {
        const Shell::Result r = Shell::run(path, {});
        EXPECT_EQ(r.status, -1) << path.toStdString();
        EXPECT_FALSE(r.output.isEmpty());
    }
    // Unsetting the entry makes this path fail whatever the host has installed there.
    platform.tools().unset(QStringLiteral("/usr/bin/shortcuts"));
    const Shell::Result r = Shell::run(QStringLiteral("/usr/bin/shortcuts"), {});
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("no está disponible")));
}

TEST_F(ShellTest, OutputOfBothStreamsStatusAndArguments) {
    const QString tool =
        script(QStringLiteral("t"), "echo \"out $1\"; echo err >&2; printf 'más'; exit 3");
    // The argument holds a space, so a run that split it again would print only "out a".
    const Shell::Result r = Shell::run(tool, {QStringLiteral("a b")});
    EXPECT_EQ(r.status, 3);
    // Both streams land in one text in the order written, and the missing final newline stays
    // missing.
    EXPECT_EQ(r.output, QStringLiteral("out a b\nerr\nmás"));

    const Shell::Result errOnly = Shell::run(script(QStringLiteral("e"), "echo solo >&2"), {});
    EXPECT_EQ(errOnly.status, 0);
    EXPECT_EQ(errOnly.output, QStringLiteral("solo\n"));
}

TEST_F(ShellTest, InvalidUtf8GivesEmptyOutputWithTheStatus) {
    // The shell's printf turns \377\376 into bytes 0xFF 0xFE, which UTF-8 never uses. The valid
    // "ok" before them is dropped too.
    const Shell::Result r =
        Shell::run(script(QStringLiteral("b"), "printf 'ok\\377\\376'; exit 5"), {});
    EXPECT_EQ(r.status, 5);
    EXPECT_TRUE(r.output.isEmpty());
}

TEST_F(ShellTest, LargeOutputComesBackWhole) {
    // 600 KB, more than any pipe buffer holds.
    const Shell::Result r =
        Shell::run(script(QStringLiteral("big"), "head -c 600000 /dev/zero | tr '\\0' 'x'"), {});
    EXPECT_EQ(r.status, 0);
    // Every zero byte became an 'x', so characters and bytes count the same.
    EXPECT_EQ(r.output.size(), 600000);
}

TEST_F(ShellTest, ToolsTableRedirectsSystemNames) {
    platform.tools().set(QStringLiteral("/bin/ps"),
                         script(QStringLiteral("ps"), "echo fake ps $*"));
    const Shell::Result r =
        Shell::run(QStringLiteral("/bin/ps"), {QStringLiteral("-o"), QStringLiteral("command=")});
    EXPECT_EQ(r.output, QStringLiteral("fake ps -o command=\n"));
}

// Left alone the tool would end with status 0; stopped, it reports -1.
TEST_F(ShellTest, AToolPastItsTimeOutIsStopped) {
    const Shell::Result r =
        Shell::run(script(QStringLiteral("slow"), "echo started; sleep 20"), {}, 0.3);
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("no terminó"))) << r.output.toStdString();
}

// The child waits for a file the test writes only after the call returned.
TEST_F(ShellTest, ABackgroundChildHoldingThePipeDoesNotKeepTheCallWaiting) {
    const QString go = dir.path() + QStringLiteral("/sigue");
    const QString done = dir.path() + QStringLiteral("/hecho");
    // The child inherits the output pipe and gives up after 600 × 0.05 = 30 s, inside the 60 s
    // limit. A call that waited for the pipe to close would therefore return with the second file
    // already there.
    const QByteArray child = "(n=0; while [ ! -e '" + go.toUtf8() +
                             "' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done; touch '" +
                             done.toUtf8() + "') & echo listo";
    const Shell::Result r = Shell::run(script(QStringLiteral("daemon"), child), {}, 60);
    EXPECT_FALSE(QFileInfo::exists(done)) << "the call came back while the child still waits";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, QStringLiteral("listo\n"));
    // Opening for writing creates the file, which is all the child looks for.
    QFile file(go);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST_F(ShellTest, AToolWhoseStatusIsLostIsNotReportedAsSuccess) {
    // With SIGCHLD ignored the kernel reaps the tool itself and its status is gone.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &previous);
    const Shell::Result r = Shell::run(script(QStringLiteral("ok"), "echo hecho"), {});
    // The signal's handling belongs to the whole process, so it is restored before anything else
    // runs.
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(r.status, -1);
}
