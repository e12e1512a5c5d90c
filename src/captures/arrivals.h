#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ordivo {

class FolderWatcher;
class Platform;

// The files that arrived in the Downloads folder during the last 14 days,
// newest first, at most 60: partial downloads are left out, and so are the
// contents of a subfolder that arrived together with them (an unpacked
// archive), while a file saved later into an older subfolder counts. The
// folder is scanned off the main thread, again whenever it changes.
class Arrivals final : public QObject {
    Q_OBJECT
  public:
    using CreationDate = std::function<std::optional<double>(const QString& path)>;
    using Watch =
        std::function<std::unique_ptr<FolderWatcher>(const QString&, std::function<void()>)>;

    static constexpr double kWindow = 14 * 24 * 3600.0;
    static constexpr int kLimit = 60;

    // The instance of the current platform context, over the XDG Download folder.
    static Arrivals& shared();

    Arrivals(Platform& platform, QString folder, CreationDate created, Watch watch,
             QObject* parent = nullptr);
    ~Arrivals() override;

    QString folder() const { return folder_; }
    const QStringList& files() const { return files_; }
    bool watching() const { return watcher_ != nullptr; }
    // How many scans were started.
    std::uint64_t scans() const { return generation_; }

    // Scans now, and starts watching the folder unless it already is.
    void start();
    // Starts a scan; its list is published when it ends, unless a scan
    // started later has already published.
    void reload();

    // The scan: files at depth 1 or 2 of `folder` created at or after
    // `since` (seconds since 2001), newest first, at most `limit`. Touches
    // nothing but the file system; safe from any thread.
    static QStringList recent(const QString& folder, double since, int limit,
                              const CreationDate& created);

  Q_SIGNALS:
    void filesChanged();

  private:
    Platform& platform_;
    QString folder_;
    CreationDate created_;
    Watch watch_;
    QStringList files_;
    std::unique_ptr<FolderWatcher> watcher_;
    std::uint64_t generation_ = 0;
    std::uint64_t published_ = 0;
};

}  // namespace ordivo
