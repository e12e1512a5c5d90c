// Requests per second and median latency of tools/list and list_windows on a
// simulated desktop of 50 windows, from 8 clients at once. The clients ask
// for keep-alive; the server answers one request per connection and closes,
// so every request includes its connection. Prints one line per method.
#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "agents/mcp_client.h"
#include "agents/sim_desktop_server.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    std::vector<double> latencies;  // milliseconds
    double seconds = 0;
    int failures = 0;
};

// `perClient` requests from each of `clients` threads; the main thread
// serves meanwhile.
Run measure(std::uint16_t port, const QByteArray& request, int clients, int perClient) {
    std::vector<std::vector<double>> each(clients);
    std::vector<int> failed(clients, 0);
    std::atomic<int> finished{0};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int i = 0; i < perClient; ++i) {
                const Clock::time_point sent = Clock::now();
                const int fd = ordivo::test::connectTo(port);
                const bool ok = fd >= 0 && ordivo::test::sendAll(fd, request);
                const QByteArray reply = ok ? ordivo::test::readToEnd(fd) : QByteArray();
                if (fd >= 0) ::close(fd);
                if (!reply.startsWith("HTTP/1.1 200 OK")) ++failed[c];
                each[c].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
            ++finished;
        });
    }
    while (finished.load() < clients) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (std::thread& t : threads) t.join();
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int c = 0; c < clients; ++c) {
        run.latencies.insert(run.latencies.end(), each[c].begin(), each[c].end());
        run.failures += failed[c];
    }
    std::sort(run.latencies.begin(), run.latencies.end());
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ordivo::test::SimDesktopServer served(50);
    const std::uint16_t port = served.server->port();
    const QByteArray token = served.server->token().toUtf8();
    const int clients = 8;
    const int perClient = argc > 1 ? std::atoi(argv[1]) : 250;
    int failures = 0;
    const std::pair<const char*, QByteArray> methods[] = {
        {"tools/list", R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"},
        {"list_windows",
         R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_windows"}})"},
    };
    for (const auto& [name, body] : methods) {
        QByteArray request = ordivo::test::post("/mcp", body, token);
        request.replace("Host: 127.0.0.1\r\n", "Host: 127.0.0.1\r\nConnection: keep-alive\r\n");
        measure(port, request, clients, 10);  // warm-up
        const Run run = measure(port, request, clients, perClient);
        const double median = run.latencies[run.latencies.size() / 2];
        std::printf("%-13s %d clients x %d: %.0f requests/s, median %.2f ms, failures %d\n", name,
                    clients, perClient, run.latencies.size() / run.seconds, median, run.failures);
        failures += run.failures;
    }
    return failures == 0 ? 0 : 1;
}
