#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "agents/mcp_tools.h"
#include "platform/main_loop.h"

class QTcpServer;
class QTcpSocket;

namespace ordivo {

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
    void start();
    void accept();

    Platform& platform_;
    MCPTools::Context tools_;
    std::uint16_t wantedPort_;
    QString token_;
    std::unique_ptr<QTcpServer> listener_;
};

// One accepted connection: reads one request, answers it, closes.
class MCPConnection final : public QObject {
    Q_OBJECT
  public:
    MCPConnection(OrdivoMCP& server, QTcpSocket* socket);
    void send(int status, const QByteArray& body);

  private:
    void receive();
    void restartIdleTimer();
    void drop();

    OrdivoMCP& server_;
    QTcpSocket* socket_;
    QByteArray buffer_;
    bool answered_ = false;
    TimerHandle idle_;
};

}  // namespace ordivo
