// Peak memory of the updater while it downloads a 1 GiB archive from a local
// server: the download is streamed to disk and hashed on the way, so the
// process should stay far below the archive's size. Prints the figures;
// exits with 1 when the download did not run to its end.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

#include "app/defaults_keys.h"
#include "menu/updater.h"
#include "menu/updater_test_server.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// A field of /proc/self/status in MiB ("VmHWM": the peak resident size).
double statusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field)) + 1).trimmed().split(' ').value(0).toDouble() /
                   1024;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
    sim::SimPlatform platform;
    test::ReleaseServer server;
    if (!server.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.problem()));
        return 1;
    }
    QTemporaryDir work;
    const QString installed = work.filePath(QStringLiteral("Ordivo"));
    QDir().mkpath(installed);
    QFile version(installed + QStringLiteral("/version"));
    if (!version.open(QIODevice::WriteOnly)) return 1;
    version.write("1.2.0\n");
    version.close();

    // 1 GiB: one 1 MiB block of varied bytes, 1024 times.
    constexpr qint64 kSize = qint64(1) << 30;
    QByteArray block(1 << 20, '\0');
    for (qsizetype i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 13);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (qint64 n = 0; n < kSize / block.size(); ++n) digest.addData(block);

    const QString archive = QStringLiteral("/r/ordivo.tar.gz");
    server.answer(archive, {200, block, false, test::ReleaseServer::kActualLength, false, kSize});
    const QJsonObject feed{
        {QStringLiteral("version"), QStringLiteral("9.0")},
        {QStringLiteral("url"), server.url(archive)},
        {QStringLiteral("sha256"), QString::fromLatin1(digest.result().toHex())}};
    server.answer(QStringLiteral("/feed"), {200, QJsonDocument(feed).toJson()});
    platform.defaults().set(Keys::updateFeed, server.url(QStringLiteral("/feed")));

    Updater updater;
    updater.setInstallation({installed, QStringLiteral("ordivo"), {}});
    const double before = statusMiB("VmHWM:");
    bool ended = false;
    updater.install([&] { ended = true; });
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform.clock().runPending();
    }
    const double after = statusMiB("VmHWM:");
    // The digest matched (else the failure names it); the signature is not
    // served, so the install stops right after the download.
    const bool downloaded = server.hits(archive + QStringLiteral(".sig")) == 1;
    std::printf(
        "updater download of 1024 MiB: peak resident %.1f MiB before, %.1f MiB after (%s)\n",
        before, after, qPrintable(updater.phase().message));
    return downloaded ? 0 : 1;
}
