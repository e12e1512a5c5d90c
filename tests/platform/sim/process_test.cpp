/*
 * Checks how a process's parent and command line are found, from two sources. readProcProcess()
 * parses a proc file system, here a temporary folder with made-up entries and then the real /proc,
 * while the simulated desktop answers from what its scenario declared.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/process_info.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// A proc file system of one process.
void writeProcess(const QString& root, int pid, const QByteArray& stat, const QByteArray& cmdline) {
    // A fatal assertion here leaves this helper and not the calling test. Each file is closed at
    // the end of its turn, so the bytes are written before the test reads them.
    const QString folder = root + QStringLiteral("/%1").arg(pid);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] :
         {std::pair{QStringLiteral("stat"), stat}, std::pair{QStringLiteral("cmdline"), cmdline}}) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
}

}  // namespace

TEST(ProcessInfo, ReadsParentAndCommandLineFromProc) {
    QTemporaryDir root;
    // The sizes of the byte arrays are given because a plain literal would end at its first NUL: 8
    // + 6 + 3 + 3 = 20 for the first case.
    struct Case {
        int pid;
        QByteArray stat;
        QByteArray cmdline;
        std::optional<std::int32_t> parent;  // none: unreadable
        // The arguments joined by spaces, without the final NUL. Not compared when no parent is
        // expected.
        const char* commandLine;
    } cases[] = {
        {10, "10 (ghostty) S 7 10 10 0", QByteArray("ghostty\0--x=1\0-e\0sh\0", 20), 7,
         "ghostty --x=1 -e sh"},
        // A name with spaces and parentheses; the fields follow the last ')'.
        {11, "11 (a) b (c)) R 42 11 11 0", QByteArray("a\0", 2), 42, "a"},
        // No arguments, as for a kernel thread: the name in brackets.
        {12, "12 (kworker/0:1) I 2 0 0 0", QByteArray(), 2, "[kworker/0:1]"},
        {13, "13 no name here", QByteArray("x\0", 2), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        writeProcess(root.path(), c.pid, c.stat, c.cmdline);
        const std::optional<ProcessInfo> info = readProcProcess(c.pid, root.path());
        ASSERT_EQ(info.has_value(), c.parent.has_value()) << c.pid;
        if (!info) continue;
        EXPECT_EQ(info->parentPid, *c.parent) << c.pid;
        EXPECT_EQ(info->commandLine, QString::fromUtf8(c.commandLine)) << c.pid;
    }
    // Neither a pid without a folder nor pid 0 gives a result.
    EXPECT_FALSE(readProcProcess(99, root.path()));
    EXPECT_FALSE(readProcProcess(0, root.path()));
    // This very process, from the real /proc.
    const std::optional<ProcessInfo> self = readProcProcess(std::int32_t(getpid()));
    ASSERT_TRUE(self);
    EXPECT_EQ(self->parentPid, std::int32_t(getppid()));
    // This ties the test to the name of its executable, so renaming that breaks it.
    EXPECT_TRUE(self->commandLine.contains(QStringLiteral("desktop_tests")));
}

TEST(ProcessInfo, TheSimulatedDesktopAnswersFromItsOwnRecords) {
    sim::SimPlatform platform;
    const QJsonObject scenario = QJsonDocument::fromJson(R"({"applications": [
        {"pid": 2000, "bundle": "t", "commandLine": "term --own-option", "parentPid": 1500},
        {"pid": 2001, "bundle": "u"}]})")
                                     .object();
    ASSERT_EQ(sim::loadScenario(platform.desktop(), scenario), std::nullopt);
    const std::optional<ProcessInfo> ours = platform.apps().process(2000);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->parentPid, 1500);
    EXPECT_EQ(ours->commandLine, QStringLiteral("term --own-option"));
    // A missing commandLine reads as an empty string, and the process itself is still known.
    EXPECT_EQ(platform.apps().process(2001)->commandLine, QString());
    // A pid the desktop does not run is unknown, though the host runs one.
    EXPECT_FALSE(platform.apps().process(1));
}
