#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "platform/notifications.h"

class QDBusConnection;

namespace ordivo {

// Sleep, wake and power-off as the login manager (logind) announces them on
// the system bus, posted into the notification centres:
//   PrepareForSleep(false)    -> didWake, screensDidWake (workspace)
//   PrepareForShutdown(true)  -> willPowerOff (workspace) and
//                                shutdownInitiated (distributed)
// Going to sleep and a cancelled shut-down have no notification here. The
// login manager does not tell a restart from a power-off, and says nothing
// of logging out.
class SessionNotices final : public QObject {
    Q_OBJECT

  public:
    using Reporter = std::function<void(const QString& line)>;

    SessionNotices(NotificationCenter& workspace, NotificationCenter& distributed, Reporter report);

    // Listens to the login manager on `bus`. Without it (no bus, or no
    // login manager on it) reports one line and returns false: the notices
    // then never come.
    bool listen(const QDBusConnection& bus);
    // The same on the system bus, which needs the application object.
    bool listenToSystemBus();

  public Q_SLOTS:
    // The login manager's signals; `starting` is false once it is over.
    void prepareForSleep(bool starting);
    void prepareForShutdown(bool starting);

  private:
    NotificationCenter& workspace_;
    NotificationCenter& distributed_;
    void reportAbsent();

    Reporter report_;
};

}  // namespace ordivo
