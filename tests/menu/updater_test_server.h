#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

#include "platform/sim/sim_platform.h"

namespace ordivo::test {

// A small HTTP server on 127.0.0.1 for the updater: each path answers with a
// fixed status and body, or never answers at all.
class ReleaseServer : public QObject {
  public:
    static constexpr qint64 kActualLength = -1;  // Content-Length: the body's size
    static constexpr qint64 kNoLength = -2;      // no Content-Length: the body ends at close
    struct Answer {
        int status = 200;
        QByteArray body;
        bool hang = false;  // never answers
        qint64 announced = kActualLength;
        bool keepOpen = false;  // sends the body, then neither more nor the end
        // When positive: a body of this many bytes, `body` over and over,
        // made as the socket drains so that the server never holds it whole.
        qint64 repeated = 0;
    };

    ReleaseServer() {
        if (!server_.listen(QHostAddress::LocalHost, 0)) {
            problem_ = QStringLiteral("the test server cannot listen on 127.0.0.1: ") +
                       server_.errorString();
            return;
        }
        // Listening is not enough: with loopback down nothing ever arrives.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, server_.serverPort());
        if (!probe.waitForConnected(10000)) {
            problem_ = QStringLiteral("the test server on 127.0.0.1 cannot be reached: ") +
                       probe.errorString();
            return;
        }
        probe.abort();
        delete server_.nextPendingConnection();
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }

    // Empty when the server can be reached, else why not: tests stop at once on it.
    QString problem() const { return problem_; }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void answer(const QString& path, Answer answer) { routes_.insert(path, std::move(answer)); }
    int hits(const QString& path) const { return hits_.value(path); }

  private:
    void serve(QTcpSocket* socket) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& buffer = pending_[socket];
            buffer += socket->readAll();
            if (!buffer.contains("\r\n\r\n")) return;
            const QString path = QString::fromLatin1(buffer.split(' ').value(1));
            pending_.remove(socket);
            ++hits_[path];
            const Answer answer = routes_.value(path, Answer{404, "no existe", false});
            if (answer.hang) return;
            QByteArray head = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(answer.status) +
                              QByteArrayLiteral(" X\r\n");
            if (answer.announced != kNoLength) {
                const qint64 actual = answer.repeated > 0 ? answer.repeated : answer.body.size();
                const qint64 length = answer.announced == kActualLength ? actual : answer.announced;
                head += QByteArrayLiteral("Content-Length: ") + QByteArray::number(length) +
                        QByteArrayLiteral("\r\n");
            }
            if (answer.repeated > 0) return stream(socket, head, answer);
            socket->write(head + QByteArrayLiteral("Connection: close\r\n\r\n") + answer.body);
            if (!answer.keepOpen) socket->disconnectFromHost();
        });
    }

    void stream(QTcpSocket* socket, const QByteArray& head, const Answer& answer) {
        socket->write(head + QByteArrayLiteral("Connection: close\r\n\r\n"));
        auto left = std::make_shared<qint64>(answer.repeated);
        auto topUp = [socket, left, block = answer.body] {
            while (*left > 0 && socket->bytesToWrite() < 4 * block.size()) {
                const qint64 n = std::min<qint64>(*left, block.size());
                socket->write(block.constData(), n);
                *left -= n;
            }
            if (*left == 0 && socket->bytesToWrite() == 0) socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
        topUp();
    }

    QTcpServer server_;
    QString problem_;
    QHash<QString, Answer> routes_;
    QHash<QString, int> hits_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// An Ed25519 key pair made for one test run.
class SigningKey {
  public:
    SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
    ~SigningKey() { EVP_PKEY_free(key_); }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The public key as the setting holds it: base64 of its DER form.
    QString publicBase64() const {
        unsigned char* der = nullptr;
        const int size = i2d_PUBKEY(key_, &der);
        const QByteArray bytes(reinterpret_cast<const char*>(der), size);
        OPENSSL_free(der);
        return QString::fromLatin1(bytes.toBase64());
    }

    QByteArray sign(const QByteArray& data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
        size_t size = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
        EVP_DigestSign(context, nullptr, &size, bytes, size_t(data.size()));
        QByteArray signature(qsizetype(size), '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size, bytes,
                       size_t(data.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

  private:
    EVP_PKEY* key_;
};

// Turns both loops, Qt's for the sockets and the virtual one for the
// updater's own work, until `done` holds. The deadline only stops a broken
// test from hanging; nothing here measures time.
inline bool turnUntil(sim::SimPlatform& platform, const std::function<bool()>& done) {
    QDeadlineTimer guard(30000);
    while (!done()) {
        if (guard.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform.clock().runPending();
    }
    return true;
}

}  // namespace ordivo::test
