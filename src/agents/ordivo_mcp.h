#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "agents/mcp_tools.h"
#include "platform/main_loop.h"

class QTcpServer;
class QTcpSocket;

namespace ordivo {

class MCPConnection;
class Paths;
class Platform;

// One HTTP/1.1 request as the agent server reads it.
struct HTTPRequest {
    QString method;  // as sent
    QString path;    // query string included
    // Names lower-cased, values trimmed; a repeated name keeps the last value.
    QHash<QString, QString> headers;
    QByteArray body;

    // None while `bytes` do not hold a whole request yet (header block up to
    // CR LF CR LF, then Content-Length bytes of body).
    static std::optional<HTTPRequest> parse(const QByteArray& bytes);
    // The request line and headers of a header block (the bytes before CR LF
    // CR LF); none when its request line has fewer than two words. No body.
    static std::optional<HTTPRequest> parseHead(QByteArrayView head);
    // The body's length as "content-length" gives it; 0 when absent, not a
    // number or negative.
    qsizetype contentLength() const;
};

// The local agent server: JSON-RPC 2.0 over HTTP POST to "/mcp" on the
// loopback interface only, each request authorised by the bearer token kept
// in "mcp-token". One request per connection.
class OrdivoMCP final : public QObject {
    Q_OBJECT
  public:
    static constexpr std::uint16_t kPort = 47821;
    // Connections that send nothing for this long are closed.
    static constexpr double kIdleSeconds = 30;
    static constexpr qsizetype kMaxBuffer = 8 * 1024 * 1024;
    // Connections held at once. At the cap a newcomer takes the place of the
    // connection that has sent nothing for longest while its request is still
    // incomplete; when every one is being answered the newcomer is closed.
    static constexpr int kMaxConnections = 64;
    // A header block longer than this closes its connection.
    static constexpr qsizetype kMaxHeader = 64 * 1024;
    // What a socket buffers ahead of the server's reads: a client cannot
    // make it hold more, since the system then stops taking its bytes.
    static constexpr qsizetype kSocketBuffer = 64 * 1024;
    // What a connection buffers before the token is checked: its header
    // block and the socket's buffer, since the body of a refused request is
    // read and thrown away. All connections together hold at most this.
    static constexpr qsizetype kUnauthorisedBudget =
        kMaxConnections * (kMaxHeader + 4 + kSocketBuffer);
    // Waits between attempts to listen while the port is taken.
    static constexpr double kFirstRetry = 1;
    static constexpr double kLongestRetry = 60;

    // The server of the current platform context; made (and its token file
    // written) on first use.
    static OrdivoMCP& shared();

    // `port` 0 takes any free port (tests); the tools read `tools`.
    OrdivoMCP(Platform& platform, MCPTools::Context tools, std::uint16_t port = kPort,
              QObject* parent = nullptr);
    ~OrdivoMCP() override;

    // Applies "mcpServer": starts the listener when on and none is
    // listening, stops it when off.
    void refresh();

    QString token() const { return token_; }
    QString claudeCommand() const;
    bool listening() const;
    // The port listened on; 0 while off.
    std::uint16_t port() const;
    QString listenAddress() const;

    using Reply = std::function<void(int status, const QByteArray& body)>;
    // Routes one request to a status and body.
    void respond(const HTTPRequest& request, Reply done);
    // The answer to a request whose header block already settles it (wrong
    // host or origin, path, token or method); none when its body is wanted.
    std::optional<std::pair<int, QByteArray>> refusal(const HTTPRequest& head) const;
    // Whether a "Host" value names this server on the loopback interface
    // (127.0.0.1, localhost or [::1], with this server's port or none); an
    // absent one passes. Another name is what a page reaching us through a
    // rebound DNS name sends.
    bool acceptsHost(const QString& host) const;
    // Whether an "Origin" value may drive the server: none, "null" or a page
    // of the loopback interface.
    static bool acceptsOrigin(const QString& origin);

    // The connections held now, and the bytes they keep buffered.
    int connectionCount() const;
    qsizetype bufferedBytes() const;
    // The JSON-RPC reply to one body; none for a notification.
    void handle(const QByteArray& body, std::function<void(std::optional<QByteArray>)> done);

    // Compact JSON with sorted keys; a reply that cannot be written becomes
    // an internal-error reply for the same id.
    static QByteArray encode(const QJsonObject& reply);
    // Compares without returning early, so the time taken tells nothing of
    // how much of a guess was right.
    static bool sameSecret(const QByteArray& a, const QByteArray& b);
    static QString tokenFile(const Paths& paths);
    // The trimmed content of `file` when it has 32 characters or more, else a
    // new random token; the file is (re)written with mode 0600 either way.
    static QString loadToken(const QString& file);

  private:
    friend class MCPConnection;

    void start();
    void retryLater(const QString& error);
    void accept();
    void acceptFailed();
    // Makes a place for one more connection; false when none can be made.
    bool makeRoom();
    // A number that grows with every read of any connection.
    std::uint64_t stamp() { return ++stamps_; }

    Platform& platform_;
    MCPTools::Context tools_;
    std::uint16_t wantedPort_;
    QString token_;
    std::unique_ptr<QTcpServer> listener_;
    QList<QPointer<MCPConnection>> connections_;
    std::uint64_t stamps_ = 0;
    double retryDelay_ = kFirstRetry;
    // Once the waits stop growing, further failures are not logged.
    bool quietRetries_ = false;
    TimerHandle retry_;
    TimerHandle resumeAccepting_;
};

// One accepted connection: reads one request, answers it, closes. The
// header block is searched only in the bytes that arrive and parsed once.
class MCPConnection final : public QObject {
    Q_OBJECT
  public:
    MCPConnection(OrdivoMCP& server, QTcpSocket* socket);
    ~MCPConnection() override;
    void send(int status, const QByteArray& body);

    enum class State {
        header,     // reading the header block
        body,       // reading the body of an authorised request
        refusing,   // reading and dropping the body of a refused request
        answering,  // the request is being answered
        closing,    // the reply is being written
        closed,
    };
    State state() const { return state_; }
    // Still waiting for its request: may give its place to a newcomer.
    bool incomplete() const {
        return state_ == State::header || state_ == State::body || state_ == State::refusing;
    }
    std::uint64_t lastHeard() const { return lastHeard_; }
    qsizetype buffered() const;
    void drop();

  private:
    void receive();
    // Each reads what its state wants; false when nothing could be read
    // (or the connection went).
    bool readHeader();
    bool readBody();
    bool skipBody();
    void restartIdleTimer();

    OrdivoMCP& server_;
    QTcpSocket* socket_;
    QByteArray buffer_;
    State state_ = State::header;
    // Where the search for the end of the header block goes on.
    qsizetype searched_ = 0;
    // The header block's request, once read, and where its body starts.
    HTTPRequest request_;
    qsizetype bodyStart_ = 0;
    qsizetype bodyLength_ = 0;
    // Bytes of a refused request's body still to come, and its answer.
    qsizetype skipping_ = 0;
    std::pair<int, QByteArray> refusal_;
    std::uint64_t lastHeard_ = 0;
    TimerHandle idle_;
};

}  // namespace ordivo
