/*
 * Fetches the release feed, validates it and offers the release when it is newer than the running
 * version. check() sets the phase and starts fetch(), whose Transfer collects the body under a
 * size limit and two timers; finishCheck() then decodes the answer and updates the offer, the time
 * of the last check and the phase. Those three change through setters that emit a signal only on a
 * real change. Callbacks arrive through the main loop or the network reply, so they guard against
 * an updater or transfer that has gone.
 */
#include "menu/updater.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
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
    // A loop date of 0 becomes 2001-01-01 00:00 UTC.
    const double seconds = Platform::current().loop().dateNow() + kDateOrigin;
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

}  // namespace

Updater::Installation Updater::Installation::running() {
    // Needs the application object, so an Updater can only be constructed after it. For
    // /opt/Ordivo/app the folder is /opt/Ordivo and the executable app; mid(1) drops the program
    // from the arguments.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return {program.absolutePath(), program.fileName(), QCoreApplication::arguments().mid(1)};
}

Updater::Exit Updater::Exit::application() {
    Exit exit;
    exit.quit = [](std::function<void()> leaving) {
        auto* app = QCoreApplication::instance();
        // Connected before quit() is called, so that the signal finds the handler in place.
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
    // Running means the last update, if any, has started: its previous
    // folder can go.
    removePreviousFolders();
    MainLoop& loop = Platform::current().loop();
    QPointer<Updater> self(this);
    // The first check comes after ten seconds, the others every six hours.
    firstCheck_ = loop.after(firstCheckDelay, [self] {
        if (self) self->check();
    });
    periodic_ = loop.every(checkInterval, [self] {
        if (self) self->check();
    });
}

void Updater::check(std::function<void()> done) {
    MainLoop& loop = Platform::current().loop();
    // Setting the checking phase now would overwrite the download's or install's phase. `done`
    // still runs, posted so that the caller gets it after this call has returned, as with a real
    // check.
    if (phase_.busy()) {
        if (done) loop.post(std::move(done));
        return;
    }
    setPhase({Phase::Kind::checking, {}});
    const QUrl feed(Platform::current().defaults().get(Keys::updateFeed));
    QPointer<Updater> self(this);
    fetch(feed, {limits_.feedBytes, limits_.smallFileDeadline, {}},
          [self, done = std::move(done)](Fetched fetched) {
              // The reply's handlers are disconnected with the updater, but the refusal that
              // fetch() posts for a disallowed address can still arrive later. `done` is not
              // called then.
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
    // A failed check leaves `available_` and the last check's time as they were, so a release
    // found earlier stays on offer.
    if (!release) {
        Log::info(QStringLiteral("actualización: no se pudo revisar (") + error + QLatin1Char(')'));
    } else {
        setLastCheck(loopDate());
        const bool newer = isNewer(release->version, current());
        // A feed with the same or an older version withdraws an earlier offer.
        setAvailable(newer ? release : std::nullopt);
        if (available_) {
            Log::info(QStringLiteral("actualización: hay %1 (tengo %2)")
                          .arg(available_->version, current()));
        }
    }
    // The phase may have moved on while the request ran. Only a phase still at checking returns to
    // idle, so a download's progress state is not wiped out.
    if (phase_.kind == Phase::Kind::checking) setPhase({});
}

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

// One request under way: its bounds, its two timers and what it received.
// Shared by the reply's handlers and the timers.
struct Transfer : std::enable_shared_from_this<Transfer> {
    QPointer<QNetworkReply> reply;
    qint64 maxBytes = 0;
    std::function<QString(const char*, qint64)> write;
    TimerHandle idle;
    TimerHandle deadline;
    QString failure;  // set before aborting; the transfer's error then
    qint64 received = 0;
    QByteArray body;

    void stop(const QString& why) {
        // The first reason stands; later calls change nothing.
        if (!reply || !failure.isEmpty()) return;
        // Stored before abort(), because aborting makes the reply emit finished, and that handler
        // builds the result from `failure`.
        failure = why;
        reply->abort();
    }
    QString tooBig() const {
        return QStringLiteral("el servidor manda más de %1 bytes").arg(maxBytes);
    }
    // The time-out starts again with every byte; the deadline does not.
    void arm() {
        idle.cancel();
        // The transfer owns this timer's handle, so the callback holds only a weak pointer and
        // does not prolong the transfer's life.
        idle = Platform::current().loop().after(Updater::requestTimeout, [self = weak_from_this()] {
            if (auto t = self.lock()) t->stop(QStringLiteral("se agotó el tiempo de espera"));
        });
    }
    void checkAnnouncedSize() {
        // Refuses a large body before reading it. The header may be absent or wrong, so drain()
        // counts the real bytes too.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) stop(tooBig());
    }
    // Reads what has arrived, a bounded piece at a time.
    void drain() {
        char buffer[kReadChunk];
        while (reply && failure.isEmpty()) {
            // Zero means nothing more for now and a negative value an error or the end; both leave
            // the loop, and the next readyRead or the finished handler goes on.
            const qint64 n = reply->read(buffer, kReadChunk);
            if (n <= 0) return;
            received += n;
            // Tested before the piece is stored or written. With the feed's default limit of
            // 16384, exactly that many bytes pass, and one more stops the transfer.
            if (received > maxBytes) return stop(tooBig());
            if (!write) {
                body.append(buffer, n);
            } else if (const QString error = write(buffer, n); !error.isEmpty()) {
                return stop(error);
            }
        }
    }
    Updater::Fetched result() {
        Updater::Fetched fetched;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        fetched.status = status.isValid() ? status.toInt() : 0;
        if (!failure.isEmpty()) {
            // A transfer given up is no answer, whatever came before.
            fetched.status = 0;
            fetched.error = failure;
        } else if (reply->error() != QNetworkReply::NoError) {
            // A 404 arrives here with both its status and an error text, so the caller can tell a
            // server's answer from a broken connection, whose status is 0.
            fetched.error = reply->errorString();
        }
        // Moves the body out, so this gives the full result only once.
        fetched.body = std::move(body);
        return fetched;
    }
};

}  // namespace

void Updater::fetch(const QUrl& url, FetchOptions options, std::function<void(Fetched)> done) {
    if (!isAllowedUrl(url)) {
        // Posted instead of called, so that `done` does not run before fetch() has returned.
        // Status 0 marks it as no answer.
        Platform::current().loop().post([url, done = std::move(done)] {
            done({QStringLiteral("dirección no válida: ") + url.toString().left(200), 0, {}});
        });
        return;
    }
    QNetworkRequest request(url);
    // Bypasses any cache when loading, and the next attribute keeps the answer out of it.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = network_->get(request);
    // Qt holds no more than this much of the body before we read it.
    reply->setReadBufferSize(kReadChunk);

    auto transfer = std::make_shared<Transfer>();
    transfer->reply = reply;
    transfer->maxBytes = options.maxBytes;
    transfer->write = std::move(options.write);
    transfer->deadline = Platform::current().loop().after(
        options.deadline, [weak = std::weak_ptr<Transfer>(transfer)] {
            if (auto t = weak.lock()) t->stop(QStringLiteral("la descarga no terminó a tiempo"));
        });
    // Armed before any data, so a server that accepts the connection and stays silent also times
    // out.
    transfer->arm();
    // The connections to the reply hold the transfer by shared pointer and keep it alive until the
    // reply is deleted.
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [transfer] { transfer->checkAnnouncedSize(); });
    connect(reply, &QNetworkReply::readyRead, this, [transfer] {
        transfer->arm();
        transfer->drain();
    });
    connect(reply, &QNetworkReply::finished, this, [transfer, done = std::move(done)] {
        // Both timers end first, so that neither can stop a transfer already finished.
        transfer->idle.cancel();
        transfer->deadline.cancel();
        transfer->reply->deleteLater();
        // Bytes may still wait in the reply after the last readyRead. This read can itself exceed
        // the limit or fail in the writer, so the result is taken only afterwards.
        if (transfer->failure.isEmpty() && transfer->reply->isOpen()) transfer->drain();
        done(transfer->result());
    });
}

std::optional<Updater::Release> Updater::decode(const QByteArray& json, QString* error) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    // An array is valid JSON but no object, hence the second message for input that parsed without
    // error.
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
    // Notes are optional: absent or null ones become an empty string below.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString()) {
        *error = QStringLiteral("\"notes\" no es un texto");
        return std::nullopt;
    }
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it.
    Release release{object.value(QLatin1String("version")).toString(),
                    QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode),
                    object.value(QLatin1String("sha256")).toString(), notes.toString()};
    // The version is compared and names a folder: no spaces, slashes or
    // control characters.
    if (!isVersion(release.version)) {
        // Shown as one line: the log keeps one message per line.
        QString shown = release.version.left(40);
        for (QChar& c : shown) {
            // A line break in the version would otherwise split the log message.
            if (!c.isPrint()) c = QLatin1Char('?');
        }
        *error = QStringLiteral("versión no válida: \"%1\"").arg(shown);
        return std::nullopt;
    }
    if (!release.url.isValid() || release.url.isRelative()) {
        *error = QStringLiteral("\"url\" no es una dirección");
        return std::nullopt;
    }
    if (!isAllowedUrl(release.url)) {
        *error = QStringLiteral("\"url\" no es una dirección https");
        return std::nullopt;
    }
    return release;
}

QString Updater::current() {
    const QString version = QCoreApplication::applicationVersion();
    // "0" compares lower than any version with a number above zero, so a program without a version
    // is offered such a release.
    return version.isEmpty() ? QStringLiteral("0") : version;
}

bool Updater::isVersion(const QString& text) {
    // Anchored to the whole text; otherwise "1.0/x" would match through its first three
    // characters.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z._+~-]{1,64}")));
    return pattern.match(text).hasMatch();
}

bool Updater::isAllowedUrl(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    // Plain http only where nothing leaves the machine: the tests' own server.
    return scheme == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback());
}

QStringList Updater::relauncher(qint64 pid, const QString& program, const QStringList& arguments) {
    // kill -0 answers while the process exists; the wait is bounded so that
    // a process that never goes (a zombie nobody reaps) cannot keep the new
    // version from starting.
    const QString script =
        QStringLiteral(
            "pid=$1; shift; n=0; "
            "while kill -0 \"$pid\" 2>/dev/null && [ $n -lt %1 ]; do sleep 0.1; n=$((n+1)); done; "
            "exec \"$@\"")
            .arg(relaunchWait * 10);
    // After -c and the script, the shell takes the next argument as $0, so the pid is $1. The
    // shift leaves program and arguments in "$@", whose quotes keep spaces intact. The loop's
    // limit is 30 * 10 = 300 rounds of 0.1 seconds.
    return QStringList{QStringLiteral("-c"), script, QStringLiteral("ordivo-relaunch"),
                       QString::number(pid), program} +
           arguments;
}

bool Updater::isNewer(const QString& a, const QString& b) {
    auto numbers = [](const QString& version) {
        QList<qlonglong> out;
        // Empty pieces are skipped, so "1..2" reads as 1.2.
        for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong n = piece.toLongLong(&ok);
            // Only whole decimal numbers count; "3-beta" or "rc1" read as 0.
            const bool decimal = ok && !piece.startsWith(QLatin1Char('+')) &&
                                 !piece.startsWith(QLatin1Char('-')) && piece.trimmed() == piece;
            // A number too large for qlonglong fails to convert and also counts as 0.
            out.append(decimal ? n : 0);
        }
        return out;
    };
    const QList<qlonglong> x = numbers(a), y = numbers(b);
    // Compared as numbers from the left, so 1.10 is newer than 1.9. Missing pieces count as 0: 1.2
    // and 1.2.0 are equal, and neither is newer.
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qlonglong p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p > q;
    }
    return false;
}

void Updater::setAvailable(const std::optional<Release>& release) {
    if (release == available_) return;
    // Stored before the signal, as the card's refresh() reads the new value back from the updater
    // while handling it.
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
