#include "menu/updater.h"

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
#include "menu/updater_test_server.h"
#include "support/log_lines.h"

using namespace ordivo;
using Kind = Updater::Phase::Kind;

namespace {

const QString kFeed = QStringLiteral("/apps/ordivo/latest.json");
const QString kArchive = QStringLiteral("/r/ordivo.tar.gz");

bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return true;
}

QString readVersion(const QString& folder) {
    QFile file(folder + QStringLiteral("/version"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// An application folder "Ordivo" as a release ships it.
void makeAppFolder(const QString& folder, const QString& version) {
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/ordivo"), "#!/bin/sh\n", true);
    writeFile(folder + QStringLiteral("/version"), version.toUtf8() + '\n');
}

class UpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        installed = work.filePath(QStringLiteral("apps/Ordivo"));
        makeAppFolder(installed, QStringLiteral("1.2.0"));
        updater.setInstallation(
            {installed, QStringLiteral("ordivo"), {QStringLiteral("--preview")}});
        Updater::Exit exit;
        exit.quit = [this](std::function<void()> onQuit) {
            ++quitRequests;
            leaving = std::move(onQuit);
        };
        exit.launch = [this](const QString& program, const QStringList& arguments) {
            launches.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            return QString();
        };
        updater.setExit(exit);
        defaults().set(Keys::updateFeed, server.url(kFeed));
        defaults().set(Keys::updatePublicKey, key.publicBase64());
    }
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    Defaults& defaults() { return platform.defaults(); }

    QByteArray archiveOf(const QString& version) {
        const QString package = work.filePath(QStringLiteral("package-") + version);
        makeAppFolder(package + QStringLiteral("/Ordivo"), version);
        const QString archive = package + QStringLiteral(".tar.gz");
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

    bool checkAndWait() {
        bool done = false;
        updater.check([&] { done = true; });
        return test::turnUntil(platform, [&] { return done; });
    }
    bool installAndWait() {
        bool done = false;
        updater.install([&] { done = true; });
        return test::turnUntil(platform, [&] { return done; });
    }

    // Nothing but the original installation beside it.
    void expectUntouched() {
        EXPECT_EQ(readVersion(installed), QStringLiteral("1.2.0"));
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
    std::function<void()> leaving;
    QStringList launches;
};

TEST(UpdaterVersion, ComparesDottedNumbers) {
    const struct {
        const char *a, *b;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},      {"1.2.0", "1.2", false}, {"1.2", "1.2.0", false},
        {"2.0-beta", "2.0", false}, {"1..3", "1.2", true},   {"1", "0", true},
        {"0.9.9", "1.0", false},    {"1.0.1", "1", true},    {".2.", "2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Updater::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer)
            << c.a << " vs " << c.b;
    }
}

TEST_F(UpdaterTest, CheckPublishesOnlyANewerWellFormedRelease) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
        const char* available;  // nullptr: none
        const char* logged;
    } cases[] = {
        {"newer", R"({"version":"1.10","url":"https://h/a.tar.gz","sha256":"ab","notes":"n"})", 200,
         "1.10", "actualización: hay 1.10 (tengo 1.2.0)"},
        {"no notes", R"({"version":"2.0.1","url":"https://h/a","sha256":"ab"})", 200, "2.0.1",
         "actualización: hay 2.0.1"},
        {"same", R"({"version":"1.2","url":"https://h/a","sha256":"ab"})", 200, nullptr, nullptr},
        {"older", R"({"version":"1.1.9","url":"https://h/a","sha256":"ab"})", 200, nullptr,
         nullptr},
        {"no url", R"({"version":"3.0","sha256":"ab"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
        {"url not a url", R"({"version":"3.0","url":"not a url","sha256":"ab"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
        {"server error", "Internal error", 500, nullptr, "actualización: no se pudo revisar ("},
        {"path-like version",
         R"({"version":"9.0/../../../tmp/x","url":"https://h/a","sha256":"a"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
        {"suffixed version", R"({"version":"9.0-beta","url":"https://h/a","sha256":"a"})", 200,
         nullptr, "actualización: no se pudo revisar ("},
        {"spaced version", R"({"version":" 9.0","url":"https://h/a","sha256":"a"})", 200, nullptr,
         "actualización: no se pudo revisar ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A release left over from the case before must go when the feed stops offering one.
        server.answer(kFeed, {c.status, c.body, false});
        const int linesBefore = int(test::logLines().size());
        ASSERT_TRUE(checkAndWait());
        EXPECT_EQ(updater.phase().kind, Kind::idle);
        const QStringList newLines = test::logLines().mid(linesBefore);
        if (c.available) {
            ASSERT_TRUE(updater.available().has_value());
            EXPECT_EQ(updater.available()->version, QString::fromUtf8(c.available));
        } else if (!c.logged) {
            EXPECT_FALSE(updater.available().has_value());
        }
        if (c.logged) {
            ASSERT_EQ(newLines.size(), 1);
            EXPECT_TRUE(newLines.front().startsWith(QString::fromUtf8(c.logged)))
                << newLines.front().toStdString();
        } else {
            EXPECT_TRUE(newLines.isEmpty());
        }
    }
}

TEST_F(UpdaterTest, InstallsANewerReleaseBesideTheRunningOneAndRelaunches) {
    const QByteArray archive = publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    // The feed may give the digest in either case.
    feed(QStringLiteral("1.3.0"),
         QString::fromLatin1(
             QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toUpper()));
    ASSERT_TRUE(installAndWait());

    EXPECT_EQ(updater.phase().kind, Kind::installing);
    EXPECT_EQ(readVersion(installed), QStringLiteral("1.3.0"));
    EXPECT_EQ(QDir(work.filePath(QStringLiteral("apps")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Ordivo")});
    EXPECT_EQ(test::logCount(QStringLiteral("actualización: instalada 1.3.0, reabriendo")), 1);
    EXPECT_TRUE(defaults().get(Keys::relaunchingForUpdate));
    ASSERT_EQ(quitRequests, 1);
    EXPECT_TRUE(launches.isEmpty());

    // The new program starts as the application quits, with the same arguments.
    leaving();
    EXPECT_EQ(launches, QStringList{installed + QStringLiteral("/ordivo --preview")});
}

TEST_F(UpdaterTest, AFailedInstallReportsAndLeavesTheInstallationAlone) {
    test::SigningKey stranger;
    const struct {
        const char* name;
        std::function<void()> serve;
        QString message;  // empty: whatever the network says
    } cases[] = {
        {"wrong checksum",
         [&] {
             publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             feed(QStringLiteral("1.3.0"), QString(64, QLatin1Char('0')));
         },
         QStringLiteral("la huella del DMG no coincide")},
        {"signed by another key",
         [&] {
             const QByteArray archive = publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             server.answer(kArchive + QStringLiteral(".sig"), {200, stranger.sign(archive), false});
         },
         QStringLiteral("la app nueva no está firmada por Quentar")},
        {"no signature",
         [&] {
             publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             server.answer(kArchive + QStringLiteral(".sig"), {404, "no", false});
         },
         {}},
        {"mislabelled archive", [&] { publish(QStringLiteral("9.0.0"), QStringLiteral("0.9.0")); },
         QStringLiteral("el paquete no trae la versión 9.0.0")},
        {"server error",
         [&] {
             publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
             server.answer(kArchive, {500, "oops", false});
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        ASSERT_TRUE(installAndWait());
        EXPECT_EQ(updater.phase().kind, Kind::failed);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(updater.phase().message, c.message);
        }
        EXPECT_FALSE(updater.phase().message.isEmpty());
        EXPECT_EQ(test::logCount(QStringLiteral("actualización: falló (") +
                                 updater.phase().message + QLatin1Char(')')),
                  1);
        expectUntouched();
    }
}

TEST_F(UpdaterTest, ARequestWithoutAnswerGivesUpAfterTheTimeOut) {
    // The feed never answers: the check ends after the time-out, logged.
    server.answer(kFeed, {200, {}, true});
    bool checked = false;
    updater.check([&] { checked = true; });
    ASSERT_TRUE(test::turnUntil(platform, [&] { return server.hits(kFeed) == 1; }));
    platform.clock().advance(Updater::requestTimeout - 1);
    EXPECT_FALSE(checked);
    platform.clock().advance(1);
    ASSERT_TRUE(test::turnUntil(platform, [&] { return checked; }));
    EXPECT_EQ(updater.phase().kind, Kind::idle);
    EXPECT_EQ(test::logCount(QStringLiteral(
                  "actualización: no se pudo revisar (se agotó el tiempo de espera)")),
              1);

    // The archive never comes: the install fails the same way.
    publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    server.answer(kArchive, {200, {}, true});
    bool ended = false;
    updater.install([&] { ended = true; });
    ASSERT_TRUE(test::turnUntil(platform, [&] { return server.hits(kArchive) == 1; }));
    platform.clock().advance(Updater::requestTimeout);
    ASSERT_TRUE(test::turnUntil(platform, [&] { return ended; }));
    EXPECT_EQ(updater.phase(),
              (Updater::Phase{Kind::failed, QStringLiteral("se agotó el tiempo de espera")}));
    expectUntouched();
}

TEST_F(UpdaterTest, ASecondInstallWhileOneRunsDoesNothing) {
    // The first install is held up in its own check, then in its download.
    for (const QString& stalled : {kFeed, kArchive}) {
        SCOPED_TRACE(stalled.toStdString());
        publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
        server.answer(stalled, {200, {}, true});
        const int feedHits = server.hits(kFeed), archiveHits = server.hits(kArchive);
        bool first = false, second = false;
        updater.install([&] { first = true; });
        ASSERT_TRUE(test::turnUntil(platform, [&] {
            return server.hits(kFeed) + server.hits(kArchive) ==
                   feedHits + archiveHits + (stalled == kFeed ? 1 : 2);
        }));
        const Updater::Phase phase = updater.phase();

        updater.install([&] { second = true; });
        ASSERT_TRUE(test::turnUntil(platform, [&] { return second; }));
        EXPECT_FALSE(first);
        EXPECT_EQ(updater.phase(), phase);
        platform.clock().advance(Updater::requestTimeout);
        ASSERT_TRUE(test::turnUntil(platform, [&] { return first; }));
        EXPECT_EQ(server.hits(kFeed), feedHits + 1);
        EXPECT_EQ(server.hits(kArchive), archiveHits + (stalled == kFeed ? 0 : 1));
    }
}

TEST_F(UpdaterTest, ARefusedQuitEndsTheInstallAndForgetsTheRelaunch) {
    publish(QStringLiteral("1.3.0"), QStringLiteral("1.3.0"));
    ASSERT_TRUE(installAndWait());
    ASSERT_EQ(quitRequests, 1);
    ASSERT_TRUE(defaults().get(Keys::relaunchingForUpdate));

    // The application is still running after the grace: the quit was refused.
    platform.clock().advance(Updater::quitGrace);
    EXPECT_EQ(updater.phase().kind, Kind::failed);
    EXPECT_FALSE(defaults().get(Keys::relaunchingForUpdate));
    // A later ordinary quit starts nothing.
    leaving();
    EXPECT_TRUE(launches.isEmpty());
    // And the updater checks again.
    ASSERT_TRUE(checkAndWait());
    EXPECT_EQ(updater.phase().kind, Kind::idle);
}

TEST_F(UpdaterTest, ChecksTenSecondsAfterStartThenEverySixHours) {
    server.answer(kFeed, {200, R"({"version":"1.2","url":"https://h/a","sha256":"ab"})", false});
    updater.start();
    platform.clock().advance(Updater::firstCheckDelay - 0.5);
    EXPECT_EQ(updater.phase().kind, Kind::idle);
    platform.clock().advance(0.5);
    ASSERT_TRUE(test::turnUntil(platform, [&] { return updater.lastCheck().has_value(); }));
    EXPECT_EQ(server.hits(kFeed), 1);
    platform.clock().advance(Updater::checkInterval - Updater::firstCheckDelay);
    ASSERT_TRUE(test::turnUntil(platform, [&] { return server.hits(kFeed) == 2; }));
}

}  // namespace
