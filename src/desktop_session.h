#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/platform.h"

namespace ordivo {

// The desktop Ordivo runs on: the real one (an X11 session beside its
// running window manager) when its services can work, else the simulated
// desktop as a live session (real time, the user's folders) loaded from a
// scenario. The environment variable ORDIVO_DESKTOP=real|sim forces either;
// forced real, Ordivo waits for a window manager that is not there yet.
// Each choice, and why the real desktop was not taken, goes to stderr.
class DesktopSession {
  public:
    enum class Kind { Real, Simulated };

    // The scenario: "--scenario FILE" among the arguments, else the
    // environment variable ORDIVO_SCENARIO, else the built-in one.
    static QString scenarioPath(const QStringList& arguments);

    // Opens the desktop the environment asks for, or the best one. False
    // with the reason on stderr when it fails.
    bool open(const QStringList& arguments);

    Kind kind() const { return kind_; }
    Platform& platform() const { return *platform_; }
    // Why the real desktop is not in use (for the log); empty when it is, or
    // when the simulated one was asked for.
    QString realDesktopUnavailableReason() const { return reason_; }
    // Writes the reason to the log; call once the application's log works.
    void logChoice() const;

  private:
    bool openReal();
    // Says on stderr where the log and the workspace file are.
    void announceReal() const;
    // Loads the scenario; a scenario's "workspace" becomes the workspace file
    // when there is none yet.
    bool openSimulated(const QString& scenario);

    Kind kind_ = Kind::Simulated;
    QString reason_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<PlatformScope> scope_;
    // Holds the connection that announces the end of the application.
    std::unique_ptr<QObject> relay_;
};

}  // namespace ordivo
