/*
 * Looks for a file manager on the bus, sends it the file's URI without waiting, and leaves a
 * watcher to run the fallback if the reply is an error.
 */
#include "platform/file_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace ordivo::FileManager {

void showItem(const QDBusConnection& bus, const QString& path, std::function<void()> fallback) {
    static const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection connection(bus);
    const QDBusConnectionInterface* names =
        connection.isConnected() ? connection.interface() : nullptr;
    // A service that is not running still counts when the bus can start it. Both questions block
    // the caller until the bus answers; a failed one yields false or an empty list, so it leads to
    // the fallback.
    const bool offered = names && (names->isServiceRegistered(service).value() ||
                                   names->activatableServiceNames().value().contains(service));
    if (!offered) {
        // Here the fallback runs before showItem returns; after a failed call it runs later, so
        // what it captures must live until then.
        fallback();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       service, QStringLiteral("ShowItems"));
    // URIs as the interface wants them: percent-encoded.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // A file manager started on demand can take seconds: the answer is not
    // waited for on the calling thread.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, fallback = std::move(fallback)] {
                         if (watcher->isError()) fallback();
                         // The watcher has no parent and frees itself, deferred because its own
                         // signal is still being delivered.
                         watcher->deleteLater();
                     });
}

}  // namespace ordivo::FileManager
