#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/deferred_save.h"

namespace ordivo {

class Platform;

// The text read from every capture of the captures folder, kept in one JSON
// file so that nothing is read twice across launches: per file name the
// recognised text without secret-looking lines, the file's modification date
// when it was read, and a file name suggested by the language model for
// screenshots that still carry the system's name. New and changed captures
// are read one at a time off the main thread.
class CaptureIndex final : public QObject {
    Q_OBJECT
  public:
    struct Entry {
        QString text;
        // Seconds since 2001-01-01 UTC.
        double modified = 0;
        // None: no suggestion (yet); "": renamed or dismissed; else the suggestion.
        std::optional<QString> name;
        bool operator==(const Entry&) const = default;
    };

    // The instance of the current platform context, made (and its file read)
    // at the first call.
    static CaptureIndex& shared();

    // Reads `file` now; an unreadable or invalid file gives an empty index.
    CaptureIndex(Platform& platform, QString file, QObject* parent = nullptr);
    ~CaptureIndex() override;

    // The index file of this environment: ".captures-text.json" in
    // ORDIVO_CAPTURES_DIR when that is set, else "captures-text.json" in the
    // application folder.
    static QString defaultFile(Platform& platform);

    const QMap<QString, Entry>& entries() const { return entries_; }
    const QStringList& pending() const { return pending_; }
    const QSet<QString>& naming() const { return naming_; }
    QString file() const { return file_; }

    // Sets the suggestion of an indexed capture ("" dismisses it); call
    // save() after. False when the file name has no entry.
    bool setName(const QString& fileName, const std::optional<QString>& name);

    // Brings the index in step with the complete list of capture files
    // (paths, newest first): drops entries of files gone, queues files new
    // or changed since they were read.
    void sync(const QStringList& files);
    std::optional<QString> text(const QString& path) const;
    std::optional<QString> suggestion(const QString& path) const;
    // Asks the language model for a name now, whatever "suggestNames" says.
    void suggestName(const QString& path);
    // Carries the entry of a renamed capture over to its new name.
    void renamed(const QString& oldPath, const QString& newPath);
    // Writes the file whole, at most once a second while changes come in and
    // off the main thread.
    void save();
    // Writes a save still waiting now (at quit and when the index goes).
    void flush();

    // The text without the lines that look like secrets; nothing when it
    // shows a private key.
    static QString clean(const QString& text);
    // The first non-empty line of a model's answer made into a safe base
    // name: no separators, quotes or wildcards, single spaces, no leading or
    // trailing dots, spaces or hyphens, 1 to 80 characters; none otherwise.
    static std::optional<QString> fileName(const QString& answer);
    // A one-line excerpt of `length` characters around the first occurrence
    // of `query` (case and accents ignored), "…" marking cut ends.
    static QString snippet(const QString& text, const QString& query, int length);
    // The setting "suggestNames", on unless set to false.
    static bool suggestNamesOn();

    // The system prompt of a name suggestion.
    static const QString kNamingSystemPrompt;

  Q_SIGNALS:
    void entriesChanged();
    void pendingChanged();
    void namingChanged();

  private:
    void load();
    void drain();
    void readNext(const QString& path);
    void store(const QString& path, const QString& text);
    void finishNaming(const QString& name);
    DeferredSave::Write snapshot() const;

    Platform& platform_;
    QString file_;
    QMap<QString, Entry> entries_;
    QStringList pending_;
    std::optional<QString> reading_;
    QSet<QString> naming_;
    bool working_ = false;
    // Last: its flush reads the entries.
    DeferredSave saver_;
};

}  // namespace ordivo
