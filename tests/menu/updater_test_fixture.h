/*
 * Sets up a complete update scene for each test: an installed application at version 1.2.0 in a
 * temporary folder, a local release server, a signing key and an updater configured to use them. A
 * test calls publish() to pack, sign and announce a release, may then replace single answers, and
 * runs checkAndWait() or installAndWait(). The exit hooks record quits and launches without
 * carrying them out, so the test process survives an install and can inspect what was asked for.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "app/defaults_keys.h"
#include "menu/updater.h"
#include "menu/updater_test_server.h"
#include "support/log_lines.h"

namespace ordivo::test {

using Kind = Updater::Phase::Kind;

inline const QString kFeed = QStringLiteral("/apps/ordivo/latest.json");
inline const QString kArchive = QStringLiteral("/r/ordivo.tar.gz");

inline bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return true;
}

// A missing file gives an empty string, which no expected version matches.
inline QString readVersion(const QString& folder) {
    QFile file(folder + QStringLiteral("/version"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// An application folder "Ordivo" as a release ships it.
inline void makeAppFolder(const QString& folder, const QString& version) {
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/ordivo"), "#!/bin/sh\n", true);
    writeFile(folder + QStringLiteral("/version"), version.toUtf8() + '\n');
}

// The data members are destroyed in reverse order of declaration, so the updater goes before the
// folder, the server and the platform it works with.
class UpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so a server that could not
        // start is reported once and not as a row of time-outs.
        ASSERT_TRUE(server.problem().isEmpty()) << server.problem().toStdString();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        installed = work.filePath(QStringLiteral("apps/Ordivo"));
        makeAppFolder(installed, QStringLiteral("1.2.0"));
        updater.setInstallation(
            {installed, QStringLiteral("ordivo"), {QStringLiteral("--preview")}});
        Updater::Exit exit;
        // Keeps the continuation without calling it. A test lets the quit go through by calling
        // leaving(), or refuses it by not doing so.
        exit.quit = [this](std::function<void()> onQuit) {
            ++quitRequests;
            leaving = std::move(onQuit);
        };
        exit.launch = [this](const QString& program, const QStringList& arguments) {
            launches.append(QStringList{program} + arguments);
            return QString();
        };
        updater.setExit(exit);
        defaults().set(Keys::updateFeed, server.url(kFeed));
        // The public half of the key that publish() signs with, so signatures made there verify.
        defaults().set(Keys::updatePublicKey, key.publicBase64());
    }
    // The application version is global to the process and would otherwise carry over into the
    // next test.
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    Defaults& defaults() { return platform.defaults(); }

    QByteArray archiveOf(const QString& version) {
        const QString package = work.filePath(QStringLiteral("package-") + version);
        makeAppFolder(package + QStringLiteral("/Ordivo"), version);
        const QString archive = package + QStringLiteral(".tar.gz");
        // With -C, tar packs from inside the package folder, so the archive's top entry is
        // "Ordivo" and not a temporary path.
        QProcess::execute(QStringLiteral("tar"),
                          {QStringLiteral("-czf"), archive, QStringLiteral("-C"), package,
                           QStringLiteral("Ordivo")});
        QFile file(archive);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void feed(const QString& version, const QString& sha256, const QString& notes = {}) {
        QJsonObject object{{QStringLiteral("version"), version},
                           {QStringLiteral("url"), server.url(kArchive)},
                           {QStringLiteral("sha256"), sha256}};
        if (!notes.isEmpty()) object.insert(QStringLiteral("notes"), notes);
        server.answer(kFeed, {200, QJsonDocument(object).toJson(), false});
    }

    // Serves a release whose archive holds `packaged` and whose feed says `announced`.
    QByteArray publish(const QString& announced, const QString& packaged) {
        const QByteArray archive = archiveOf(packaged);
        server.answer(kArchive, {200, archive, false});
        server.answer(kArchive + QStringLiteral(".sig"), {200, key.sign(archive), false});
        feed(announced, QString::fromLatin1(
                            QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()));
        return archive;
    }

    // False means that the callback did not run before turnUntil() gave up, so callers assert on
    // the result.
    bool checkAndWait() {
        bool done = false;
        updater.check([&] { done = true; });
        return turnUntil(platform, [&] { return done; });
    }
    bool installAndWait() {
        bool done = false;
        updater.install([&] { done = true; });
        return turnUntil(platform, [&] { return done; });
    }

    // Nothing but the original installation beside it.
    void expectUntouched() {
        EXPECT_EQ(readVersion(installed), QStringLiteral("1.2.0"));
        // Hidden entries are listed too, so leftovers with a dotted name are noticed. The packages
        // made by archiveOf() lie outside "apps" and do not disturb the list.
        EXPECT_EQ(QDir(work.filePath(QStringLiteral("apps")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Ordivo")});
        EXPECT_FALSE(defaults().get(Keys::relaunchingForUpdate));
        EXPECT_EQ(quitRequests, 0);
    }

    sim::SimPlatform platform;
    test::ReleaseServer server;
    test::SigningKey key;
    QTemporaryDir work;
    QString installed;
    Updater updater;
    int quitRequests = 0;
    // Empty until a quit has been requested; calling it before that throws std::bad_function_call.
    std::function<void()> leaving;
    QList<QStringList> launches;
};

}  // namespace ordivo::test
