#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "platform/main_loop.h"

class QNetworkAccessManager;
class QNetworkReply;
class QIODevice;

namespace ordivo {

// The self-updater: checks the release feed and installs a newer release.
// One instance, owned by AppState for the whole run. Main thread.
//
// On Linux a release is a gzip-compressed tar archive of the installed
// application folder: one top-level folder "Ordivo" holding the program and a
// text file "version" with its short version. The archive is signed by the
// maker: its detached signature (the raw signature bytes over the whole
// archive) lies beside it at the release's URL followed by ".sig", and is
// checked against the public key of the setting "updatePublicKey".
//
// The installed application folder is the folder that holds the running
// program (see `Installation::running`). The new folder is unpacked beside it
// as ".Ordivo-<version>", exchanged with it in one rename, and the old one
// removed; the program then starts again from the same path with the same
// arguments once the application has quit. Tests point `setInstallation` at a
// temporary folder and record the relaunch through `setExit`.
class Updater : public QObject {
    Q_OBJECT
  public:
    // One entry of the release feed.
    struct Release {
        QString version;
        QUrl url;
        QString sha256;
        QString notes;
        friend bool operator==(const Release&, const Release&) = default;
    };

    // What the updater is doing; `message` only for `failed`.
    struct Phase {
        enum class Kind { idle, checking, downloading, installing, failed };
        Kind kind = Kind::idle;
        QString message;
        friend bool operator==(const Phase&, const Phase&) = default;
        bool busy() const { return kind == Kind::downloading || kind == Kind::installing; }
    };

    // Where the running program is installed and how it was started.
    struct Installation {
        QString folder;         // the installed application folder
        QString executable;     // the program's file name inside it
        QStringList arguments;  // its arguments, without the program
        // The folder of the running executable, its name and arguments.
        static Installation running();
    };

    // How the application ends for the relaunch and starts again.
    struct Exit {
        // Asks the application to quit; `leaving` runs as it does. A refused
        // request never runs it.
        std::function<void(std::function<void()> leaving)> quit;
        // Starts a program on its own; returns why it could not, or empty.
        std::function<QString(const QString& program, const QStringList& arguments)> launch;
        // Qt's quit and a detached process.
        static Exit application();
    };

    static constexpr double firstCheckDelay = 10;
    static constexpr double checkInterval = 21600;
    // Without a byte from the server for this long, a request is given up.
    static constexpr double requestTimeout = 60;
    // Still running this long after asking to quit: the quit was refused.
    static constexpr double quitGrace = 5;

    explicit Updater(QObject* parent = nullptr);
    ~Updater() override;

    void setInstallation(Installation installation);
    void setExit(Exit exit);

    // Schedules the first check and the periodic ones. Call once.
    void start();
    // Asynchronous; `done` runs on the main loop when the check has ended.
    void check(std::function<void()> done = {});
    // Asynchronous; `done` runs on the main loop when the install has ended
    // (a successful one ends with the request to quit). Does nothing while a
    // download or an install is under way.
    void install(std::function<void()> done = {});

    const std::optional<Release>& available() const { return available_; }
    const Phase& phase() const { return phase_; }
    const std::optional<QDateTime>& lastCheck() const { return lastCheck_; }

    // The running version.
    static QString current();
    // Whether version `a` is newer than version `b`.
    static bool isNewer(const QString& a, const QString& b);
    // Whether `text` is a version the updater accepts: dotted decimal numbers.
    static bool isVersion(const QString& text);
    // The feed document as a release, or why it is not one.
    static std::optional<Release> decode(const QByteArray& json, QString* error);

  Q_SIGNALS:
    void availableChanged();
    void phaseChanged();
    void lastCheckChanged();

  protected:
    // Each setter notifies only on a change.
    void setAvailable(const std::optional<Release>& release);
    void setPhase(const Phase& phase);
    void setLastCheck(const std::optional<QDateTime>& when);

  private:
    // What came back from one request.
    struct Fetched {
        QString error;    // the transfer failed, or the server answered with an error
        int status = 0;   // the HTTP status; 0 without an answer
        QByteArray body;  // empty when written to a sink
    };
    // Requests `url`, writing the body to `sink` when given, and gives up after
    // `requestTimeout` without data.
    void fetch(const QUrl& url, QIODevice* sink, std::function<void(Fetched)> done);
    void finishCheck(const Fetched& fetched);

    struct InstallRun;
    void download(std::shared_ptr<InstallRun> run);
    void verifyAndInstall(std::shared_ptr<InstallRun> run);
    // The steps after the download, synchronous; the failure message or empty.
    QString unpackAndSwap(const InstallRun& run);
    void relaunch(std::shared_ptr<InstallRun> run);
    void fail(const std::shared_ptr<InstallRun>& run, const QString& message);

    std::optional<Release> available_;
    Phase phase_;
    std::optional<QDateTime> lastCheck_;
    // An install has begun and is still in its first check.
    bool installStarting_ = false;
    Installation installation_;
    Exit exit_;
    QNetworkAccessManager* network_;
    TimerHandle firstCheck_;
    TimerHandle periodic_;
};

}  // namespace ordivo
