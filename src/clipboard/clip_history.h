#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "clipboard/clip.h"
#include "platform/deferred_save.h"
#include "platform/main_loop.h"

namespace ordivo {

class Pasteboard;

// The clipboard history: what the user copied, newest first, kept in the
// folder "clipboard" of the application folder as "index.json" plus one PNG
// file per distinct image. Main thread only.
//
// Store (clip_history.cpp): loading, saving, the content hash, insertion
// with de-duplication and trimming, clearing, writing a clip back.
// Watching (clip_watch.cpp): recording what the clipboard receives while the
// "clipHistory" setting is on, leaving out marked, ignored and sensitive
// copies.
class ClipHistory final : public QObject {
    Q_OBJECT
  public:
    // Unpinned clips kept by the watcher.
    static constexpr int limit = 200;
    // The largest PNG recorded as an image, in bytes.
    static constexpr qsizetype largestImage = 29'999'999;
    // A longer copied text is kept cut to its first this many UTF-8 bytes.
    static constexpr qsizetype largestText = 1'048'576;
    // Seconds between the first sight of a change and its reading.
    static constexpr double pollInterval = 0.15;
    // Two changes closer than this are a double copy.
    static constexpr double doubleCopyWindow = 0.6;

    // Loads the stored list from the current platform's application folder;
    // what is on the clipboard now is taken as already seen.
    ClipHistory();
    ~ClipHistory() override;

    // The application state's instance.
    static ClipHistory& shared();

    const QList<Clip>& items() const { return items_; }
    // Whether reading the clipboard would make the system ask the user.
    bool needsPastePermission() const { return needsPastePermission_; }
    // The folder "clipboard", made when the history was created.
    const QString& dir() const { return dir_; }

    // --- Store.
    // Writes "index.json" whole, at most once a second while changes come
    // in and off the main thread; failures are ignored.
    void save();
    // Writes a save still waiting now (at quit and when the history goes).
    void flush();
    static QList<Clip> insert(Clip clip, QList<Clip> list, int limit);
    // SHA-256 of the kind word's bytes followed by the content, in hex.
    static QString hash(const QString& kindWord, const QByteArray& data);
    static QString hash(const QString& kindWord, const QString& text);
    // PNG data unchanged; other image data re-encoded as PNG; none when it
    // is no image.
    static std::optional<QByteArray> png(const QByteArray& data);
    // The longest start of `text` whose UTF-8 form has at most `bytes`
    // bytes, never splitting a character.
    static QString cutToUtf8(const QString& text, qsizetype bytes);
    // Keeps only the pinned clips and the image files they name.
    void clear();
    void markInLumbra(const QUuid& id);
    // Puts the clip's content on the clipboard.
    void write(const Clip& clip);

    // --- Watching.
    // Starts or stops recording per "clipHistory"; what was copied while it
    // was off is never recorded.
    void refresh();
    bool enabled() const;
    bool recording() const { return recording_; }
    // The bundle identifiers whose copies are never recorded.
    static QStringList defaultIgnored();
    bool doubleCopySavesToLumbra() const;

    // What a double copy needs of the Lumbra client: whether its credentials
    // are complete, and the save (which marks the clip when it succeeds).
    struct LumbraLink {
        std::function<bool()> configured;
        std::function<void(const Clip&)> save;
    };
    void setLumbraLink(LumbraLink link) { lumbra_ = std::move(link); }

  Q_SIGNALS:
    void itemsChanged();
    void needsPastePermissionChanged();

  private:
    void setItems(QList<Clip> items);
    void setNeedsPastePermission(bool needs);
    void load();
    QString indexPath() const;
    // Before a save replaces an index that did not load whole, copies it to
    // a name of its own; false when it could be neither copied nor moved.
    bool keepUnreadableAside();
    DeferredSave::Write snapshot();
    // Deletes the PNG files that clips of `before` named and no clip names now.
    void forgetImages(const QList<Clip>& before) const;
    // Whole and atomic; a file made here is readable by its owner only.
    static bool writeOwnerOnly(const QString& path, const QByteArray& bytes);

    void changed();
    void poll();
    void updatePermission();
    std::optional<Clip> read(const Pasteboard& board) const;
    std::optional<Clip> readImage(const Pasteboard& board) const;
    std::optional<Clip> readText(const Pasteboard& board,
                                 const std::optional<QString>& source) const;
    std::optional<QString> sourceOf(const Pasteboard& board) const;
    void recognise(const QString& image, const QString& hash);

    QString dir_;
    QList<Clip> items_;
    bool needsPastePermission_ = false;
    bool recording_ = false;
    std::int64_t lastChange_ = 0;
    double lastChangeAt_ = -std::numeric_limits<double>::infinity();
    TimerHandle pendingPoll_;
    // Why the index on disk did not load whole, until it has been kept aside.
    std::optional<QString> unreadable_;
    LumbraLink lumbra_;
    // Last: its flush reads the fields above.
    DeferredSave saver_;
};

}  // namespace ordivo
