#include "agents/ordivo_mcp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <random>

#include "agents/mcp_tools_internal.h"
#include "app/defaults_keys.h"
#include "app/log.h"
#include "platform/defaults.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

const QString kAddress = QStringLiteral("http://127.0.0.1:%1/mcp");

QString newToken() {
    // Reads the kernel's random source: a secret, not a simulation seed.
    std::random_device device;
    QString out;
    for (int i = 0; i < 32; ++i) {
        const unsigned byte = device() & 0xffU;
        out += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QByteArray reason(int status) {
    switch (status) {
        case 202:
            return "Accepted";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        default:
            return "OK";
    }
}

}  // namespace

// ---- HTTPRequest -----------------------------------------------------------

std::optional<HTTPRequest> HTTPRequest::parse(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    const QStringList lines = QString::fromUtf8(bytes.left(end)).split(QStringLiteral("\r\n"));
    const QStringList first = lines.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (first.size() < 2) return std::nullopt;
    HTTPRequest request;
    request.method = first[0];
    request.path = first[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        request.headers.insert(lines[i].left(colon).toLower(),
                               MCPTools::detail::trimmedBlanks(lines[i].mid(colon + 1)));
    }
    bool ok = false;
    const qlonglong length =
        request.headers.value(QStringLiteral("content-length")).toLongLong(&ok);
    // A negative length counts as none.
    const qsizetype wanted = ok && length > 0 ? static_cast<qsizetype>(length) : 0;
    const qsizetype start = end + 4;
    if (bytes.size() - start < wanted) return std::nullopt;
    request.body = bytes.mid(start, wanted);
    return request;
}

// ---- OrdivoMCP -------------------------------------------------------------

OrdivoMCP& OrdivoMCP::shared() {
    static QPointer<OrdivoMCP> instance;
    Platform& platform = Platform::current();
    Defaults& owner = platform.defaults();
    // The previous context's server went with its defaults.
    if (!instance || instance->parent() != &owner) {
        instance = new OrdivoMCP(platform, MCPTools::Context::fromAppState(), kPort, &owner);
    }
    return *instance;
}

OrdivoMCP::OrdivoMCP(Platform& platform, MCPTools::Context tools, std::uint16_t port,
                     QObject* parent)
    : QObject(parent),
      platform_(platform),
      tools_(std::move(tools)),
      wantedPort_(port),
      token_(loadToken(tokenFile(platform.paths()))) {}

OrdivoMCP::~OrdivoMCP() = default;

QString OrdivoMCP::tokenFile(const Paths& paths) {
    return paths.appFolder() + QStringLiteral("/mcp-token");
}

QString OrdivoMCP::loadToken(const QString& file) {
    QString token;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.readAll();
        const QString text = QString::fromUtf8(bytes).trimmed();
        // Bytes that are not UTF-8 decode with replacement characters.
        if (text.size() >= 32 && !text.contains(QChar::ReplacementCharacter)) token = text;
    }
    if (token.isEmpty()) token = newToken();
    QDir().mkpath(QFileInfo(file).path());
    QFile::remove(file);
    QFile out(file);
    // Created owner-only from the start, so the token is never readable by others.
    if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.write(token.toUtf8());
    }
    out.close();
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return token;
}

QString OrdivoMCP::claudeCommand() const {
    return QStringLiteral("claude mcp add --transport http ordivo ") + kAddress.arg(kPort) +
           QStringLiteral(" --header \"Authorization: Bearer ") + token_ + QLatin1Char('"');
}

bool OrdivoMCP::listening() const {
    return listener_ && listener_->isListening();
}

std::uint16_t OrdivoMCP::port() const {
    return listening() ? listener_->serverPort() : 0;
}

QString OrdivoMCP::listenAddress() const {
    return listening() ? listener_->serverAddress().toString() : QString();
}

void OrdivoMCP::refresh() {
    const bool on = platform_.defaults().get(Keys::mcpServer);
    if (on && !listener_) {
        start();
    } else if (!on && listener_) {
        listener_.reset();
        Log::info(QStringLiteral("mcp: apagado"));
    }
}

void OrdivoMCP::start() {
    auto listener = std::make_unique<QTcpServer>();
    // Room for bursts of agents connecting at once.
    listener->setListenBacklogSize(256);
    if (!listener->listen(QHostAddress(QHostAddress::LocalHost), wantedPort_)) {
        // Nothing is kept, so the next refresh with the setting on tries again.
        Log::info(QStringLiteral("mcp: el servidor falló (%1)").arg(listener->errorString()));
        return;
    }
    connect(listener.get(), &QTcpServer::newConnection, this, &OrdivoMCP::accept);
    listener_ = std::move(listener);
    Log::info(QStringLiteral("mcp: escuchando en ") + kAddress.arg(listener_->serverPort()));
}

void OrdivoMCP::accept() {
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        // Owned by the server, not the listener: switching off lets accepted
        // connections finish.
        socket->setParent(this);
        new MCPConnection(*this, socket);
    }
}

void OrdivoMCP::respond(const HTTPRequest& request, Reply done) {
    if (!request.path.startsWith(QStringLiteral("/mcp"))) return done(404, {});
    const QByteArray expected = QByteArrayLiteral("Bearer ") + token_.toUtf8();
    const auto auth = request.headers.constFind(QStringLiteral("authorization"));
    if (auth == request.headers.cend() || !sameSecret(auth->toUtf8(), expected)) {
        return done(401, QByteArrayLiteral("{\"error\":\"falta la llave de Ordivo\"}"));
    }
    if (request.method != QStringLiteral("POST")) return done(405, {});
    handle(request.body, [done = std::move(done)](std::optional<QByteArray> answer) {
        if (answer) {
            done(200, *answer);
        } else {
            done(202, {});
        }
    });
}

bool OrdivoMCP::sameSecret(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::max(a.size(), b.size());
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0;
}

// ---- MCPConnection ---------------------------------------------------------

MCPConnection::MCPConnection(OrdivoMCP& server, QTcpSocket* socket)
    : QObject(socket), server_(server), socket_(socket) {
    connect(socket_, &QTcpSocket::readyRead, this, &MCPConnection::receive);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!answered_) drop();
    });
    restartIdleTimer();
    receive();
}

void MCPConnection::restartIdleTimer() {
    idle_.cancel();
    QPointer<MCPConnection> self(this);
    idle_ = Platform::current().loop().after(OrdivoMCP::kIdleSeconds, [self] {
        if (self && !self->answered_) self->drop();
    });
}

void MCPConnection::drop() {
    idle_.cancel();
    answered_ = true;
    socket_->abort();
    socket_->deleteLater();
}

void MCPConnection::receive() {
    if (answered_) return;
    // At most 1 MiB a read, the limit checked after each: a request is
    // answered if it completes within the read that passes the limit.
    constexpr qint64 kChunk = 1024 * 1024;
    std::optional<HTTPRequest> request;
    do {
        buffer_ += socket_->read(kChunk);
        request = HTTPRequest::parse(buffer_);
        if (!request && buffer_.size() > OrdivoMCP::kMaxBuffer) return drop();
    } while (!request && socket_->bytesAvailable() > 0);
    if (!request) return restartIdleTimer();
    // One request per connection: what follows its body is ignored.
    answered_ = true;
    idle_.cancel();
    buffer_.clear();
    QPointer<MCPConnection> self(this);
    server_.respond(*request, [self](int status, const QByteArray& body) {
        if (self) self->send(status, body);
    });
}

void MCPConnection::send(int status, const QByteArray& body) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n";
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        socket_->deleteLater();
        return;
    }
    socket_->write(head + body);
    // Closes once everything is written; the socket then goes.
    connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
    socket_->disconnectFromHost();
}

}  // namespace ordivo
