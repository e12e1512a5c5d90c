#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace ordivo {

// The self-updater: checks the release feed and installs a newer release.
// One instance, owned by AppState for the whole run. Main thread.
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
    };

    explicit Updater(QObject* parent = nullptr);
    ~Updater() override;

    // Schedules the first check and the periodic ones. Call once.
    void start();
    // Asynchronous; `done` runs on the main loop when the check has ended.
    void check(std::function<void()> done = {});
    // Asynchronous; `done` runs on the main loop when the install has ended
    // (a successful one ends with the relaunch).
    void install(std::function<void()> done = {});

    const std::optional<Release>& available() const { return available_; }
    const Phase& phase() const { return phase_; }
    const std::optional<QDateTime>& lastCheck() const { return lastCheck_; }

    // The running version.
    static QString current();
    // Whether version `a` is newer than version `b`.
    static bool isNewer(const QString& a, const QString& b);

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
    std::optional<Release> available_;
    Phase phase_;
    std::optional<QDateTime> lastCheck_;
};

}  // namespace ordivo
