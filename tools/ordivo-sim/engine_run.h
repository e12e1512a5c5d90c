#pragma once

#include <QJsonObject>
#include <QTextStream>
#include <functional>
#include <optional>

#include "platform/sim/sim_platform.h"

namespace ordivo::sim {

// The scenario file's JSON object; empty when it cannot be read.
QJsonObject readScenarioObject(const QString& path);

// Whether the scenario asks for the window engine: it has a "workspace" or
// "events".
bool wantsEngine(const QJsonObject& scenario);

// Writes the scenario's "workspace" as the workspace file; false when the
// file cannot be written.
bool writeWorkspace(const QJsonObject& scenario);

// Plays the scenario's timed events on the virtual clock, a tenth of a second
// at a time, up to its end (`until`, or one second after the last event),
// calling `tick` with the time after each step. The message of the first
// malformed event, or none.
std::optional<QString> playEvents(SimPlatform& platform, const QJsonObject& scenario,
                                  const std::function<void(double)>& tick);

// Runs the real engine on the scenario's desktop (already loaded): writes its
// workspace file, starts the application state and the engine, plays the
// timed events on the virtual clock, and prints the log as it grows and, at
// the end, every window's frame and every slot's stack. Returns the exit
// status: 0, or 1 with a message on `err` for a malformed event.
int runEngine(SimPlatform& platform, const QJsonObject& scenario, QTextStream& out,
              QTextStream& err);

}  // namespace ordivo::sim
