// Requests per second and median latency of tools/list and list_windows on a
// simulated desktop of 50 windows, from 8 clients at once. The clients ask
// for keep-alive; the server answers one request per connection and closes,
// so every request includes its connection. Prints one line per method.
//
// Then the same server under hostile load: 1,000 idle connections held and
// one client trickling a header of up to 4 MB in 100-byte writes (starting
// again whenever it is closed), while one client pings once the trickle has
// passed 3 MB; prints the ping latency (median and 99th percentile) and how
// much the process's resident memory grew meanwhile.
#include <QApplication>
#include <QFile>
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

// Resident memory of this process in MiB.
double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1048576.0
                             : 0;
}

struct Load {
    Run pings;
    double memoryGrowth = 0;  // MiB
    int idleOpened = 0;
    qsizetype trickled = 0;  // bytes of header sent
};

// `pings` pings, one after another, while `idle` connections are held and
// one client trickles a long header.
Load underLoad(std::uint16_t port, const QByteArray& token, int idle, int pings) {
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::vector<int> fds;
    std::thread holder([&] {
        for (int i = 0; i < idle; ++i) {
            const int fd = ordivo::test::connectTo(port);
            if (fd < 0) break;
            fds.push_back(fd);
            ++opened;
        }
    });
    const double before = residentMiB();
    double peak = before;
    auto serveUntil = [&](const std::function<bool()>& ready) {
        while (!ready()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            peak = std::max(peak, residentMiB());
        }
    };
    serveUntil([&] { return opened.load() >= idle; });
    holder.join();

    // 100-byte writes a moment apart, so that the server reads them one by
    // one; a header that reaches 4 MB (or is closed) starts again.
    std::atomic<qsizetype> trickled{0};
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        const QByteArray head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ";
        const QByteArray piece(100, 'x');
        while (!stop.load()) {
            const int fd = ordivo::test::connectTo(port);
            if (fd < 0) break;
            bool open = ordivo::test::sendAll(fd, head);
            for (qsizetype n = 0; open && !stop.load() && n < 4 * 1024 * 1024; n += piece.size()) {
                open = ordivo::test::sendAll(fd, piece);
                if (open) trickled += piece.size();
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            ::close(fd);
        }
        trickling = false;
    });
    Run run;
    std::atomic<bool> pinged{false};
    std::thread pinger([&] {
        // Once the header is long.
        while (trickled.load() < 3 * 1024 * 1024 && trickling.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const QByteArray request =
            ordivo::test::post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", token);
        for (int i = 0; i < pings; ++i) {
            const Clock::time_point sent = Clock::now();
            const int fd = ordivo::test::connectTo(port);
            const bool ok = fd >= 0 && ordivo::test::sendAll(fd, request);
            const QByteArray reply = ok ? ordivo::test::readToEnd(fd) : QByteArray();
            if (fd >= 0) ::close(fd);
            if (!reply.startsWith("HTTP/1.1 200 OK")) ++run.failures;
            run.latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
        pinged = true;
    });
    const Clock::time_point start = Clock::now();
    serveUntil([&] { return pinged.load(); });
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    serveUntil([&] { return !trickling.load(); });
    pinger.join();
    trickler.join();
    for (const int fd : fds) ::close(fd);
    std::sort(run.latencies.begin(), run.latencies.end());
    return Load{run, peak - before, opened.load(), trickled.load()};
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
    const Load load = underLoad(port, token, 1000, 500);
    const std::vector<double>& l = load.pings.latencies;
    std::printf(
        "ping under load (%d idle connections, %.1f MB of header trickled in all): median %.2f "
        "ms, p99 %.2f ms, failures %d; resident memory +%.1f MB\n",
        load.idleOpened, double(load.trickled) / 1e6, l[l.size() / 2], l[l.size() * 99 / 100],
        load.pings.failures, load.memoryGrowth);
    failures += load.pings.failures;
    return failures == 0 ? 0 : 1;
}
