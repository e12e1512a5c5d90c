#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "companions/notes/notes_store.h"
#include "platform/main_loop.h"

namespace ordivo {

// The editing of one open note, without pixels: the text as loaded and as
// typed, and its saving half a second after the last change.
//
// Only a change is written: a note opened and left as it was is never
// rewritten, so looking at a note cannot put this machine's copy over an
// edit that another machine made meanwhile. A note that cannot be read as
// text opens read-only and is never written. Once its file goes to the
// Trash, from here or from any list, nothing writes it again.
//
// Nothing is written over an edit the session did not read: before each
// write, and at each notice of the folder, the file is looked at again. A
// file changed elsewhere while nothing was typed is read into the text; when
// the user typed too, the typed text goes to a copy "<título>
// (conflicto).md", which the session edits from then on, and the other edit
// stays in the note. A file renamed elsewhere is followed under its new
// name. A write that fails leaves the text unsaved: it is tried again at the
// next change, and a second after a notice of the folder.
class NoteSession final : public QObject {
    Q_OBJECT
  public:
    static constexpr double saveDelay = 0.5;
    static constexpr double retryPause = 1.0;

    NoteSession(NotesStore& store, const Note& note, QObject* parent = nullptr);
    // Leaving: a change not yet written is written now.
    ~NoteSession() override;

    // The note being edited; its path follows a rename and a conflict copy.
    const Note& note() const { return note_; }
    const QString& text() const { return text_; }
    // The file is there but does not read as UTF-8 text.
    bool readOnly() const { return readOnly_; }
    // The note went to the Trash while it was open.
    bool trashed() const { return trashed_; }
    // A save is waiting for the end of a burst of typing.
    bool savePending() const { return pending_.active(); }
    // The text holds a change the file does not.
    bool unsaved() const;
    // The last write failed; the change waits in `text`.
    bool saveFailed() const { return failed_; }
    // The file name of the copy this session moved to, when another edit
    // met the typed text; empty otherwise.
    QString conflictCopy() const { return conflictCopy_; }

    // The text as typed; saved `saveDelay` seconds after the last change.
    void setText(const QString& text);
    // Writes a change that is still waiting, at once.
    void leave();
    // Sends the note to the Trash; nothing waiting is written.
    void trash();
    // Looks at the file again: follows a rename, reads in an edit made
    // elsewhere, or moves the typed text to a conflict copy.
    void check();

  Q_SIGNALS:
    // `text` was read again from the file.
    void reloaded();
    // `unsaved`, `saveFailed`, `readOnly` or `conflictCopy` changed.
    void stateChanged();

  private:
    void forget(const QString& path);
    void onFolderNotice();
    // Takes the file's current name when it was renamed.
    void followRename();
    void moveToConflictCopy();

    QPointer<NotesStore> store_;
    Note note_;
    QString text_;
    QString onDisk_;  // the text the file holds, as far as this session knows
    // The file `onDisk_` was read from or written to.
    std::optional<NoteFileIdentity> identity_;
    QString conflictCopy_;
    bool readOnly_ = false;
    bool trashed_ = false;
    bool failed_ = false;
    TimerHandle pending_;
    TimerHandle retry_;
};

}  // namespace ordivo
