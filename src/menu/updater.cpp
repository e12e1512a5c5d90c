#include "menu/updater.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

#include "app/defaults_keys.h"
#include "app/log.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Seconds between the Unix epoch and 2001-01-01, the main loop's date origin.
constexpr double kDateOrigin = 978307200.0;

QDateTime loopDate() {
    const double seconds = Platform::current().loop().dateNow() + kDateOrigin;
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

}  // namespace

Updater::Installation Updater::Installation::running() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return {program.absolutePath(), program.fileName(), QCoreApplication::arguments().mid(1)};
}

Updater::Exit Updater::Exit::application() {
    Exit exit;
    exit.quit = [](std::function<void()> leaving) {
        auto* app = QCoreApplication::instance();
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, std::move(leaving));
        QCoreApplication::quit();
    };
    exit.launch = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        return process.startDetached() ? QString() : process.errorString();
    };
    return exit;
}

Updater::Updater(QObject* parent)
    : QObject(parent),
      installation_(Installation::running()),
      exit_(Exit::application()),
      network_(new QNetworkAccessManager(this)) {}

Updater::~Updater() {
    firstCheck_.cancel();
    periodic_.cancel();
}

void Updater::setInstallation(Installation installation) {
    installation_ = std::move(installation);
}

void Updater::setExit(Exit exit) {
    exit_ = std::move(exit);
}

void Updater::start() {
    MainLoop& loop = Platform::current().loop();
    QPointer<Updater> self(this);
    firstCheck_ = loop.after(firstCheckDelay, [self] {
        if (self) self->check();
    });
    periodic_ = loop.every(checkInterval, [self] {
        if (self) self->check();
    });
}

void Updater::check(std::function<void()> done) {
    MainLoop& loop = Platform::current().loop();
    if (phase_.busy()) {
        if (done) loop.post(std::move(done));
        return;
    }
    setPhase({Phase::Kind::checking, {}});
    const QUrl feed(Platform::current().defaults().get(Keys::updateFeed));
    QPointer<Updater> self(this);
    fetch(feed, nullptr, [self, done = std::move(done)](Fetched fetched) {
        if (!self) return;
        self->finishCheck(fetched);
        if (done) done();
    });
}

void Updater::finishCheck(const Fetched& fetched) {
    // Any answer of the server is read as the feed, whatever its status.
    QString error = fetched.status == 0 ? fetched.error : QString();
    std::optional<Release> release;
    if (error.isEmpty()) release = decode(fetched.body, &error);
    if (!release) {
        Log::info(QStringLiteral("actualización: no se pudo revisar (") + error + QLatin1Char(')'));
    } else {
        setLastCheck(loopDate());
        const bool newer = isNewer(release->version, current());
        setAvailable(newer ? release : std::nullopt);
        if (available_) {
            Log::info(QStringLiteral("actualización: hay %1 (tengo %2)")
                          .arg(available_->version, current()));
        }
    }
    if (phase_.kind == Phase::Kind::checking) setPhase({});
}

void Updater::fetch(const QUrl& url, QIODevice* sink, std::function<void(Fetched)> done) {
    if (!url.isValid() || url.isRelative()) {
        Platform::current().loop().post([url, done = std::move(done)] {
            done({QStringLiteral("dirección no válida: ") + url.toString(), 0, {}});
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = network_->get(request);

    // The time-out runs on the main loop and starts again with every byte.
    struct Watch {
        TimerHandle timer;
        bool timedOut = false;
    };
    auto watch = std::make_shared<Watch>();
    QPointer<QNetworkReply> guarded(reply);
    auto arm = [watch, guarded] {
        watch->timer.cancel();
        watch->timer = Platform::current().loop().after(requestTimeout, [watch, guarded] {
            if (!guarded) return;
            watch->timedOut = true;
            guarded->abort();
        });
    };
    arm();
    connect(reply, &QNetworkReply::readyRead, this, [reply, sink, arm] {
        arm();
        if (sink) sink->write(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [reply, sink, watch, done = std::move(done)] {
        watch->timer.cancel();
        reply->deleteLater();
        Fetched fetched;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        fetched.status = status.isValid() ? status.toInt() : 0;
        if (watch->timedOut) {
            fetched.error = QStringLiteral("se agotó el tiempo de espera");
        } else if (reply->error() != QNetworkReply::NoError) {
            fetched.error = reply->errorString();
        }
        const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
        if (sink) {
            sink->write(rest);
        } else {
            fetched.body = rest;
        }
        done(std::move(fetched));
    });
}

std::optional<Updater::Release> Updater::decode(const QByteArray& json, QString* error) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (!document.isObject()) {
        *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                         : QStringLiteral("no es un objeto JSON");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    for (const char* key : {"version", "url", "sha256"}) {
        if (!object.value(QLatin1String(key)).isString()) {
            *error = QStringLiteral("falta el texto \"%1\"").arg(QLatin1String(key));
            return std::nullopt;
        }
    }
    const QJsonValue notes = object.value(QLatin1String("notes"));
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString()) {
        *error = QStringLiteral("\"notes\" no es un texto");
        return std::nullopt;
    }
    Release release{object.value(QLatin1String("version")).toString(),
                    QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode),
                    object.value(QLatin1String("sha256")).toString(), notes.toString()};
    // The version names a folder and is compared: only dotted numbers pass.
    if (!isVersion(release.version)) {
        *error = QStringLiteral("versión no válida: \"%1\"").arg(release.version.left(40));
        return std::nullopt;
    }
    if (!release.url.isValid() || release.url.isRelative()) {
        *error = QStringLiteral("\"url\" no es una dirección");
        return std::nullopt;
    }
    return release;
}

QString Updater::current() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

bool Updater::isVersion(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
    return pattern.match(text).hasMatch();
}

bool Updater::isNewer(const QString& a, const QString& b) {
    auto numbers = [](const QString& version) {
        QList<qlonglong> out;
        for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong n = piece.toLongLong(&ok);
            // Only whole decimal numbers count; "3-beta" or "rc1" read as 0.
            const bool decimal = ok && !piece.startsWith(QLatin1Char('+')) &&
                                 !piece.startsWith(QLatin1Char('-')) && piece.trimmed() == piece;
            out.append(decimal ? n : 0);
        }
        return out;
    };
    const QList<qlonglong> x = numbers(a), y = numbers(b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qlonglong p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p > q;
    }
    return false;
}

void Updater::setAvailable(const std::optional<Release>& release) {
    if (release == available_) return;
    available_ = release;
    Q_EMIT availableChanged();
}

void Updater::setPhase(const Phase& phase) {
    if (phase == phase_) return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

void Updater::setLastCheck(const std::optional<QDateTime>& when) {
    if (when == lastCheck_) return;
    lastCheck_ = when;
    Q_EMIT lastCheckChanged();
}

}  // namespace ordivo
