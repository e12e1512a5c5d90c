#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "agents/pointed.h"
#include "engine/window_index.h"

namespace ordivo {

class Captures;
class CaptureIndex;
class ClipHistory;

// Everything an agent can call through "tools/call": the tool table, the
// dispatcher, the result shapes and the tools on windows, captures, the
// clipboard history and what the user pointed at.
namespace MCPTools {

// What the tools read of the rest of the application, so that tests can
// hand in their own. Read on the main thread at each call.
struct Context {
    std::function<QList<WindowIndex::Monitor>()> monitors;
    // The window numbers held in any slot stack of the window engine.
    std::function<QSet<std::uint32_t>()> slotWindows;
    std::function<Captures&()> captures;
    std::function<CaptureIndex&()> index;
    std::function<ClipHistory&()> clips;
    // A framed copy of a capture (its path), or none.
    std::function<std::optional<QString>(const QString&)> framed;
    // The unread pointed records (oldest first) and whether they are new.
    std::function<QPair<QList<Pointed>, bool>()> takePointed;

    // The application's own: its screens, window engine and captures.
    static Context fromAppState();
};

// An error that a tool answers with; the agent reads `message` as is.
struct MCPError {
    QString message;
};

using Done = std::function<void(const QJsonObject& result)>;

// The table "tools/list" answers, in its order.
const QJsonArray& list();
// Runs the tool `name`; the result (possibly an error result) goes to `done`
// on the main loop, never synchronously for the slow tools.
void call(const Context& context, const QString& name, const QJsonObject& arguments, Done done);

QJsonObject text(const QString& text);
QJsonObject failure(const QString& message);
// Indented JSON text of an array or object; none when it cannot be written.
std::optional<QString> json(const QJsonValue& value);

// The block test: a piece of the comma-separated `list` found anywhere in the
// application name, title or bundle identifier (case ignored, never across
// two of them).
bool isBlocked(const QString& app, const QString& title, const QString& bundle,
               const QString& list);
// The word that, stored alone, blocks no window at all.
inline constexpr const char* kNothingBlocked = "nada";
// The setting "mcpBlocked": its default when unset or holding only blanks
// (an emptied field still shows the default list as its placeholder, so it
// must not silently block nothing); empty when it is the word "nada".
QString blockList();
// Stores what the user typed as "mcpBlocked": an empty or blank text
// removes the key, so the default list applies again.
void storeBlockList(const QString& typed);
// PNG bytes of the image file at most 1600 pixels wide; none when it cannot
// be read or written.
std::optional<QByteArray> preview(const QString& file);

// The age text of a pointed record: "<n> s" below 90 seconds, else "<n> min".
QString age(double seconds);

}  // namespace MCPTools

}  // namespace ordivo
