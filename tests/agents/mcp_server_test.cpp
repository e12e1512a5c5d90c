// The agent server over real loopback sockets: the listener, the request
// reader and its limits, routing, the token file and the JSON-RPC methods.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "agents/mcp_client.h"
#include "agents/ordivo_mcp.h"
#include "app/defaults_keys.h"
#include "platform/paths.h"
#include "platform/process_limits.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

using namespace ordivo;
using test::bodyOf;
using test::exchange;
using test::logCount;
using test::post;

namespace {

// Puts a live server on the test's own thread and talks to it over real loopback sockets. Client
// code blocks on worker threads while this thread turns the Qt event loop and the virtual clock,
// so timeouts and retries are reached by advancing the clock instead of waiting. Tests that need a
// listener call start() first: the server pointer is null until then, and the token, request and
// connection helpers dereference it. The last test leaves this fixture aside and blocks on its own
// thread, because its server runs in a child process.
struct McpServerTest : ::testing::Test {
    sim::SimPlatform platform;
    sim::VirtualMainLoop& clock = platform.clock();
    // Declared after the platform it is built on, so it is destroyed before it.
    std::unique_ptr<OrdivoMCP> server;

    // A server on a free port (tests run side by side), switched on.
    OrdivoMCP& start(std::uint16_t port = 0) {
        // The setting goes in before refresh(), which acts on it. With port 0 the system picks the
        // port, so callers must ask server->port() for the real one.
        platform.defaults().set(Keys::mcpServer, true);
        server = std::make_unique<OrdivoMCP>(platform, MCPTools::Context(), port);
        server->refresh();
        return *server;
    }
    QByteArray token() const { return server->token().toUtf8(); }
    // Port and token are read here, on the server's thread, and reach the client thread as copies.
    // The result is the whole reply, status line and headers included.
    QByteArray call(const QByteArray& body) {
        return exchange(clock, server->port(), {post("/mcp", body, token())});
    }
    // An empty result can mean an empty body or a reply without a blank line: bodyOf() does not
    // tell them apart.
    QByteArray rpc(const QByteArray& body) { return bodyOf(call(body)); }
    // Counts objects in the server's tree, so a closed connection still counts until its object is
    // gone. Tests therefore pump before they expect a lower number.
    int connections() const { return server->findChildren<MCPConnection*>().size(); }
    // Gives up silently after 20,000 turns, so callers have to check what they waited for. The
    // limit counts turns, not time: a turn with no events pending returns at once.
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
    // As long as the real token, so the refusal has to come from the content and not from the
    // length.
    const QByteArray wrong = QByteArray(token().size(), 'a');
    // The rows also pin the order of the checks: /x without a token gives 404 and not 401, so the
    // path is judged before the token. The word Bearer is case-sensitive, /mcp/more?x=1 is served
    // like /mcp, and a notification without an id gets 202 with no body.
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
        // Every case opens its own connection, and readToEnd() returns because the server closes
        // after one answer.
        const QByteArray reply = exchange(clock, server->port(), {c.request});
        EXPECT_TRUE(reply.startsWith(c.statusLine + "\r\n"))
            << c.request.constData() << reply.constData();
        EXPECT_EQ(bodyOf(reply), c.body) << c.request.constData();
        // Holds for empty bodies too: the 405, 404 and 202 rows need an explicit Content-Length:
        // 0.
        EXPECT_TRUE(
            reply.contains("\r\nContent-Length: " + QByteArray::number(c.body.size()) + "\r\n"));
        EXPECT_TRUE(reply.contains("\r\nContent-Type: application/json\r\n"));
        EXPECT_TRUE(reply.contains("\r\nConnection: close\r\n"));
    }
}

TEST_F(McpServerTest, AnswersTheMethodsInCompactSortedJson) {
    start();
    // Shared by four different inputs: a batch array, an object without a method, an empty body
    // and broken text. The id is null even when the request carried one, as with id 7.
    const QByteArray invalid =
        R"({"error":{"code":-32700,"message":"Invalid JSON"},"id":null,"jsonrpc":"2.0"})";
    // Replies are compared byte for byte, so key order and spacing count. Having an id key is what
    // asks for an answer: notifications/initialized with id "a" is an unknown method, and an id of
    // null is still answered. initialize echoes the version asked for, even 1999-01-01, and falls
    // back to 2025-06-18 when none is given. A tools/call without a name is a result with isError
    // set, not a JSON-RPC error; the empty name leaves the gap in "Unknown tool .".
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
    // Starting the listener accounts for this one line, so none of the nine requests above added
    // another.
    EXPECT_EQ(test::logLines().count(QStringLiteral("mcp: ")), 1);

    // Compared as parsed JSON against the tool table itself, so a new tool needs no change here.
    const QJsonObject listed =
        QJsonDocument::fromJson(rpc(R"({"id":5,"method":"tools/list"})")).object();
    EXPECT_EQ(
        listed.value(QStringLiteral("result")).toObject().value(QStringLiteral("tools")).toArray(),
        MCPTools::list());
}

TEST_F(McpServerTest, AReplyThatCannotBeWrittenIsAnErrorNotAnEmptyBody) {
    // JSON has no way to write NaN, which makes this reply unwritable. The error must keep id 9 so
    // that the client can match it to its request. encode() is called on the class, so no server
    // is started.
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
    // A second request follows in the same stream. Content-Length ends the first body before it,
    // and since bodyOf() returns everything after the first blank line, a second answer would make
    // the comparison fail.
    const QByteArray whole =
        post("/mcp", R"({"id":1,"method":"ping"})", token()) + "GET / HTTP/1.1\r\n\r\n";
    QList<QByteArray> pieces;
    // Steps of 3 bytes cut through line breaks, header names and the token, so the reader has to
    // resume at arbitrary points.
    for (qsizetype i = 0; i < whole.size(); i += 3) pieces.append(whole.mid(i, 3));
    const QByteArray reply = exchange(clock, server->port(), pieces);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(bodyOf(reply), R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST_F(McpServerTest, ParsesHeadersAsWritten) {
    const auto parsed = [](const QByteArray& bytes) { return HTTPRequest::parse(bytes); };
    // No request comes out of any of these: the first lacks the blank line after the headers, the
    // second has 1 of its 2 body bytes, and the third has no path.
    EXPECT_FALSE(parsed("POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n"));
    EXPECT_FALSE(parsed("POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n\r\n{"));
    EXPECT_FALSE(parsed("POST\r\n\r\n"));
    // The method keeps its case, while header names are matched without regard to it. Spaces and
    // tabs around a value are dropped, the later of two equal names wins (b over a), and the body
    // stops after 2 bytes, leaving out "tail".
    const auto any =
        parsed("post /mcp HTTP/1.1\r\nCONTENT-length:  2\t\r\nX: a\r\nx: b\r\n\r\n{}tail");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->method, QStringLiteral("post"));
    EXPECT_EQ(any->body, "{}");
    EXPECT_EQ(any->headers.value(QStringLiteral("x")), QStringLiteral("b"));
    // The space before the colon keeps this from counting as Content-Length, so the body length is
    // taken as 0.
    const auto spaced = parsed("POST /mcp HTTP/1.1\r\nContent-Length : 2\r\n\r\n{}");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->body, "");
    // A negative length also gives an empty body instead of failing the parse.
    const auto negative = parsed("POST /mcp HTTP/1.1\r\nContent-Length: -5\r\n\r\n{}");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->body, "");
}

TEST_F(McpServerTest, DropsARequestOverTheSizeLimit) {
    start();
    const QByteArray body(OrdivoMCP::kMaxBuffer + 2 * 1024 * 1024, ' ');
    // Too large a request is dropped without any HTTP answer. A failed connect cannot pass for
    // that, because exchange() then returns the text "no connection".
    const QByteArray reply = exchange(clock, server->port(), {post("/mcp", body, token())});
    EXPECT_TRUE(reply.isEmpty()) << reply.left(200).constData();
}

TEST_F(McpServerTest, ClosesAConnectionThatSendsNothingFor30Seconds) {
    start();
    const QByteArray request = post("/mcp", R"({"id":1,"method":"ping"})", token());
    // One value on each side of kIdleSeconds. Both are virtual seconds, so neither round really
    // waits.
    for (const double idle : {29.0, 31.0}) {
        // Holds the client between the two halves of its request until the clock has moved.
        // exchange() cannot do this, as it has no point at which to advance the clock midway.
        std::promise<void> go;
        std::shared_future<void> resume = go.get_future().share();
        const std::uint16_t port = server->port();
        std::packaged_task<QByteArray()> client([port, request, resume] {
            const int fd = test::connectTo(port);
            // The first 20 bytes are exactly the request line with its line break; all the headers
            // are still to come.
            test::sendAll(fd, request.left(20));
            resume.wait();
            test::sendAll(fd, request.mid(20));
            QByteArray reply = test::readToEnd(fd);
            ::close(fd);
            return reply;
        });
        std::future<QByteArray> reply = client.get_future();
        std::thread thread(std::move(client));
        // The connection has to exist on the server before the clock moves, or the idle time would
        // pass before there was anything to time out.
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
        // The next round waits for a count of exactly 1, so this round's connection must be gone
        // first.
        pumpUntil([&] { return connections() == 0; });
    }
}

// Whether the server closed its side of `fd`.
bool closedByServer(int fd) {
    char byte = 0;
    // Peeking without waiting consumes nothing, so a socket can be probed repeatedly. 0 is an
    // orderly close, EAGAIN an open but quiet socket, and other errors such as a reset count as
    // closed. Unread data gives 1 and counts as open.
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST_F(McpServerTest, HoldsAtMostTheCapGivingWayToNewcomers) {
    start();
    const std::uint16_t port = server->port();
    const int opened = 200;
    // Opened on a client thread so that this one can accept meanwhile. The sockets stay open and
    // are closed at the end of the test.
    const QList<int> idle = test::whileServing<QList<int>>(clock, [port, opened] {
        QList<int> fds;
        for (int i = 0; i < opened; ++i) fds.append(test::connectTo(port));
        return fds;
    });
    // Checked first because closedByServer(-1) fails with a bad descriptor and would be counted as
    // a closed connection.
    EXPECT_FALSE(idle.contains(-1));
    auto closed = [&] {
        return std::count_if(idle.cbegin(), idle.cend(), [](int fd) { return closedByServer(fd); });
    };
    pumpUntil([&] { return closed() >= opened - OrdivoMCP::kMaxConnections; });
    // The wait ends once enough sockets are closed; this also catches too many.
    EXPECT_EQ(closed(), opened - OrdivoMCP::kMaxConnections);
    // A client can see its socket close before the server's object for it is deleted, so the
    // object count gets its own wait.
    pumpUntil([&] { return connections() <= OrdivoMCP::kMaxConnections; });
    EXPECT_EQ(connections(), OrdivoMCP::kMaxConnections);
    // The quietest went first: the newest are the ones still held.
    QList<bool> held;
    QList<bool> newest;
    for (int i = 0; i < opened; ++i) {
        held.append(!closedByServer(idle[i]));
        newest.append(i >= opened - OrdivoMCP::kMaxConnections);
    }
    EXPECT_EQ(held, newest);
    EXPECT_EQ(rpc(R"({"id":1,"method":"ping"})"), R"({"id":1,"jsonrpc":"2.0","result":{}})");
    // The ping arrived with the server at its cap, so the oldest connection still held had to make
    // room for it.
    EXPECT_TRUE(closedByServer(idle[opened - OrdivoMCP::kMaxConnections]));
    for (const int fd : idle) ::close(fd);
    pumpUntil([&] { return connections() == 0; });
    EXPECT_EQ(connections(), 0);
}

TEST_F(McpServerTest, ReadsALongHeaderBlockPieceByPieceAndClosesOneTooLong) {
    start();
    const QByteArray ping = R"({"id":1,"method":"ping"})";
    // The first size leaves 1,024 bytes for the other headers and fits; the second passes the
    // limit by itself.
    for (const qsizetype filler : {OrdivoMCP::kMaxHeader - 1024, OrdivoMCP::kMaxHeader + 16}) {
        QByteArray request = post("/mcp", ping, token());
        request.replace("Content-Type:",
                        "X-Filler: " + QByteArray(filler, 'x') + "\r\nContent-Type:");
        QList<QByteArray> pieces;
        // Pieces of 2,000 bytes make the server meet the unfinished header block many times over.
        for (qsizetype i = 0; i < request.size(); i += 2000) pieces.append(request.mid(i, 2000));
        const QByteArray reply = exchange(clock, server->port(), pieces);
        if (filler < OrdivoMCP::kMaxHeader) {
            EXPECT_EQ(bodyOf(reply), R"({"id":1,"jsonrpc":"2.0","result":{}})");
        } else {
            EXPECT_TRUE(reply.isEmpty()) << reply.left(100).constData();
        }
    }
}

// Clients without the token send large bodies at once: none of it is kept.
TEST_F(McpServerTest, BuffersOnlyHeadersBeforeTheTokenIsChecked) {
    start();
    const std::uint16_t port = server->port();
    const int clients = 24;
    const qsizetype size = 4 * 1024 * 1024;
    // Carries no Authorization header, so the refusal can be decided before any of the body is
    // needed.
    const QByteArray head =
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(size) +
        "\r\n\r\n";
    std::vector<std::future<QByteArray>> replies;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        std::packaged_task<QByteArray()> task([port, head, size] {
            const int fd = test::connectTo(port);
            bool sent = test::sendAll(fd, head);
            const QByteArray chunk(64 * 1024, '[');
            // Sending stops at the first failure, which is expected once the server has answered
            // and closed; the reply is read all the same.
            for (qsizetype n = 0; sent && n < size; n += chunk.size())
                sent = test::sendAll(fd, chunk);
            QByteArray reply = test::readToEnd(fd);
            ::close(fd);
            return reply;
        });
        replies.push_back(task.get_future());
        threads.emplace_back(std::move(task));
    }
    qsizetype peak = 0;
    auto done = [&] {
        return std::all_of(replies.begin(), replies.end(), [](std::future<QByteArray>& r) {
            return r.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        });
    };
    // A loop of its own instead of pumpUntil(), because the buffered total has to be sampled after
    // each turn.
    for (int i = 0; i < 200000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.runPending();
        peak = std::max(peak, server->bufferedBytes());
    }
    for (std::thread& t : threads) t.join();
    for (std::future<QByteArray>& r : replies)
        EXPECT_TRUE(r.get().startsWith("HTTP/1.1 401 Unauthorized\r\n"));
    // Each client may account for a full header block, four more bytes and one socket buffer. The
    // clients offer 24 x 4 MiB = 96 MiB of body between them.
    EXPECT_LE(peak, clients * (OrdivoMCP::kMaxHeader + 4 + OrdivoMCP::kSocketBuffer));
}

TEST_F(McpServerTest, RefusesOtherHostsAndOriginsBeforeAnythingElse) {
    start();
    const QByteArray port = QByteArray::number(server->port());
    const QByteArray ping = R"({"id":1,"method":"ping"})";
    const QByteArray refused = R"({"error":"solo se atiende a 127.0.0.1 y localhost"})";
    struct Case {
        QByteArray host;
        QByteArray origin;
        bool taken;
    } cases[] = {
        {"127.0.0.1:" + port, {}, true},
        {"localhost:" + port, {}, true},
        {"LocalHost", {}, true},
        {"[::1]:" + port, {}, true},
        {"127.0.0.1:" + port, "null", true},
        {"127.0.0.1:" + port, "http://localhost:3000", true},
        {"127.0.0.1:" + port, "http://[::1]:8080", true},
        {"evil.example:" + port, {}, false},
        {"127.0.0.1.evil.example:" + port, {}, false},
        {"127.0.0.1:" + port + "0", {}, false},
        {"127.0.0.1:", {}, false},
        {"[::1]", "https://evil.example", false},
        {"127.0.0.1:" + port, "http://127.0.0.1.evil.example", false},
        {"127.0.0.1:" + port, "file://", false},
    };
    for (const Case& c : cases) {
        QByteArray request = post("/mcp", ping, token());
        request.replace("Host: 127.0.0.1", "Host: " + c.host);
        // A null origin means no such header is sent. The new line goes in front of Host, after
        // that value has been replaced.
        if (!c.origin.isNull()) request.replace("Host:", "Origin: " + c.origin + "\r\nHost:");
        const QByteArray reply = exchange(clock, server->port(), {request});
        if (c.taken) {
            EXPECT_EQ(bodyOf(reply), R"({"id":1,"jsonrpc":"2.0","result":{}})")
                << request.constData();
        } else {
            EXPECT_TRUE(reply.startsWith("HTTP/1.1 403 Forbidden\r\n")) << request.constData();
            EXPECT_EQ(bodyOf(reply), refused) << request.constData();
        }
    }
    // Refused before the path and the token are looked at.
    QByteArray lost = post("/elsewhere", ping, {});
    lost.replace("Host: 127.0.0.1", "Host: evil.example");
    EXPECT_EQ(bodyOf(exchange(clock, server->port(), {lost})), refused);
}

TEST_F(McpServerTest, ListensOnlyOnceReallyListeningAndRetriesAfterAFailure) {
    QTcpServer blocker;
    // Occupies a port so that the server's first attempts to listen on it fail.
    ASSERT_TRUE(blocker.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const std::uint16_t port = blocker.serverPort();
    const QString listening =
        QStringLiteral("mcp: escuchando en http://127.0.0.1:%1/mcp").arg(port);

    start(port);
    EXPECT_FALSE(server->listening());
    EXPECT_EQ(logCount(listening), 0);
    EXPECT_EQ(logCount(QStringLiteral("mcp: el servidor falló (")), 1);
    EXPECT_EQ(logCount(QStringLiteral("; reintento en 1 s")), 1);

    // Tried again by itself, waiting longer each time.
    clock.advance(1.0);
    EXPECT_FALSE(server->listening());
    EXPECT_EQ(logCount(QStringLiteral("; reintento en 2 s")), 1);
    // Freeing the port changes nothing by itself; the next attempt is due 2 s after the one at 1.0
    // s. At 2.9 s the server is still down, and at 3.0 s it listens.
    blocker.close();
    clock.advance(1.9);
    EXPECT_FALSE(server->listening());
    clock.advance(0.1);
    EXPECT_TRUE(server->listening());
    // Refreshing a server that already listens must not log the address again. The two failures
    // counted are those at the start and at 1.0 s.
    server->refresh();
    EXPECT_EQ(logCount(listening), 1);
    EXPECT_EQ(logCount(QStringLiteral("mcp: el servidor falló (")), 2);

    platform.defaults().set(Keys::mcpServer, false);
    server->refresh();
    // The second refresh finds the server already off and must add no second line.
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
        // Leaves the file at mode 0604, so the later checks for 0600 show that loading a token
        // narrows the permissions, whether it is kept or replaced.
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
    // A second file gets a different token, so the value is not a constant.
    EXPECT_NE(OrdivoMCP::loadToken(QString(file).append(QStringLiteral("-other"))), fresh);

    // 31 characters are too few and a new token takes their place, while the 40 below are kept.
    // Blank lines around a token are dropped, and it need not be hexadecimal.
    write(QByteArray(31, 'k'));
    const QString replaced = OrdivoMCP::loadToken(file);
    EXPECT_EQ(replaced.size(), 64);
    EXPECT_EQ(mode(), 0600U);

    write("\n\n" + QByteArray(40, 'k') + "\n \n");
    EXPECT_EQ(OrdivoMCP::loadToken(file), QString(40, QLatin1Char('k')));
    EXPECT_EQ(mode(), 0600U);

    start();
    EXPECT_EQ(server->token(), QString(40, QLatin1Char('k')));
    // This server was started on port 0, yet the command names 47821: the text does not follow the
    // port in use.
    EXPECT_EQ(server->claudeCommand(),
              QStringLiteral("claude mcp add --transport http ordivo http://127.0.0.1:47821/mcp "
                             "--header \"Authorization: Bearer ") +
                  QString(40, QLatin1Char('k')) + QLatin1Char('"'));
}

TEST_F(McpServerTest, ComparesSecretsWholly) {
    // Covers a difference in the last byte and a missing byte on either side, so a common prefix
    // is not enough. Two empty values count as equal.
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

// The server in a process of its own limited to 1,024 open files, as a
// desktop session usually starts programs, while this process holds more
// connections to it than that.
TEST(McpServerFiles, OutlastsMoreConnectionsThanItsOpenFileLimit) {
    // Raises this process's own limit first, since it has to hold 1,100 client sockets itself.
    const std::optional<std::uint64_t> raised = ProcessLimits::raiseOpenFiles();
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_TRUE(raised);
    EXPECT_EQ(*raised, own.rlim_max);
    EXPECT_EQ(own.rlim_cur, own.rlim_max);
    const int held = 1100;
    // 200 descriptors are kept for everything else the process has open: a limit of 1,299 skips
    // the test, 1,300 runs it.
    if (own.rlim_cur < rlim_t(held + 200)) GTEST_SKIP() << "this process may not open enough files";

    QProcess child;
    child.setProgram(QStringLiteral(ORDIVO_SIM_SERVER));
    child.setArguments({QStringLiteral("3")});
    // Runs in the child just before the server program starts, so this process keeps its raised
    // limit. The hard limit is lowered as well, which stops an ordinary process from raising it
    // again.
    child.setChildProcessModifier([] {
        const rlimit small{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &small);
    });
    child.start();
    // The child's first output line holds its port and token, so waiting for it also waits until
    // there is an address to connect to.
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().constData();
    const QList<QByteArray> first = child.readLine().trimmed().split(' ');
    ASSERT_EQ(first.size(), 2);
    const auto port = static_cast<std::uint16_t>(first[0].toUInt());
    const QByteArray token = first[1];

    QList<int> idle;
    for (int i = 0; i < held; ++i) {
        const int fd = test::connectTo(port);
        if (fd < 0) break;
        idle.append(fd);
    }
    EXPECT_EQ(idle.size(), held);
    const QByteArray request =
        post("/mcp", R"({"id":1,"method":"tools/call","params":{"name":"list_windows"}})", token);
    const int fd = test::connectTo(port);
    // Replaces the 60 s receive limit set by connectTo(), so a server that has run out of
    // descriptors fails the test sooner.
    const timeval patience{15, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const QByteArray reply =
        fd >= 0 && test::sendAll(fd, request) ? test::readToEnd(fd) : QByteArray();
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << reply.left(200).constData();
    EXPECT_EQ(QJsonDocument::fromJson(bodyOf(reply)).object().value(QStringLiteral("id")), 1);
    for (const int open : idle) ::close(open);

    // Checked before the child is told to stop, so an earlier exit is not taken for the orderly
    // one.
    EXPECT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().constData();
    // The end of its standard input is the child's signal to finish, and it must then exit with 0.
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
}

}  // namespace
