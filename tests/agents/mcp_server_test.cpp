// The agent server over real loopback sockets: the listener, the request
// reader and its limits, routing, the token file and the JSON-RPC methods.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <limits>

#include "agents/mcp_client.h"
#include "agents/ordivo_mcp.h"
#include "app/defaults_keys.h"
#include "platform/paths.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

using namespace ordivo;
using test::bodyOf;
using test::exchange;
using test::logCount;
using test::post;

namespace {

struct McpServerTest : ::testing::Test {
    sim::SimPlatform platform;
    sim::VirtualMainLoop& clock = platform.clock();
    std::unique_ptr<OrdivoMCP> server;

    // A server on a free port (tests run side by side), switched on.
    OrdivoMCP& start(std::uint16_t port = 0) {
        platform.defaults().set(Keys::mcpServer, true);
        server = std::make_unique<OrdivoMCP>(platform, MCPTools::Context(), port);
        server->refresh();
        return *server;
    }
    QByteArray token() const { return server->token().toUtf8(); }
    QByteArray call(const QByteArray& body) {
        return exchange(clock, server->port(), {post("/mcp", body, token())});
    }
    QByteArray rpc(const QByteArray& body) { return bodyOf(call(body)); }
    int connections() const { return server->findChildren<MCPConnection*>().size(); }
    void pumpUntil(const std::function<bool()>& ready) {
        for (int i = 0; i < 20000 && !ready(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.runPending();
        }
    }
};

TEST_F(McpServerTest, RoutesByPathTokenAndMethod) {
    start();
    ASSERT_TRUE(server->listening());
    EXPECT_EQ(server->listenAddress(), QStringLiteral("127.0.0.1"));
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const QByteArray wrong = QByteArray(token().size(), 'a');
    struct Case {
        QByteArray request;
        QByteArray statusLine;
        QByteArray body;
    } cases[] = {
        {post("/mcp", ping, {}), "HTTP/1.1 401 Unauthorized",
         R"({"error":"falta la llave de Ordivo"})"},
        {post("/mcp", ping, wrong), "HTTP/1.1 401 Unauthorized",
         R"({"error":"falta la llave de Ordivo"})"},
        {post("/mcp", ping, token()).replace("Bearer", "bearer"), "HTTP/1.1 401 Unauthorized",
         R"({"error":"falta la llave de Ordivo"})"},
        {post("/mcp", {}, token(), "GET"), "HTTP/1.1 405 Method Not Allowed", ""},
        {post("/x", ping, {}), "HTTP/1.1 404 Not Found", ""},
        {post("/mcp/more?x=1", ping, token()), "HTTP/1.1 200 OK",
         R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        {post("/mcp", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", token()),
         "HTTP/1.1 202 Accepted", ""},
    };
    for (const Case& c : cases) {
        const QByteArray reply = exchange(clock, server->port(), {c.request});
        EXPECT_TRUE(reply.startsWith(c.statusLine + "\r\n"))
            << c.request.constData() << reply.constData();
        EXPECT_EQ(bodyOf(reply), c.body) << c.request.constData();
        EXPECT_TRUE(
            reply.contains("\r\nContent-Length: " + QByteArray::number(c.body.size()) + "\r\n"));
        EXPECT_TRUE(reply.contains("\r\nContent-Type: application/json\r\n"));
        EXPECT_TRUE(reply.contains("\r\nConnection: close\r\n"));
    }
}

TEST_F(McpServerTest, AnswersTheMethodsInCompactSortedJson) {
    start();
    const QByteArray invalid =
        R"({"error":{"code":-32700,"message":"Invalid JSON"},"id":null,"jsonrpc":"2.0"})";
    struct Case {
        QByteArray body;
        QByteArray reply;
    } cases[] = {
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", invalid},
        {R"({"jsonrpc":"2.0","id":7})", invalid},
        {"", invalid},
        {"{nope", invalid},
        {R"({"id":"a","method":"notifications/initialized"})",
         R"({"error":{"code":-32601,"message":"Unknown method notifications/initialized"},"id":"a","jsonrpc":"2.0"})"},
        {R"({"id":null,"method":"ping","params":[1]})",
         R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {R"({"id":2,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})",
         R"({"id":2,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"instructions":"Ordivo sees the windows on this computer. list_windows gives each window's id; capture_window captures it (and shows it); read_text reads its text. Captures are saved in the Ordivo Captures folder.","protocolVersion":"1999-01-01","serverInfo":{"name":"ordivo","version":")" ORDIVO_VERSION
         R"("}}})"},
        {R"({"id":3,"method":"initialize"})",
         R"({"id":3,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"instructions":"Ordivo sees the windows on this computer. list_windows gives each window's id; capture_window captures it (and shows it); read_text reads its text. Captures are saved in the Ordivo Captures folder.","protocolVersion":"2025-06-18","serverInfo":{"name":"ordivo","version":")" ORDIVO_VERSION
         R"("}}})"},
        {R"({"id":4,"method":"tools/call"})",
         R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool .","type":"text"}],"isError":true}})"},
    };
    for (const Case& c : cases) EXPECT_EQ(rpc(c.body), c.reply) << c.body.constData();
    EXPECT_EQ(test::logLines().count(QStringLiteral("mcp: ")), 1);

    const QJsonObject listed =
        QJsonDocument::fromJson(rpc(R"({"id":5,"method":"tools/list"})")).object();
    EXPECT_EQ(
        listed.value(QStringLiteral("result")).toObject().value(QStringLiteral("tools")).toArray(),
        MCPTools::list());
}

TEST_F(McpServerTest, AReplyThatCannotBeWrittenIsAnErrorNotAnEmptyBody) {
    const QJsonObject reply{
        {QStringLiteral("id"), 9},
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("result"), QJsonObject{{QStringLiteral("x"), std::nan("")}}}};
    EXPECT_EQ(
        OrdivoMCP::encode(reply),
        R"({"error":{"code":-32603,"message":"The reply could not be written as JSON"},"id":9,"jsonrpc":"2.0"})");
}

TEST_F(McpServerTest, ReadsARequestSplitOverManySmallWrites) {
    start();
    const QByteArray whole =
        post("/mcp", R"({"id":1,"method":"ping"})", token()) + "GET / HTTP/1.1\r\n\r\n";
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < whole.size(); i += 3) pieces.append(whole.mid(i, 3));
    const QByteArray reply = exchange(clock, server->port(), pieces);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(bodyOf(reply), R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST_F(McpServerTest, ParsesHeadersAsWritten) {
    const auto parsed = [](const QByteArray& bytes) { return HTTPRequest::parse(bytes); };
    EXPECT_FALSE(parsed("POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n"));
    EXPECT_FALSE(parsed("POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n\r\n{"));
    EXPECT_FALSE(parsed("POST\r\n\r\n"));
    const auto any =
        parsed("post /mcp HTTP/1.1\r\nCONTENT-length:  2\t\r\nX: a\r\nx: b\r\n\r\n{}tail");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->method, QStringLiteral("post"));
    EXPECT_EQ(any->body, "{}");
    EXPECT_EQ(any->headers.value(QStringLiteral("x")), QStringLiteral("b"));
    const auto spaced = parsed("POST /mcp HTTP/1.1\r\nContent-Length : 2\r\n\r\n{}");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->body, "");
    const auto negative = parsed("POST /mcp HTTP/1.1\r\nContent-Length: -5\r\n\r\n{}");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->body, "");
}

TEST_F(McpServerTest, DropsARequestOverTheSizeLimit) {
    start();
    const QByteArray body(OrdivoMCP::kMaxBuffer + 2 * 1024 * 1024, ' ');
    const QByteArray reply = exchange(clock, server->port(), {post("/mcp", body, token())});
    EXPECT_TRUE(reply.isEmpty()) << reply.left(200).constData();
}

TEST_F(McpServerTest, ClosesAConnectionThatSendsNothingFor30Seconds) {
    start();
    const QByteArray request = post("/mcp", R"({"id":1,"method":"ping"})", token());
    for (const double idle : {29.0, 31.0}) {
        std::promise<void> go;
        std::shared_future<void> resume = go.get_future().share();
        const std::uint16_t port = server->port();
        std::packaged_task<QByteArray()> client([port, request, resume] {
            const int fd = test::connectTo(port);
            test::sendAll(fd, request.left(20));
            resume.wait();
            test::sendAll(fd, request.mid(20));
            QByteArray reply = test::readToEnd(fd);
            ::close(fd);
            return reply;
        });
        std::future<QByteArray> reply = client.get_future();
        std::thread thread(std::move(client));
        pumpUntil([&] { return connections() == 1; });
        clock.advance(idle);
        go.set_value();
        pumpUntil([&] {
            return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        });
        thread.join();
        const QByteArray got = reply.get();
        if (idle < OrdivoMCP::kIdleSeconds) {
            EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK\r\n")) << got.constData();
        } else {
            EXPECT_TRUE(got.isEmpty()) << got.constData();
        }
        pumpUntil([&] { return connections() == 0; });
    }
}

TEST_F(McpServerTest, StillAnswersWith200ConnectionsOpen) {
    start();
    const std::uint16_t port = server->port();
    const QList<int> idle = test::whileServing<QList<int>>(clock, [port] {
        QList<int> fds;
        for (int i = 0; i < 200; ++i) fds.append(test::connectTo(port));
        return fds;
    });
    EXPECT_FALSE(idle.contains(-1));
    pumpUntil([&] { return connections() == 200; });
    EXPECT_EQ(connections(), 200);
    EXPECT_EQ(rpc(R"({"id":1,"method":"ping"})"), R"({"id":1,"jsonrpc":"2.0","result":{}})");
    for (const int fd : idle) ::close(fd);
    pumpUntil([&] { return connections() == 0; });
    EXPECT_EQ(connections(), 0);
}

TEST_F(McpServerTest, ListensOnlyOnceReallyListeningAndRetriesAfterAFailure) {
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const std::uint16_t port = blocker.serverPort();
    const QString listening =
        QStringLiteral("mcp: escuchando en http://127.0.0.1:%1/mcp").arg(port);

    start(port);
    EXPECT_FALSE(server->listening());
    EXPECT_EQ(logCount(listening), 0);
    EXPECT_EQ(logCount(QStringLiteral("mcp: el servidor falló (")), 1);

    blocker.close();
    server->refresh();
    EXPECT_TRUE(server->listening());
    server->refresh();
    EXPECT_EQ(logCount(listening), 1);

    platform.defaults().set(Keys::mcpServer, false);
    server->refresh();
    server->refresh();
    EXPECT_FALSE(server->listening());
    EXPECT_EQ(logCount(QStringLiteral("mcp: apagado")), 1);
}

TEST_F(McpServerTest, KeepsTheTokenInAnOwnerOnlyFile) {
    const QString file = OrdivoMCP::tokenFile(platform.paths());
    auto mode = [&] {
        struct stat info {};
        ::stat(QFile::encodeName(file).constData(), &info);
        return info.st_mode & 0777;
    };
    auto write = [&](const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    };
    auto stored = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    const QString fresh = OrdivoMCP::loadToken(file);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(fresh).hasMatch());
    EXPECT_EQ(stored(), fresh.toUtf8());
    EXPECT_EQ(mode(), 0600U);
    EXPECT_NE(OrdivoMCP::loadToken(QString(file).append(QStringLiteral("-other"))), fresh);

    write(QByteArray(31, 'k'));
    const QString replaced = OrdivoMCP::loadToken(file);
    EXPECT_EQ(replaced.size(), 64);
    EXPECT_EQ(mode(), 0600U);

    write("\n\n" + QByteArray(40, 'k') + "\n \n");
    EXPECT_EQ(OrdivoMCP::loadToken(file), QString(40, QLatin1Char('k')));
    EXPECT_EQ(mode(), 0600U);

    start();
    EXPECT_EQ(server->token(), QString(40, QLatin1Char('k')));
    EXPECT_EQ(server->claudeCommand(),
              QStringLiteral("claude mcp add --transport http ordivo http://127.0.0.1:47821/mcp "
                             "--header \"Authorization: Bearer ") +
                  QString(40, QLatin1Char('k')) + QLatin1Char('"'));
}

TEST_F(McpServerTest, ComparesSecretsWholly) {
    struct Case {
        QByteArray a, b;
        bool same;
    } cases[] = {{"Bearer abc", "Bearer abc", true},
                 {"Bearer abc", "Bearer abd", false},
                 {"Bearer ab", "Bearer abc", false},
                 {"Bearer abc", "Bearer ab", false},
                 {"", "", true},
                 {"", "x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(OrdivoMCP::sameSecret(c.a, c.b), c.same) << c.a.constData();
}

}  // namespace
