// Sending items to Lumbra: one request at a time, off the main thread.
//
// Each send runs as one job of the platform's executor and performs its
// requests synchronously there: a network manager of its own, made for the
// job on the job's thread, and a local event loop per request that the
// reply, a progress or the time-out ends. A job keeps nothing for the next
// one, so no manager ever outlives the thread it was made on, and an upload
// that ends after its caller is gone is dropped by the executor's gate.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "clipboard/lumbra.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

const QString kNoCredentials = QStringLiteral(
    "Falta la credencial de Lumbra en este equipo (desktop/configurar.sh de Lumbra).");
const QString kNothingToSend =
    QStringLiteral("No hay nada que mandar (un archivo de más de 25 MB no viaja).");

// The first 200 bytes of an answer, what is not UTF-8 (or was cut) as U+FFFD.
constexpr qsizetype kBodyShown = 200;

// What the user reads when the request never got an answer.
QString transportMessage(QNetworkReply::NetworkError error, const QString& fallback) {
    switch (error) {
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
            return QStringLiteral("Se ha agotado el tiempo de espera.");
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("No se ha podido conectar con el servidor.");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral(
                "No se ha encontrado ningún servidor con el nombre de host especificado.");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("Se ha perdido la conexión de red.");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral(
                "Se ha producido un error de SSL y no se puede establecer una conexión segura "
                "con el servidor.");
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return QStringLiteral("Parece que no hay conexión a Internet.");
        default:
            return fallback;
    }
}

bool validAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Performs one request; none when the service took it.
Lumbra::Outcome perform(QNetworkAccessManager& manager, const Lumbra::Request& r) {
    if (!validAddress(r.url)) {
        return QStringLiteral("La dirección de Lumbra no es válida: %1")
            .arg(r.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    }
    QNetworkRequest request(r.url);
    for (const auto& [name, value] : r.headers) request.setRawHeader(name, value);
    QNetworkReply* reply = manager.sendCustomRequest(request, r.method, r.body);

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(int(r.timeout * 1000));
    bool timedOut = false;
    // The time-out counts from the last sign of life, as long uploads of
    // large files must not be cut while they still move.
    const auto alive = [&idle] { idle.start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, alive);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, alive);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&idle, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    idle.start();
    if (!reply->isFinished()) loop.exec();
    idle.stop();

    Lumbra::Outcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        outcome = transportMessage(QNetworkReply::TimeoutError, QString());
    } else if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299) {
            outcome = QStringLiteral("Lumbra respondió %1: %2")
                          .arg(code)
                          .arg(QString::fromUtf8(reply->read(kBodyShown)));
        }
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome = transportMessage(reply->error(), reply->errorString());
    } else {
        outcome = QStringLiteral("Lumbra respondió 0: ");
    }
    delete reply;
    return outcome;
}

}  // namespace

Lumbra::Outcome Lumbra::sendNow(const QList<Item>& items, const std::optional<Config>& config,
                                double timeout) {
    if (!config) return kNoCredentials;
    if (items.isEmpty()) return kNothingToSend;
    QNetworkAccessManager manager;
    for (const Item& item : items) {
        if (Outcome failure = perform(manager, request(item, *config, timeout))) return failure;
    }
    return std::nullopt;
}

void Lumbra::send(QList<Item> items, std::function<void(Outcome)> done, double timeout) {
    Platform& platform = Platform::current();
    // The file is read in the job, after the path is taken here: the paths
    // belong to the platform context of the caller's thread.
    const QString path = credentialsPath();
    platform.executor().run<Outcome>(
        platform.loop(),
        [items = std::move(items), path, timeout]() -> Outcome {
            return sendNow(items, configAt(path), timeout);
        },
        std::move(done), Executor::Job::holdsItsOwn);
}

}  // namespace ordivo
