/*
 * Serves the agent tools over HTTP on the loopback address, behind a token kept in a file.
 * refresh() follows the user's setting and opens or closes the listener, with growing waits while
 * the port is taken. Each accepted socket gets an MCPConnection that moves through reading the
 * header, reading the body, answering and closing; refusal() judges the header before any body is
 * kept, and a refused body is only skipped. A complete request goes to OrdivoMCP::respond(), whose
 * reply comes back through send(). A connection carries one request, and idle timers and size
 * limits bound what a client can hold.
 */
#include "agents/ordivo_mcp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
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
    // 32 draws of one byte each, written as two digits with a leading zero (7 becomes "07"), give
    // 64 characters. loadToken() accepts texts of 32 characters or more, so it keeps such a token
    // on the next start.
    for (int i = 0; i < 32; ++i) {
        const unsigned byte = device() & 0xffU;
        out += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Unlisted statuses read "OK", which suits 200; a new status in refusal() needs its own case here.
QByteArray reason(int status) {
    switch (status) {
        case 202:
            return "Accepted";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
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

std::optional<HTTPRequest> HTTPRequest::parseHead(QByteArrayView head) {
    // Expects the block without its closing blank line. "POST /mcp HTTP/1.1" gives the method and
    // the path; the protocol version is not looked at, and a first line with fewer than two words
    // is rejected.
    const QStringList lines = QString::fromUtf8(head).split(QStringLiteral("\r\n"));
    const QStringList first = lines.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (first.size() < 2) return std::nullopt;
    HTTPRequest request;
    request.method = first[0];
    request.path = first[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splits at the first colon only, so "Host: localhost:80" keeps its port in the value.
        // Lines without a colon are skipped. Names are stored in lower case, so every lookup has
        // to use lower case as well.
        const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        request.headers.insert(lines[i].left(colon).toLower(),
                               MCPTools::detail::trimmedBlanks(lines[i].mid(colon + 1)));
    }
    return request;
}

qsizetype HTTPRequest::contentLength() const {
    bool ok = false;
    // A missing or unreadable value also ends as 0, meaning no body. There is no upper bound here;
    // readHeader() sets it.
    const qlonglong length = headers.value(QStringLiteral("content-length")).toLongLong(&ok);
    // A negative length counts as none.
    return ok && length > 0 ? static_cast<qsizetype>(length) : 0;
}

// Works on a whole buffer at once. The result is empty both for a request that has not fully
// arrived and for a malformed first line, so a caller cannot tell the two apart. Bytes beyond the
// stated length are cut off.
std::optional<HTTPRequest> HTTPRequest::parse(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    std::optional<HTTPRequest> request = parseHead(QByteArrayView(bytes).first(end));
    if (!request) return std::nullopt;
    const qsizetype wanted = request->contentLength();
    const qsizetype start = end + 4;
    if (bytes.size() - start < wanted) return std::nullopt;
    request->body = bytes.mid(start, wanted);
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

// Loads the token, which also rewrites its file, but does not listen yet; that starts with
// refresh().
OrdivoMCP::OrdivoMCP(Platform& platform, MCPTools::Context tools, std::uint16_t port,
                     QObject* parent)
    : QObject(parent),
      platform_(platform),
      tools_(std::move(tools)),
      wantedPort_(port),
      token_(loadToken(tokenFile(platform.paths()))) {}

OrdivoMCP::~OrdivoMCP() {
    retry_.cancel();
    resumeAccepting_.cancel();
}

QString OrdivoMCP::tokenFile(const Paths& paths) {
    return paths.appFolder() + QStringLiteral("/mcp-token");
}

QString OrdivoMCP::loadToken(const QString& file) {
    QString token;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) {
        // A stored token is kept, so agents that were set up with it go on working after a
        // restart. One that is too short or damaged is replaced by a new one.
        const QByteArray bytes = in.readAll();
        const QString text = QString::fromUtf8(bytes).trimmed();
        // Bytes that are not UTF-8 decode with replacement characters.
        if (text.size() >= 32 && !text.contains(QChar::ReplacementCharacter)) token = text;
    }
    if (token.isEmpty()) token = newToken();
    QDir().mkpath(QFileInfo(file).path());
    // The old file must go first: NewOnly fails on an existing file, and writing into it would
    // keep whatever permissions it had.
    QFile::remove(file);
    QFile out(file);
    // Created owner-only from the start, so the token is never readable by others.
    if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.write(token.toUtf8());
    }
    out.close();
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Returned even if the file could not be written; the token then holds for this run only.
    return token;
}

// The text contains the token in clear, so it should not be logged. It names the standard port,
// not the one port() reports.
QString OrdivoMCP::claudeCommand() const {
    return QStringLiteral("claude mcp add --transport http ordivo ") + kAddress.arg(kPort) +
           QStringLiteral(" --header \"Authorization: Bearer ") + token_ + QLatin1Char('"');
}

bool OrdivoMCP::listening() const {
    return listener_ && listener_->isListening();
}

// The port really in use, which differs from the wanted one when that is 0 and the system picks a
// free port.
std::uint16_t OrdivoMCP::port() const {
    return listening() ? listener_->serverPort() : 0;
}

QString OrdivoMCP::listenAddress() const {
    return listening() ? listener_->serverAddress().toString() : QString();
}

// Brings the listener in line with the setting and can be called at any time. On and already
// listening changes nothing; on while waiting for a retry tries again at once.
void OrdivoMCP::refresh() {
    const bool on = platform_.defaults().get(Keys::mcpServer);
    if (on && !listener_) {
        retry_.cancel();
        start();
    } else if (!on && listener_) {
        // Only the listener goes. Accepted sockets belong to the server and finish their answers.
        listener_.reset();
        resumeAccepting_.cancel();
        Log::info(QStringLiteral("mcp: apagado"));
    } else if (!on) {
        // Switched off while waiting for the port: the retry is dropped and the waits start over,
        // so switching on later begins with the short delay and is logged again.
        retry_.cancel();
        retryDelay_ = kFirstRetry;
        quietRetries_ = false;
    }
}

void OrdivoMCP::start() {
    auto listener = std::make_unique<QTcpServer>();
    // Room for bursts of agents connecting at once.
    listener->setListenBacklogSize(256);
    // Binds to the IPv4 loopback address only, so other computers cannot connect. On failure the
    // local listener is destroyed and listener_ stays null, which refresh() and the retry rely on
    // to mean "not listening".
    if (!listener->listen(QHostAddress(QHostAddress::LocalHost), wantedPort_)) {
        return retryLater(listener->errorString());
    }
    retryDelay_ = kFirstRetry;
    quietRetries_ = false;
    connect(listener.get(), &QTcpServer::newConnection, this, &OrdivoMCP::accept);
    connect(listener.get(), &QTcpServer::acceptError, this, &OrdivoMCP::acceptFailed);
    listener_ = std::move(listener);
    Log::info(QStringLiteral("mcp: escuchando en ") + kAddress.arg(listener_->serverPort()));
}

// The port may be held by a program that lets it go later (an earlier run
// still closing): tried again after 1, 2, 4 … s, then every minute, and
// logged until the waits stop growing.
void OrdivoMCP::retryLater(const QString& error) {
    const double wait = retryDelay_;
    if (!quietRetries_) {
        Log::info(
            QStringLiteral("mcp: el servidor falló (%1); reintento en %2 s").arg(error).arg(wait));
    }
    // Set after the logging above, so the first wait of full length is still logged and the later
    // ones are not. With a limit of 60 s, a wait of 32 s is followed by 60, not 64.
    quietRetries_ = wait >= kLongestRetry;
    retryDelay_ = std::min(wait * 2, kLongestRetry);
    const QPointer<OrdivoMCP> self(this);
    retry_ = platform_.loop().after(wait, [self] {
        // Much can change during the wait: the server may be gone, refresh() may have started a
        // listener, or the setting may be off.
        if (!self || self->listener_) return;
        if (self->platform_.defaults().get(Keys::mcpServer)) self->start();
    });
}

void OrdivoMCP::accept() {
    // One newConnection signal can stand for several waiting sockets, so all of them are taken.
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        // Owned by the server, not the listener: switching off lets accepted
        // connections finish.
        socket->setParent(this);
        if (!makeRoom()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The connection is a child of its socket and goes with it; the list holds only guarded
        // pointers, which makeRoom() clears out.
        connections_.append(new MCPConnection(*this, socket));
    }
}

bool OrdivoMCP::makeRoom() {
    // Runs first so that finished connections do not count towards the limit, and so that the loop
    // below meets no null pointer.
    connections_.removeIf([](const QPointer<MCPConnection>& c) {
        return !c || c->state() == MCPConnection::State::closed;
    });
    if (connections_.size() < kMaxConnections) return true;
    MCPConnection* quietest = nullptr;
    // Only a connection still sending its request can be given up; one being answered is left
    // alone. Among incomplete ones with the stamps 12, 7 and 9, the one with 7 has been silent
    // longest and goes. If there is none, the newcomer is turned away.
    for (const QPointer<MCPConnection>& c : std::as_const(connections_)) {
        if (c->incomplete() && (!quietest || c->lastHeard() < quietest->lastHeard())) {
            quietest = c;
        }
    }
    if (!quietest) return false;
    // drop() only schedules the deletion, so the pointer can still be used to remove the entry.
    quietest->drop();
    connections_.removeOne(quietest);
    return true;
}

// Out of file descriptors the listener stops accepting; it starts again a
// moment later, when connections have had time to close.
void OrdivoMCP::acceptFailed() {
    // The error can be signalled repeatedly; one pending restart is enough and keeps the log
    // short.
    if (resumeAccepting_.active()) return;
    Log::info(QStringLiteral("mcp: no pude aceptar una conexión (%1)")
                  .arg(listener_ ? listener_->errorString() : QString()));
    const QPointer<OrdivoMCP> self(this);
    resumeAccepting_ = platform_.loop().after(0.5, [self] {
        // In that half second the setting may have been switched off, which removes the listener.
        if (self && self->listener_) self->listener_->resumeAccepting();
    });
}

int OrdivoMCP::connectionCount() const {
    int n = 0;
    for (const QPointer<MCPConnection>& c : connections_) {
        if (c && c->state() != MCPConnection::State::closed) ++n;
    }
    return n;
}

qsizetype OrdivoMCP::bufferedBytes() const {
    qsizetype n = 0;
    for (const QPointer<MCPConnection>& c : connections_) {
        if (c) n += c->buffered();
    }
    return n;
}

bool OrdivoMCP::acceptsHost(const QString& host) const {
    // A request without a Host header passes. Otherwise the name must be a loopback one, so a web
    // page whose own domain has been pointed at this computer is refused, as the browser sends
    // that domain here.
    if (host.isEmpty()) return true;
    const QString lower = host.toLower();
    QString name = lower;
    std::optional<QString> port;
    const qsizetype colon = lower.lastIndexOf(QLatin1Char(':'));
    // A colon separates a port only if it comes after the closing bracket of an IPv6 address.
    // "[::1]:80" splits into "[::1]" and "80", while "[::1]" alone keeps its colons and has no
    // port.
    if (colon >= 0 && colon > lower.lastIndexOf(QLatin1Char(']'))) {
        name = lower.left(colon);
        port = lower.mid(colon + 1);
    }
    if (name != QStringLiteral("127.0.0.1") && name != QStringLiteral("localhost") &&
        name != QStringLiteral("[::1]")) {
        return false;
    }
    // After the listener is closed, accepted connections may still be sending, so the wanted port
    // stands in. Ports are compared as text.
    const std::uint16_t ours = listening() ? listener_->serverPort() : wantedPort_;
    return !port || *port == QString::number(ours);
}

bool OrdivoMCP::acceptsOrigin(const QString& origin) {
    if (origin.isEmpty() || origin == QStringLiteral("null")) return true;
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))) {
        return false;
    }
    // QUrl::host() leaves out the port and the brackets of an IPv6 address, hence "::1" here but
    // "[::1]" in acceptsHost(). A local page may use any port.
    const QString host = url.host().toLower();
    return host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost") ||
           host == QStringLiteral("::1");
}

// Needs the header alone, so readHeader() can decide before the body arrives. The order matters: a
// foreign host gets 403 whatever else it sends, and a GET without the token gets 401, not 405.
std::optional<std::pair<int, QByteArray>> OrdivoMCP::refusal(const HTTPRequest& head) const {
    if (!acceptsHost(head.headers.value(QStringLiteral("host"))) ||
        !acceptsOrigin(head.headers.value(QStringLiteral("origin")))) {
        return std::pair{
            403, QByteArrayLiteral("{\"error\":\"solo se atiende a 127.0.0.1 y localhost\"}")};
    }
    // A prefix test, so "/mcp/" and "/mcp?x=1" are let through as well.
    if (!head.path.startsWith(QStringLiteral("/mcp"))) return std::pair{404, QByteArray()};
    const QByteArray expected = QByteArrayLiteral("Bearer ") + token_.toUtf8();
    const auto auth = head.headers.constFind(QStringLiteral("authorization"));
    if (auth == head.headers.cend() || !sameSecret(auth->toUtf8(), expected)) {
        return std::pair{401, QByteArrayLiteral("{\"error\":\"falta la llave de Ordivo\"}")};
    }
    if (head.method != QStringLiteral("POST")) return std::pair{405, QByteArray()};
    return std::nullopt;
}

void OrdivoMCP::respond(const HTTPRequest& request, Reply done) {
    // A connection has already made this check on the header; repeating it covers any caller that
    // passes in a whole request directly.
    if (const auto refused = refusal(request)) return done(refused->first, refused->second);
    handle(request.body, [done = std::move(done)](std::optional<QByteArray> answer) {
        if (answer) {
            done(200, *answer);
        } else {
            // No answer from handle() means there is nothing to send back, so the client gets 202
            // with an empty body.
            done(202, {});
        }
    });
}

bool OrdivoMCP::sameSecret(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::max(a.size(), b.size());
    // Runs over the longer length and never stops early, so the time taken does not show where the
    // first difference is. Missing bytes count as 0, so without the length test here "ab" would
    // equal "ab" followed by a zero byte.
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
    : QObject(socket), server_(server), socket_(socket), lastHeard_(server.stamp()) {
    // Limits what Qt reads ahead. The rest waits in the system's buffers, and TCP slows the sender
    // down.
    socket_->setReadBufferSize(OrdivoMCP::kSocketBuffer);
    connect(socket_, &QTcpSocket::readyRead, this, &MCPConnection::receive);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (incomplete()) drop();
    });
    restartIdleTimer();
    // Bytes may have arrived before readyRead was connected, and no further signal would announce
    // them.
    receive();
}

MCPConnection::~MCPConnection() {
    idle_.cancel();
}

qsizetype MCPConnection::buffered() const {
    if (state_ == State::closed) return 0;
    // Counts the capacity, not the size, because that is the memory actually held, plus what the
    // socket has read ahead.
    return buffer_.capacity() + socket_->bytesAvailable();
}

void MCPConnection::restartIdleTimer() {
    idle_.cancel();
    QPointer<MCPConnection> self(this);
    idle_ = Platform::current().loop().after(OrdivoMCP::kIdleSeconds, [self] {
        // While the server works on an answer, the silence is not the client's, so that state is
        // exempt. The timer still covers reading, refusing and closing.
        if (self && self->state_ != State::closed && self->state_ != State::answering) {
            self->drop();
        }
    });
}

void MCPConnection::drop() {
    if (state_ == State::closed) return;
    idle_.cancel();
    // Set before abort(), which can emit disconnected at once; the handlers then find the
    // connection already closed. The socket is deleted later, since this may be running inside one
    // of its own signals, and it takes this object with it.
    state_ = State::closed;
    buffer_ = QByteArray();
    socket_->abort();
    socket_->deleteLater();
}

void MCPConnection::receive() {
    // One delivery can hold the end of the header and part of the body, so the state is looked at
    // again on each pass. A step returns false when it dropped the connection or got no bytes, and
    // looping on would not help.
    while (incomplete() && socket_->bytesAvailable() > 0) {
        lastHeard_ = server_.stamp();
        bool read = true;
        if (state_ == State::header) {
            read = readHeader();
        } else if (state_ == State::body) {
            read = readBody();
        } else {
            read = skipBody();
        }
        if (!read) break;
    }
    if (incomplete()) restartIdleTimer();
}

// Reads no further than the longest header block allows, looks for its end
// only in what was added, and settles the request once it is there.
bool MCPConnection::readHeader() {
    // The 4 extra bytes are the blank line, so a header of exactly the maximum length still fits
    // together with its end mark.
    const qsizetype room = OrdivoMCP::kMaxHeader + 4 - buffer_.size();
    if (room <= 0) {
        drop();
        return false;
    }
    const qsizetype had = buffer_.size();
    const qint64 wanted = std::min<qint64>(socket_->bytesAvailable(), room);
    buffer_.resize(had + wanted);
    const qint64 got = socket_->read(buffer_.data() + had, wanted);
    // The buffer was enlarged to read in place and is cut back to what came; read() returns -1 on
    // an error, which must not shrink it below its old size.
    buffer_.resize(had + std::max<qint64>(got, 0));
    if (got <= 0) {
        drop();
        return false;
    }
    // Goes back 3 bytes because the end mark may be split between two reads. If 100 bytes end with
    // its first three characters and the last one comes next, the search starts at 97 and finds it
    // there.
    const qsizetype end = buffer_.indexOf("\r\n\r\n", std::max<qsizetype>(searched_ - 3, 0));
    if (end < 0) {
        searched_ = buffer_.size();
        if (buffer_.size() >= OrdivoMCP::kMaxHeader + 4) {
            drop();
            return false;
        }
        return true;
    }
    std::optional<HTTPRequest> head = HTTPRequest::parseHead(QByteArrayView(buffer_).first(end));
    if (!head) {
        drop();
        return false;
    }
    request_ = std::move(*head);
    bodyStart_ = end + 4;
    bodyLength_ = request_.contentLength();
    // What came along with the header, without anything beyond the body. For a refused request
    // with a length of 500 and 120 bytes here, 380 remain to be skipped.
    const qsizetype arrived = std::min(buffer_.size() - bodyStart_, bodyLength_);
    if (const auto refused = server_.refusal(request_)) {
        // Nothing of a refused body is kept; the answer waits for all of it,
        // so the client reads it before the connection closes.
        refusal_ = *refused;
        skipping_ = bodyLength_ - arrived;
        buffer_ = QByteArray();
        state_ = State::refusing;
        // With no body, or all of it already here, no further bytes would trigger the answer, so
        // it goes out now.
        if (skipping_ == 0) send(refusal_.first, refusal_.second);
        return true;
    }
    // Written as a subtraction because adding bodyStart_ to a huge stated length could overflow.
    if (bodyLength_ > OrdivoMCP::kMaxBuffer - bodyStart_) {
        drop();
        return false;
    }
    // Bytes after the body (a pipelined request) are ignored.
    buffer_.remove(0, bodyStart_);
    buffer_.truncate(arrived);
    state_ = State::body;
    // Called directly because the body may be empty or complete already; the loop in receive()
    // stops when the socket has no bytes left and would never finish such a request.
    return readBody();
}

bool MCPConnection::readBody() {
    const qsizetype had = buffer_.size();
    // Asks for no more than the body still lacks. Zero is normal here, right after the header or
    // when the whole body came with it.
    const qint64 wanted = std::min<qint64>(socket_->bytesAvailable(), bodyLength_ - had);
    if (wanted > 0) {
        buffer_.resize(had + wanted);
        const qint64 got = socket_->read(buffer_.data() + had, wanted);
        buffer_.resize(had + std::max<qint64>(got, 0));
        if (got <= 0) return false;
    }
    if (buffer_.size() < bodyLength_) return true;
    // One request per connection: what follows its body is ignored.
    state_ = State::answering;
    idle_.cancel();
    // Hands the body over and leaves an empty buffer, so its memory no longer counts in
    // buffered(). The state was changed first because respond() may call back before it returns.
    request_.body = std::exchange(buffer_, QByteArray());
    QPointer<MCPConnection> self(this);
    server_.respond(request_, [self](int status, const QByteArray& body) {
        // The answer can arrive after the client has gone and this object has been deleted; it is
        // then discarded.
        if (self) self->send(status, body);
    });
    return true;
}

bool MCPConnection::skipBody() {
    // Throws the bytes away without storing them, however long the stated body is, and never goes
    // past its end.
    const qint64 skipped = socket_->skip(std::min<qint64>(socket_->bytesAvailable(), skipping_));
    if (skipped <= 0) return false;
    skipping_ -= skipped;
    if (skipping_ == 0) send(refusal_.first, refusal_.second);
    return true;
}

void MCPConnection::send(int status, const QByteArray& body) {
    // Only the first reply counts; a late one after closing has begun is ignored.
    if (state_ == State::closed || state_ == State::closing) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n";
    if (socket_->state() != QAbstractSocket::ConnectedState) return drop();
    // Set before the disconnect below, which may finish at once, so that the disconnected handler
    // from the constructor does not take the connection for an incomplete one.
    state_ = State::closing;
    socket_->write(head + body);
    // A client that never reads its reply does not hold the connection.
    restartIdleTimer();
    // Closes once everything is written; the socket then goes.
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        idle_.cancel();
        state_ = State::closed;
        socket_->deleteLater();
    });
    // Unlike abort(), this sends the pending bytes before closing. The handler above is connected
    // first so that an immediate disconnect is not missed.
    socket_->disconnectFromHost();
}

}  // namespace ordivo
