#pragma once

// The tools of the agent server, one function each, shared by the files that
// implement them. Not for use outside src/agents.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "agents/mcp_tools.h"

namespace ordivo::MCPTools::detail {

// An argument that is a JSON number with an integral value.
std::optional<qint64> integer(const QJsonObject& arguments, const QString& key);
// An argument that is a JSON string; "" otherwise.
QString string(const QJsonObject& arguments, const QString& key);
// The "limit" argument, 10 by default; negative counts as 0.
qsizetype limit(const QJsonObject& arguments);
// Text trimmed of spaces and tabs only.
QString trimmedBlanks(const QString& text);
// ISO 8601 UTC, whole seconds, of a date in seconds since 2001.
QString isoDate(double seconds);
// Runs `work` off the main thread and hands its result to `done` on the main loop.
template <typename T>
void offMain(std::function<T()> work, std::function<void(T)> done);

// The result with one more content item: the PNG bytes as an image.
QJsonObject withImage(QJsonObject result, const QByteArray& png);

// A checked capture path, or the refusal to answer with.
using Checked = std::variant<QString, MCPError>;
Checked inCaptures(const Context& context, const QString& path);

void listWindows(const Context& context, Done done);
void captureWindow(const Context& context, const QJsonObject& arguments, Done done);
void readText(const Context& context, const QJsonObject& arguments, Done done);
void listCaptures(const Context& context, const QJsonObject& arguments, Done done);
void searchCaptures(const Context& context, const QJsonObject& arguments, Done done);
void frameCapture(const Context& context, const QJsonObject& arguments, Done done);
void searchClips(const Context& context, const QJsonObject& arguments, Done done);
void getClip(const Context& context, const QJsonObject& arguments, Done done);

}  // namespace ordivo::MCPTools::detail

#include "platform/executor.h"
#include "platform/platform.h"

namespace ordivo::MCPTools::detail {

template <typename T>
void offMain(std::function<T()> work, std::function<void(T)> done) {
    Platform& platform = Platform::current();
    platform.executor().run<T>(platform.loop(), std::move(work), std::move(done));
}

}  // namespace ordivo::MCPTools::detail
