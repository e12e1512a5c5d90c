// The JSON-RPC side of the agent server: one request body in, one reply out.
#include <QJsonArray>
#include <QJsonDocument>

#include "agents/ordivo_mcp.h"
#include "app/log.h"
#include "platform/json.h"

namespace ordivo {

namespace {

// Goes out in the initialize reply. The tool names are spelled out by hand, so renaming a tool
// means editing this text too.
const QString kInstructions = QStringLiteral(
    "Ordivo sees the windows on this computer. list_windows gives each window's id; capture_window "
    "captures it (and shows it); read_text reads its text. Captures are saved in the Ordivo "
    "Captures folder.");

// The id stays a JSON value so that it goes back with the type it came with: 7 returns as a
// number, "7" as a string.
QJsonObject error(const QJsonValue& id, int code, const QString& message) {
    return QJsonObject{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("error"),
         QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}};
}

// A client's version string is echoed unchecked, so asking for "2024-11-05" gets "2024-11-05"
// back; a missing or non-string one gets the default. The empty `tools` object still matters,
// since its presence is what announces tool support.
QJsonObject initializeResult(const QJsonObject& params) {
    const QJsonValue asked = params.value(QStringLiteral("protocolVersion"));
    return QJsonObject{
        {QStringLiteral("protocolVersion"),
         asked.isString() ? asked.toString() : QStringLiteral("2025-06-18")},
        {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
        {QStringLiteral("serverInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("ordivo")},
                     {QStringLiteral("version"), QStringLiteral(ORDIVO_VERSION)}}},
        {QStringLiteral("instructions"), kInstructions}};
}

}  // namespace

// The fallback drops the whole result and keeps only the id, so the client can still match the
// failure to its request.
QByteArray OrdivoMCP::encode(const QJsonObject& reply) {
    if (Json::isAllFinite(reply)) return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    // A number JSON cannot hold would otherwise come out as a different value.
    return QJsonDocument(error(reply.value(QStringLiteral("id")), -32603,
                               QStringLiteral("The reply could not be written as JSON")))
        .toJson(QJsonDocument::Compact);
}

// Calls `done` at once on each path but "tools/call", where MCPTools::call receives it wrapped in
// a callback.
void OrdivoMCP::handle(const QByteArray& body,
                       std::function<void(std::optional<QByteArray>)> done) {
    const std::optional<QJsonValue> parsed = Json::parse(body, nullptr);
    // This comes before the id check, so a body without a string "method" gets an error with a
    // null id even when it has no id itself.
    if (!parsed || !parsed->isObject() ||
        !parsed->toObject().value(QStringLiteral("method")).isString()) {
        return done(encode(error(QJsonValue::Null, -32700, QStringLiteral("Invalid JSON"))));
    }
    const QJsonObject message = parsed->toObject();
    // No id means a notification, and nothing is run for it: a "tools/call" without an id never
    // reaches the tool. An id of null counts as present and is answered.
    if (!message.contains(QStringLiteral("id"))) return done(std::nullopt);
    const QJsonValue id = message.value(QStringLiteral("id"));
    const QString method = message.value(QStringLiteral("method")).toString();
    // Missing or non-object params become an empty object, so the lookups below need no checks.
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    // Captures a copy of the id and not `this` or the message, so it stays usable after handle()
    // has returned.
    auto reply = [id](const QJsonObject& result) {
        return encode(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("result"), result}});
    };
    if (method == QStringLiteral("initialize")) return done(reply(initializeResult(params)));
    if (method == QStringLiteral("ping")) return done(reply(QJsonObject()));
    if (method == QStringLiteral("tools/list")) {
        return done(reply(QJsonObject{{QStringLiteral("tools"), MCPTools::list()}}));
    }
    if (method != QStringLiteral("tools/call")) {
        return done(encode(error(id, -32601, QStringLiteral("Unknown method ") + method)));
    }
    const QJsonValue name = params.value(QStringLiteral("name"));
    // A name that is not a string becomes an empty one and is still passed on, leaving the answer
    // to MCPTools::call.
    const QString tool = name.isString() ? name.toString() : QString();
    Log::info(QStringLiteral("mcp: ") + tool);
    MCPTools::call(
        tools_, tool, params.value(QStringLiteral("arguments")).toObject(),
        [reply, done = std::move(done)](const QJsonObject& result) { done(reply(result)); });
}

}  // namespace ordivo
