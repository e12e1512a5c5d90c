#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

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
class NoteSession final : public QObject {
    Q_OBJECT
  public:
    static constexpr double saveDelay = 0.5;

    NoteSession(NotesStore& store, const Note& note, QObject* parent = nullptr);
    // Leaving: a change not yet written is written now.
    ~NoteSession() override;

    const Note& note() const { return note_; }
    const QString& text() const { return text_; }
    // The file is there but does not read as UTF-8 text.
    bool readOnly() const { return readOnly_; }
    // The note went to the Trash while it was open.
    bool trashed() const { return trashed_; }
    // A save is waiting for the end of a burst of typing.
    bool savePending() const { return pending_.active(); }

    // The text as typed; saved `saveDelay` seconds after the last change.
    void setText(const QString& text);
    // Writes a change that is still waiting, at once.
    void leave();
    // Sends the note to the Trash; nothing waiting is written.
    void trash();

  private:
    void forget(const QString& path);

    QPointer<NotesStore> store_;
    Note note_;
    QString text_;
    QString onDisk_;  // the text the file holds, as far as this session knows
    bool readOnly_ = false;
    bool trashed_ = false;
    TimerHandle pending_;
};

}  // namespace ordivo
