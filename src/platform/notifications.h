#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/applications.h"
#include "platform/main_loop.h"

namespace ordivo {

// One notification: a name, the application it is about (for the
// application notifications of the workspace centre) and free details.
struct Notification {
    QString name;
    std::optional<RunningApplication> application;
    QVariantMap userInfo;
};

// A notification centre: observers subscribe by name and get each posted
// notification on the main loop, on a later turn than the post.
//
// This one class serves every backend: a real backend translates the
// system's events into posts (logind PrepareForShutdown and PrepareForSleep
// for power-off and wake, QGuiApplication's screen signals for the screen
// parameters, X11 PropertyNotify on _NET_CURRENT_DESKTOP for a desktop
// change, _NET_CLIENT_LIST for launches and terminations).
class NotificationCenter {
  public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    explicit NotificationCenter(MainLoop& loop) : loop_(loop) {}
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // An empty name observes every notification. Returns a token for
    // `removeObserver`; never 0.
    Token addObserver(const QString& name, Observer observer);
    // An observer removed before a pending delivery does not get it.
    void removeObserver(Token token);

    // Safe from any thread. `immediately` delivers synchronously, for the
    // few notifications that must not wait for a turn of the loop.
    void post(const Notification& notification, bool immediately = false);
    void post(const QString& name) { post(Notification{name, std::nullopt, {}}); }

  private:
    void deliver(Token token, const Notification& notification);

    MainLoop& loop_;
    mutable QMutex mutex_;
    struct Entry {
        QString name;
        Observer observer;
    };
    QHash<Token, Entry> observers_;
    Token next_ = 1;
};

// The three centres and the names the system code subscribes to.
enum class NotificationCenterKind { Workspace, Application, Distributed };

namespace WorkspaceNotification {
inline const QString didLaunchApplication = QStringLiteral("didLaunchApplication");
inline const QString didTerminateApplication = QStringLiteral("didTerminateApplication");
inline const QString didHideApplication = QStringLiteral("didHideApplication");
inline const QString didUnhideApplication = QStringLiteral("didUnhideApplication");
inline const QString didActivateApplication = QStringLiteral("didActivateApplication");
inline const QString activeSpaceDidChange = QStringLiteral("activeSpaceDidChange");
inline const QString screensDidWake = QStringLiteral("screensDidWake");
inline const QString didWake = QStringLiteral("didWake");
inline const QString willPowerOff = QStringLiteral("willPowerOff");
}  // namespace WorkspaceNotification

namespace ApplicationNotification {
inline const QString didChangeScreenParameters = QStringLiteral("didChangeScreenParameters");
inline const QString willTerminate = QStringLiteral("willTerminate");
}  // namespace ApplicationNotification

namespace DistributedNotification {
// The system is going down (a restart or a power-off).
inline const QString shutdownInitiated = QStringLiteral("com.apple.shutdownInitiated");
}  // namespace DistributedNotification

}  // namespace ordivo
