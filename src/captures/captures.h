#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ordivo {

class CaptureIndex;
class FolderWatcher;
class Platform;
struct Notification;
class ScreenshotLocation;

// The captures folder: where the desktop's screenshot tool saves once we
// have taken its location over. Keeps the list of capture files newest
// first and hands it to the text index after every change, moves new
// system-named captures from the Desktop (and, where the location cannot be
// set, from the desktop's own screenshot folder) into it, imports captures
// from the Desktop and from the Pendalmar application, and renames and
// trashes captures.
class Captures final : public QObject {
    Q_OBJECT
  public:
    // When a file came into being, as seconds since 2001; none when unknown.
    using CreationDate = std::function<std::optional<double>(const QString& path)>;

    // The instance of the current platform context; the first call makes it,
    // which takes the screenshot location over unless the user turned that off.
    static Captures& shared();

    // Resolves the folder and starts at once (see shared()).
    Captures(Platform& platform, std::unique_ptr<ScreenshotLocation> location, CaptureIndex& index,
             CreationDate created, QObject* parent = nullptr);
    ~Captures() override;

    static const QStringList& extensions();
    // A capture by its extension, in any case ("Foto.PNG" is one).
    static bool isCapture(const QString& path);
    // The file name begins with one of the screenshot tools' own prefixes.
    static bool hasSystemName(const QString& path);
    static const QString kPendalmarBundle;

    QString folder() const { return folder_; }
    // The folder comes from ORDIVO_CAPTURES_DIR: the desktop's screenshot
    // setting is never read nor touched, and enable/disable do nothing.
    bool folderFromEnvironment() const { return demo_; }
    const QStringList& files() const { return files_; }
    bool capturing() const { return capturing_; }
    bool pendalmarRunning() const { return pendalmarRunning_; }
    int edits() const { return edits_; }
    void setEdits(int edits);
    // Desktop captures created at or after this date count as new.
    double enabledAt() const { return enabledAt_; }

    void enable();
    void disable();
    void reload();
    int importFromDesktop();
    QStringList pendalmarAppCaptures() const;
    int importFromPendalmarApp();
    QStringList desktopCaptures() const;
    void quitPendalmar();
    // A new base name inside the folder; the new path, or none.
    std::optional<QString> rename(const QString& path, const QString& name);
    void trash(const QString& path);

    // The folders swept for new system-named captures: the Desktop, and the
    // desktop's own screenshot folder where the location cannot be set.
    QStringList sweptFolders() const;
    // What the watch of a swept folder runs when it changes.
    void sweepNewDesktopCaptures();
    // The Pendalmar application's own capture folder.
    QString pendalmarApp() const;

  Q_SIGNALS:
    void filesChanged();
    // After every listing of the folder, also when the list stayed: a file
    // in it may have been written to.
    void folderListed();
    void capturingChanged();
    void pendalmarRunningChanged();
    void editsChanged();

  private:
    void resolveFolder();
    bool systemSavesHere() const;
    void setCapturing(bool capturing);
    void pendalmarNotice(const Notification& notice, bool launched);
    void setPendalmarRunning(bool now);
    QStringList systemNamedCaptures(const QString& folder) const;
    int bring(const QStringList& paths, bool move);
    void watch();

    Platform& platform_;
    std::unique_ptr<ScreenshotLocation> location_;
    CaptureIndex& index_;
    CreationDate created_;
    QString folder_;
    bool demo_ = false;
    QStringList files_;
    bool capturing_ = false;
    bool pendalmarRunning_ = false;
    std::set<std::int32_t> pendalmarPids_;
    double enabledAt_ = 0;
    int edits_ = 0;
    std::unique_ptr<FolderWatcher> folderWatcher_;
    std::vector<std::unique_ptr<FolderWatcher>> sweepWatchers_;
};

}  // namespace ordivo
