#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "app/model/workspace_model.h"

// The JSON form of the layout records, as "espacios.json" holds them. Keys are
// the field names; UUIDs upper-case text; rectangles [[x, y], [w, h]]; dates
// seconds since 2001. Optional fields are written only when set, a slot's
// `mode` only when it is a strip.
//
// Reading is strict: a required key that is missing, a value of the wrong
// type (including a number that is not finite) or an unknown raw string makes
// the whole value unreadable; unknown keys are ignored.
namespace ordivo::WorkspaceCodec {

QJsonObject encode(const WorkspaceLibrary& library);
QJsonObject encode(const Workspace& workspace);
QJsonObject encode(const ScreenLayout& layout);
QJsonObject encode(const Slot& slot);
QJsonObject encode(const WorkspaceAction& action);

// On failure `error` (when given) says what was wrong and where, for the log.
std::optional<WorkspaceLibrary> decodeLibrary(const QJsonValue& value, QString* error = nullptr);
// The form of the earlier single-workspace file.
std::optional<Workspace> decodeWorkspace(const QJsonValue& value, QString* error = nullptr);

}  // namespace ordivo::WorkspaceCodec
