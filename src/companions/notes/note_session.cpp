#include "companions/notes/note_session.h"

#include <QFileInfo>

#include "platform/platform.h"

namespace ordivo {

NoteSession::NoteSession(NotesStore& store, const Note& note, QObject* parent)
    : QObject(parent), store_(&store), note_(note) {
    if (const std::optional<QString> text = readNoteText(note.path)) {
        text_ = onDisk_ = *text;
    } else {
        // A missing file holds nothing to lose; a file that is there but
        // unreadable would be lost under whatever was typed over it.
        readOnly_ = QFileInfo::exists(note.path);
    }
    connect(&store, &NotesStore::trashed, this, &NoteSession::forget);
}

NoteSession::~NoteSession() {
    leave();
}

void NoteSession::setText(const QString& text) {
    if (readOnly_ || trashed_) return;
    text_ = text;
    pending_.cancel();
    if (text_ == onDisk_) return;
    pending_ = Platform::current().loop().after(saveDelay, [this] { leave(); });
}

void NoteSession::leave() {
    pending_.cancel();
    if (readOnly_ || trashed_ || text_ == onDisk_ || !store_) return;
    if (store_->write(note_.path, text_)) onDisk_ = text_;
}

void NoteSession::trash() {
    pending_.cancel();
    if (store_) store_->remove(note_);
}

void NoteSession::forget(const QString& path) {
    if (path != note_.path) return;
    pending_.cancel();
    trashed_ = true;
}

}  // namespace ordivo
