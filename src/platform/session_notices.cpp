/*
 * Turns two D-Bus signals of the login manager into posts on the notification centres. Listening
 * first checks that the bus is connected and the service registered, then connects both signals to
 * the slots. From then on Qt calls the slots, and each lets through one of the two values its
 * signal carries. If a step fails, the reporter gets one line and the caller false.
 */
#include "platform/session_notices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace ordivo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

SessionNotices::SessionNotices(NotificationCenter& workspace, NotificationCenter& distributed,
                               Reporter report)
    : workspace_(workspace), distributed_(distributed), report_(std::move(report)) {}

bool SessionNotices::listen(const QDBusConnection& bus) {
    QDBusConnection connection(bus);
    // The order matters: interface() gives null on a bus that is not connected, so it is tested
    // before it is asked about the service.
    const bool present = connection.isConnected() && connection.interface() &&
                         connection.interface()->isServiceRegistered(kService).value();
    const bool listening =
        present &&
        connection.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                           SLOT(prepareForSleep(bool))) &&
        connection.connect(kService, kPath, kInterface, QStringLiteral("PrepareForShutdown"), this,
                           SLOT(prepareForShutdown(bool)));
    if (!listening) reportAbsent();
    return listening;
}

bool SessionNotices::listenToSystemBus() {
    if (!QCoreApplication::instance()) {
        reportAbsent();
        return false;
    }
    return listen(QDBusConnection::systemBus());
}

void SessionNotices::reportAbsent() {
    // An empty std::function throws when called, so a missing reporter means silence.
    if (report_) {
        report_(QStringLiteral("sesión: sin logind; no llegarán avisos de reposo ni de apagado"));
    }
}

void SessionNotices::prepareForSleep(bool starting) {
    if (starting) return;
    workspace_.post(WorkspaceNotification::didWake);
    workspace_.post(WorkspaceNotification::screensDidWake);
}

void SessionNotices::prepareForShutdown(bool starting) {
    if (!starting) return;
    workspace_.post(WorkspaceNotification::willPowerOff);
    distributed_.post(DistributedNotification::shutdownInitiated);
}

}  // namespace ordivo
