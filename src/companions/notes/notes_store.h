#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/folder_watch.h"

namespace ordivo {

// One note: a text file in the notes folder whose first non-empty line is
// its title.
struct Note {
    QString id;          // the file name without its extension
    QString path;        // the file
    QString title;       // the first non-empty line, or "Nota nueva"
    QString preview;     // the next two non-empty lines, joined by a space
    QDateTime modified;  // the file's last change; distantPast() when unknown

    bool operator==(const Note&) const = default;

    // Title and preview of a note's text.
    static std::pair<QString, QString> heading(const QString& text);
    static QDateTime distantPast();
};

// A note file's text, when the file can be read and holds UTF-8; none for
// a missing or unreadable file and for any other encoding.
std::optional<QString> readNoteText(const QString& path);

// Which file a path names now, whatever its name: a file renamed keeps it,
// a file replaced by another under the same name does not.
struct NoteFileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const NoteFileIdentity&) const = default;
};
// None when the path names nothing.
std::optional<NoteFileIdentity> noteFileIdentity(const QString& path);

class NoteSession;

// The notes of the folder "Notas" of the sync root, newest first, reloaded
// whenever the folder changes; when the folder is deleted or moved away and
// made again, the watch follows the new one. Main thread only.
class NotesStore final : public QObject {
    Q_OBJECT
  public:
    // Makes the folder "Notas" in `root` if needed, lists it and watches it.
    explicit NotesStore(const QString& root);
    ~NotesStore() override;

    const QList<Note>& notes() const { return notes_; }
    QString folder() const { return folder_; }
    bool watching() const { return watcher_ != nullptr; }

    // Lists the folder again; `notes` changes (and notifies) only when the
    // result differs.
    void reload();
    // Writes a new empty note and returns it (also when the write failed: a
    // note whose file does not exist).
    Note create();
    // Sends the note's file to the Trash and lists the folder again.
    void remove(const Note& note);
    // Writes a note's text whole and lists the folder again; false when it
    // could not be written. A note sent to the Trash from here is not
    // written again (unless it has come back into the folder), whatever
    // still held its text.
    bool write(const QString& path, const QString& text);

    // A session left with text that could not be written is kept here, and
    // written when it can be: nothing typed is lost with the editor.
    void keep(std::unique_ptr<NoteSession> session);
    // The kept session of the note at `path`, for an editor that opens it
    // again; none when there is none.
    std::unique_ptr<NoteSession> takeKept(const QString& path);
    // Some note's text is kept here because it could not be written.
    bool unsaved() const;

  Q_SIGNALS:
    void notesChanged();
    // The folder told of a change (the list reloaded first): open notes look
    // at their files again.
    void folderChanged();
    // `unsaved` changed.
    void unsavedChanged();
    // A note's file went to the Trash from here: whatever was about to write
    // it must not bring it back.
    void trashed(const QString& path);

  private:
    void watchFolder();
    void onFolderNotice();
    void dropWritten();

    QString folder_;
    QList<Note> notes_;
    QSet<QString> trashed_;
    std::unique_ptr<FolderWatcher> watcher_;
    // The folder the watch holds, to tell when a new one took its name.
    std::optional<NoteFileIdentity> watched_;
    std::unique_ptr<FolderWatcher> rootWatcher_;
    std::vector<std::unique_ptr<NoteSession>> kept_;
    bool wasUnsaved_ = false;
};

}  // namespace ordivo
