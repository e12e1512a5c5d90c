// Finding the Claude Code program and one call to it, against small fake
// programs in a home of the test's own that record what they were given and
// answer as scripted.
#include "focus/claude_once.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "agents/ask_bubble.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Processes of a process group that are not zombies, from /proc.
int livingMembers(int group) {
    int living = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid pgrp ...": the name may hold blanks.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z") ++living;
    }
    return living;
}

struct ClaudeTest : ::testing::Test {
    sim::SimPlatform platform;
    QString home = platform.home();
    QString record = home + QStringLiteral("/record");

    // An executable script at `relative` under the home folder.
    QString script(const QString& relative, const QByteArray& body,
                   QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner) {
        const QString path = home + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(permissions);
        return path;
    }

    // The program: records its arguments (NUL-separated, so empty ones and
    // line feeds show), its PATH, folder, process group and standard input,
    // then runs `answer`.
    void claude(const QByteArray& answer) {
        const QByteArray r = record.toUtf8();
        script(QStringLiteral(".local/bin/claude"),
               "printf '%s\\0' \"$@\" > '" + r + ".args'\n" + "printf '%s' \"$PATH\" > '" + r +
                   ".path'\n" + "pwd > '" + r + ".pwd'\n" + "cat > '" + r + ".stdin'\n" +
                   "echo $$ > '" + r + ".pid'\n" + answer);
    }

    ClaudeOnce::Answer ask(const QString& prompt = QStringLiteral("hola"), double timeout = 25) {
        std::optional<ClaudeOnce::Answer> got;
        ClaudeOnce::run(QStringLiteral("sistema"), prompt, QStringLiteral("haiku"), timeout,
                        [&](ClaudeOnce::Answer a) { got = std::move(a); });
        // The answer always comes back on the main loop.
        EXPECT_FALSE(got.has_value());
        platform.clock().runPending();
        EXPECT_TRUE(got.has_value());
        return got.value_or(std::nullopt);
    }
};

}  // namespace

TEST_F(ClaudeTest, LocatorTakesTheFirstExecutableAndKeepsALinkItsOwnPath) {
    const QString local = home + QStringLiteral("/.local/bin/claude");
    const QString second = home + QStringLiteral("/.claude/local/claude");

    script(QStringLiteral(".claude/local/claude"), "exit 0");
    EXPECT_EQ(AskBubble::claudePath(), second);

    // A file there that this user may not run is passed over.
    script(QStringLiteral(".local/bin/claude"), "exit 0", QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(AskBubble::claudePath(), second);

    // A link to a program counts, and its own path is what comes back.
    QFile::remove(local);
    const QString target = script(QStringLiteral("elsewhere/real-claude"), "exit 0");
    ASSERT_TRUE(QFile::link(target, local));
    EXPECT_EQ(AskBubble::claudePath(), local);

    // No cache: removing both is seen at the next read.
    QFile::remove(local);
    QFile::remove(second);
    const std::optional<QString> none = AskBubble::claudePath();
    EXPECT_TRUE(!none || !none->startsWith(home)) << none->toStdString();
}

TEST_F(ClaudeTest, ThePartsArgumentsPathFolderAndNoInput) {
    claude(R"(printf '{"type":"result","is_error":false,"result":"  Hola \n"}')");
    // A prompt that looks like an option reaches the program as text.
    const QString prompt = QStringLiteral("--help\nsegunda línea");
    EXPECT_EQ(ask(prompt), QStringLiteral("  Hola \n"));

    const QList<QByteArray> args = readAll(record + QStringLiteral(".args")).split('\0');
    QStringList got;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) got.append(QString::fromUtf8(args[i]));
    QStringList expected;
    for (const char* a :
         {"-p", "--output-format", "json", "--model", "haiku", "--effort", "low", "--system-prompt",
          "sistema", "--tools", "", "--strict-mcp-config", "--setting-sources", "project", "--"}) {
        expected.append(QString::fromUtf8(a));
    }
    expected.append(prompt);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(QString::fromUtf8(readAll(record + QStringLiteral(".path"))),
              home + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"));
    EXPECT_EQ(QFileInfo(QString::fromUtf8(readAll(record + QStringLiteral(".pwd"))).trimmed())
                  .canonicalFilePath(),
              QFileInfo(QDir::tempPath()).canonicalFilePath());
    EXPECT_TRUE(readAll(record + QStringLiteral(".stdin")).isEmpty());
}

TEST_F(ClaudeTest, OnlyATextResultOfAReplyThatIsNoErrorComesBack) {
    const struct {
        const char* output;
        ClaudeOnce::Answer expected;
    } replies[] = {
        {R"({"is_error":true,"result":"texto"})", std::nullopt},
        {R"({"is_error":"true","result":"sí"})", QStringLiteral("sí")},
        {R"({"result":"sin marca"})", QStringLiteral("sin marca")},
        {R"({"is_error":false,"result":42})", std::nullopt},
        {R"({"is_error":false,"result":{"a":1}})", std::nullopt},
        {R"({"is_error":false})", std::nullopt},
        {R"(["result"])", std::nullopt},
        {"plain text", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& reply : replies) {
        EXPECT_EQ(ClaudeOnce::parseReply(reply.output), reply.expected) << reply.output;
    }
    // Through a real child too: an error reply with text is nothing.
    claude(R"(printf '{"is_error":true,"result":"no"}')");
    EXPECT_EQ(ask(), std::nullopt);
}

TEST_F(ClaudeTest, TheTimeOutEndsTheProgramAndEverythingItStarted) {
    // A program that starts a helper of its own and never answers.
    claude("sleep 300 &\nsleep 300");
    EXPECT_EQ(ask(QStringLiteral("hola"), 0.3), std::nullopt);

    const int group = readAll(record + QStringLiteral(".pid")).trimmed().toInt();
    ASSERT_GT(group, 0);
    // Members end a moment after the signal; zombies waiting for their
    // reaper do not count.
    QDeadlineTimer deadline(10000);
    while (livingMembers(group) > 0 && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_EQ(livingMembers(group), 0) << "process group " << group;
}

TEST_F(ClaudeTest, WithoutTheProgramNothingStarts) {
    if (AskBubble::claudePath()) GTEST_SKIP() << "this machine has the program installed";
    EXPECT_EQ(ask(), std::nullopt);
}
