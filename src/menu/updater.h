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
// Only a release folder is ever replaced: the running program must live in a
// folder named "Ordivo" whose "version" file holds the running version (see
// `Installation::running`). Anywhere else (a build folder, ~/.local/bin) the
// install fails before it downloads anything. The archive is downloaded into
// a private folder, its members are listed and vetted before tar unpacks it
// into a fresh private folder beside the installation, and the two folders
// are exchanged in one rename. The previous folder stays in that hidden
// folder until the next start of the program removes it. The new program is
// started once this process has exited, so that it never meets the old
// one's grabs. Tests point `setInstallation` at a temporary folder and record
// the relaunch through `setExit`.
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

    // Bounds of what the updater accepts from a server.
    struct Limits {
        qint64 archiveBytes = qint64(1) << 30;
        qint64 feedBytes = 16 * 1024;
        // Ed25519 needs 64 bytes; the other key types the verifier takes up to 512.
        qint64 signatureBytes = 512;
        // Overall time for the feed or the signature, and for the archive.
        double smallFileDeadline = 120;
        double archiveDeadline = 1800;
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
    void setLimits(const Limits& limits) { limits_ = limits; }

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
    // Whether `text` is a version the feed may announce: one word of letters,
    // digits, dots and "-+~_", at most 64 characters. How it compares is
    // `isNewer`'s business ("1.9-beta" reads as 1.0).
    static bool isVersion(const QString& text);
    // Whether the updater fetches from `url`: https, or http on loopback.
    static bool isAllowedUrl(const QUrl& url);
    // The /bin/sh arguments that wait for process `pid` to end (at most
    // `relaunchWait` seconds) and then start `program` with `arguments`.
    static QStringList relauncher(qint64 pid, const QString& program, const QStringList& arguments);
    static constexpr int relaunchWait = 30;
    // The feed document as a release, or why it is not one.
    static std::optional<Release> decode(const QByteArray& json, QString* error);

    // What came back from one request of the updater.
    struct Fetched {
        QString error;    // the transfer failed, or the server answered with an error
        int status = 0;   // the HTTP status; 0 without an answer
        QByteArray body;  // empty when given to a writer
    };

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
    // How one request runs: bounds, and where the body goes.
    struct FetchOptions {
        qint64 maxBytes = 0;  // a larger body, or announced size, fails
        double deadline = 0;  // the whole transfer must end within this
        // Takes each piece of the body as it arrives, instead of `Fetched::body`;
        // returns why it could not, or empty.
        std::function<QString(const char* data, qint64 size)> write;
    };
    // Requests `url` and gives up after `requestTimeout` without data, or
    // after the options' deadline in any case.
    void fetch(const QUrl& url, FetchOptions options, std::function<void(Fetched)> done);
    void finishCheck(const Fetched& fetched);

    struct InstallRun;
    void download(std::shared_ptr<InstallRun> run);
    void fetchSignature(std::shared_ptr<InstallRun> run);
    void verifyAndInstall(std::shared_ptr<InstallRun> run);
    // Why the running program's folder is no release folder, or empty.
    QString installationProblem() const;
    // The steps after the download, synchronous; the failure message or empty.
    QString unpackAndSwap(const InstallRun& run);
    // Removes previous folders that earlier updates left beside the installation.
    void removePreviousFolders() const;
    void relaunch(std::shared_ptr<InstallRun> run);
    void fail(const std::shared_ptr<InstallRun>& run, const QString& message);

    std::optional<Release> available_;
    Phase phase_;
    std::optional<QDateTime> lastCheck_;
    // An install has begun and is still in its first check.
    bool installStarting_ = false;
    Installation installation_;
    Exit exit_;
    Limits limits_;
    QNetworkAccessManager* network_;
    TimerHandle firstCheck_;
    TimerHandle periodic_;
};

}  // namespace ordivo
