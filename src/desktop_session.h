#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/sim/sim_platform.h"

namespace ordivo {

// The desktop Ordivo runs on: until a real desktop backend exists, the
// simulated desktop as a live session (real time, the user's folders),
// loaded from a scenario.
class DesktopSession {
  public:
    // The scenario: "--scenario FILE" among the arguments, else the
    // environment variable ORDIVO_SCENARIO, else the built-in one.
    static QString scenarioPath(const QStringList& arguments);

    // Loads the scenario; a scenario's "workspace" becomes the workspace file
    // when there is none yet. False with the reason on stderr when it fails.
    bool open(const QString& scenario);

    Platform& platform() const { return *platform_; }

  private:
    std::unique_ptr<sim::SimPlatform> platform_;
    // Holds the connection that announces the end of the application.
    std::unique_ptr<QObject> relay_;
};

}  // namespace ordivo
