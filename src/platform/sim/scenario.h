#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "platform/sim/desktop.h"

namespace ordivo::sim {

// Loads a scenario into a simulated desktop: screens with their desktops,
// applications and their windows, focus and the fault switches. The format
// is described in tools/ordivo-sim/README.md. Returns the first error, with
// the path of the offending member, or none when everything loaded.
std::optional<QString> loadScenario(Desktop& desktop, const QJsonObject& scenario);
std::optional<QString> loadScenarioFile(Desktop& desktop, const QString& path);

// Launches one application described as in a scenario's "applications", with
// its windows; nothing else of the desktop changes (trust, desktops and
// switches stay as they are). `where` names the member in errors.
std::optional<QString> launchApplication(Desktop& desktop, const QJsonValue& application,
                                         const QString& where);

}  // namespace ordivo::sim
