#include "focus/claude_once.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThreadPool>

#include "agents/ask_bubble.h"
#include "platform/platform.h"

namespace ordivo::ClaudeOnce {

namespace {

// How long a child that was asked to end may take before it is killed.
constexpr int kGraceMs = 2000;

QProcessEnvironment environment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               home + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_CLAUDE_MDS"), QStringLiteral("1"));
    env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_AUTO_MEMORY"), QStringLiteral("1"));
    env.insert(QStringLiteral("MAX_THINKING_TOKENS"), QStringLiteral("0"));
    return env;
}

// Ends the child's whole process group: whatever it started goes with it.
void endGroup(QProcess& child, int signal) {
    const qint64 pid = child.processId();
    if (pid > 0) ::kill(-pid_t(pid), signal);
}

}  // namespace

QStringList arguments(const QString& system, const QString& prompt, const QString& model) {
    return {
        QStringLiteral("-p"),
        QStringLiteral("--output-format"),
        QStringLiteral("json"),
        QStringLiteral("--model"),
        model,
        QStringLiteral("--effort"),
        QStringLiteral("low"),
        QStringLiteral("--system-prompt"),
        system,
        QStringLiteral("--tools"),
        QString(),
        QStringLiteral("--strict-mcp-config"),
        QStringLiteral("--setting-sources"),
        QStringLiteral("project"),
        QStringLiteral("--"),
        prompt,
    };
}

Answer parseReply(const QByteArray& output) {
    const QJsonDocument document = QJsonDocument::fromJson(output);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject reply = document.object();
    if (reply.value(QStringLiteral("is_error")) == QJsonValue(true)) return std::nullopt;
    const QJsonValue result = reply.value(QStringLiteral("result"));
    if (!result.isString()) return std::nullopt;
    return result.toString();
}

Answer runBlocking(const QString& program, const QString& home, const QString& system,
                   const QString& prompt, const QString& model, double timeout) {
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments(system, prompt, model));
    child.setWorkingDirectory(QDir::tempPath());
    child.setProcessEnvironment(environment(home));
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that the time-out reaches the programs it starts.
    child.setChildProcessModifier([] { ::setpgid(0, 0); });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted()) return std::nullopt;
    if (!child.waitForFinished(int(std::max(0.0, timeout) * 1000))) {
        endGroup(child, SIGTERM);
        if (!child.waitForFinished(kGraceMs)) {
            endGroup(child, SIGKILL);
            child.waitForFinished(-1);
        }
    }
    return parseReply(child.readAllStandardOutput());
}

void run(const QString& system, const QString& prompt, const QString& model, double timeout,
         std::function<void(Answer)> done) {
    Platform& platform = Platform::current();
    const std::optional<QString> program = AskBubble::claudePath();
    if (!program) {
        platform.loop().post([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    platform.executor().run<Answer>(
        platform.loop(),
        [program = *program, home = platform.paths().home(), system, prompt, model, timeout] {
            // The thread waits for the child's whole life: the pool may start
            // another thread for other work meanwhile.
            QThreadPool::globalInstance()->releaseThread();
            Answer answer = runBlocking(program, home, system, prompt, model, timeout);
            QThreadPool::globalInstance()->reserveThread();
            return answer;
        },
        std::move(done));
}

}  // namespace ordivo::ClaudeOnce
