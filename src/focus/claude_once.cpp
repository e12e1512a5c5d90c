/*
 * Puts one question to a command line program in a child process and reads the JSON it prints. The
 * program is looked up on the calling thread; the blocking wait then goes to the executor, and the
 * answer comes back through the loop. A missing program, a run without output and a reply that
 * does not parse all end as nullopt, so the caller cannot tell them apart.
 */
#include "focus/claude_once.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "agents/ask_bubble.h"
#include "focus/timed_child.h"
#include "platform/platform.h"

namespace ordivo::ClaudeOnce {

QStringList arguments(const QString& system, const QString& prompt, const QString& model) {
    // A value has to stay right behind its option, since each is an entry of its own.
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
    // Only a true boolean counts as an error; a reply without the field goes on to the result
    // check.
    if (reply.value(QStringLiteral("is_error")) == QJsonValue(true)) return std::nullopt;
    const QJsonValue result = reply.value(QStringLiteral("result"));
    // An empty text is still an answer; a missing result or one of another type is none.
    if (!result.isString()) return std::nullopt;
    return result.toString();
}

Answer runBlocking(const QString& program, const QString& home, const QString& system,
                   const QString& prompt, const QString& model, double timeout) {
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments(system, prompt, model));
    child.setWorkingDirectory(QDir::tempPath());
    child.setProcessEnvironment(AskBubble::childEnvironment(home));
    // Reading from the null device meets the end of the input at once, so the child cannot sit
    // waiting for someone to type.
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    const std::optional<QByteArray> output = runTimed(child, timeout);
    if (!output) return std::nullopt;
    return parseReply(*output);
}

void run(const QString& system, const QString& prompt, const QString& model, double timeout,
         std::function<void(Answer)> done) {
    Platform& platform = Platform::current();
    const std::optional<QString> program = AskBubble::claudePath();
    if (!program) {
        platform.loop().post([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // The strings and the home path are copied into the job, which may still run after the
    // caller's own are gone.
    platform.executor().run<Answer>(
        platform.loop(),
        [program = *program, home = platform.paths().home(), system, prompt, model, timeout] {
            return whileBlocked(
                [&] { return runBlocking(program, home, system, prompt, model, timeout); });
        },
        std::move(done), Executor::Job::holdsItsOwn);
}

}  // namespace ordivo::ClaudeOnce
