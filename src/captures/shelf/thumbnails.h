#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ordivo {

class Platform;

// Pictures of files for the shelf's tiles: images decoded at the size shown,
// the first page of a PDF, a frame of a video through ffmpegthumbnailer.
// The work runs off the main thread; results are kept per key (a tile's
// path and what changed it) so a tile built again shows its picture at once.
// A file nothing can draw gets its type's icon, flagged as such; that icon
// is not kept when the file changed while it was read (still being written),
// so the next request reads it again.
class Thumbnails final : public QObject {
    Q_OBJECT
  public:
    // The size asked for, in points: larger than a tile so that a picture
    // scaled to fill it stays sharp.
    static constexpr QSize kPoints{260, 180};

    struct Picture {
        QImage image;
        bool icon = false;  // the file type's icon, not the content
    };
    using Done = std::function<void(const Picture&)>;

    // The instance of the current platform context.
    static Thumbnails& shared();
    explicit Thumbnails(Platform& platform, QObject* parent = nullptr);
    ~Thumbnails() override;

    // The picture made for `key`, when it is kept.
    std::optional<Picture> cached(const QString& key) const;
    // Makes the picture of `path` for `key` off the main thread, once however
    // many ask, and hands it to `done` on the main loop while `receiver`
    // lives; a kept picture is handed over on the next turn.
    void request(const QString& path, const QString& key, QObject* receiver, Done done);
    // The file's size and modification time as a key part, so a file still
    // being written gets a new key each time it grows.
    static QString stamp(const QString& path);
    // Pictures made (not found) since the start, for tests and the benchmark.
    int made() const { return made_; }

    // The picture of a file's content, at most `pixels` and filling them
    // where the content is larger; null when none can be made. `video` is
    // the thumbnailer to run for videos, if any. Safe from any thread.
    static QImage make(const QString& path, QSize pixels, const std::optional<QString>& video);

  private:
    struct Waiter {
        QPointer<QObject> receiver;
        Done done;
    };
    struct Made {
        QImage image;
        bool settled = true;  // the file did not change while it was read
    };
    void finish(const QString& path, const QString& key, Made made);
    Picture iconOf(const QString& path) const;

    Platform& platform_;
    QCache<QString, Picture> cache_;
    QHash<QString, std::vector<Waiter>> waiting_;
    int made_ = 0;
};

}  // namespace ordivo
