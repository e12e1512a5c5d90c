#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <thread>

#include "platform/sim/virtual_main_loop.h"

// A plain loopback client for the agent server's tests. The client side runs
// on its own thread with blocking sockets while the test's thread turns the
// Qt event loop and the virtual clock, which is where the server lives.
namespace ordivo::test {

// A connected socket to 127.0.0.1:port; -1 when the connection failed.
inline int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Bounds the connect itself when the server no longer takes connections.
    timeval connecting{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connecting, sizeof connecting);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A guard against a server that never answers, not a measure of speed.
    timeval limit{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

inline bool sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// Everything the server sends until it closes.
inline QByteArray readToEnd(int fd) {
    QByteArray out;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        out.append(chunk, n);
    }
    return out;
}

// Runs `client` on a thread while the server's loop turns; its result.
template <typename T>
T whileServing(sim::VirtualMainLoop& clock, std::function<T()> client) {
    std::packaged_task<T()> task(std::move(client));
    std::future<T> result = task.get_future();
    std::thread thread(std::move(task));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.runPending();
    }
    thread.join();
    return result.get();
}

// One request sent in `pieces`, the whole reply read.
inline QByteArray exchange(sim::VirtualMainLoop& clock, std::uint16_t port,
                           const QList<QByteArray>& pieces) {
    return whileServing<QByteArray>(clock, [port, pieces] {
        const int fd = connectTo(port);
        if (fd < 0) return QByteArray("no connection");
        for (const QByteArray& piece : pieces) {
            if (!sendAll(fd, piece)) break;
            // Gives the server a chance to read each piece on its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QByteArray reply = readToEnd(fd);
        ::close(fd);
        return reply;
    });
}

inline QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& token,
                       const QByteArray& method = "POST") {
    QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isNull()) head += "Authorization: Bearer " + token + "\r\n";
    return head +
           "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// The body of an HTTP reply (after the blank line).
inline QByteArray bodyOf(const QByteArray& reply) {
    const qsizetype end = reply.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}

}  // namespace ordivo::test
