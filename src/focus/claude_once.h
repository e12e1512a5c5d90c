#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ordivo {

// One question to the Claude Code program, one answer: the program runs in
// print mode with JSON output, in the temporary folder, with a fixed PATH, and
// is ended (with every process it started) when the time-out passes. Every
// failure is an empty answer; nothing is logged.
namespace ClaudeOnce {

using Answer = std::optional<QString>;

// Runs off the main thread; `done` gets the answer on the main loop. Without
// the program no process starts, and `done` gets nothing on the next turn.
void run(const QString& system, const QString& prompt, const QString& model, double timeout,
         std::function<void(Answer)> done);

// The child's arguments. The prompt comes last, after the end of options, so
// a prompt that begins with "-" (text read from a screenshot may) is never
// taken for an option.
QStringList arguments(const QString& system, const QString& prompt, const QString& model);

// The "result" text of a reply object that is not an error.
Answer parseReply(const QByteArray& output);

// The blocking part, for a background thread: runs `program` and waits for
// it; `home` heads the child's PATH.
Answer runBlocking(const QString& program, const QString& home, const QString& system,
                   const QString& prompt, const QString& model, double timeout);

}  // namespace ClaudeOnce

}  // namespace ordivo
