#include "companions/notes/note_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/platform.h"

namespace ordivo {

namespace {

// A title made fit for a file name: no folder separators, no leading dot
// (a hidden file is not listed), short enough for any file system.
QString conflictBaseName(const QString& title) {
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QChar(0), QLatin1Char('-'));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    while (QFile::encodeName(name).size() > 180) name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Nota nueva") : name;
}

}  // namespace

NoteSession::NoteSession(NotesStore& store, const Note& note, QObject* parent)
    : QObject(parent), store_(&store), note_(note) {
    if (const std::optional<QString> text = readNoteText(note.path)) {
        text_ = onDisk_ = *text;
    } else {
        // A missing file holds nothing to lose; a file that is there but
        // unreadable would be lost under whatever was typed over it.
        readOnly_ = QFileInfo::exists(note.path);
    }
    identity_ = noteFileIdentity(note.path);
    connect(&store, &NotesStore::trashed, this, &NoteSession::forget);
    connect(&store, &NotesStore::folderChanged, this, &NoteSession::onFolderNotice);
}

NoteSession::~NoteSession() {
    leave();
}

bool NoteSession::unsaved() const {
    return !readOnly_ && !trashed_ && text_ != onDisk_;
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
    retry_.cancel();
    if (!store_) return;
    check();
    pending_.cancel();
    if (!unsaved()) return;
    const bool failedBefore = failed_;
    const bool written = store_->write(note_.path, text_);
    if (written) {
        onDisk_ = text_;
        identity_ = noteFileIdentity(note_.path);
    }
    failed_ = !written && !trashed_;
    if (failed_ != failedBefore || written) Q_EMIT stateChanged();
}

void NoteSession::trash() {
    pending_.cancel();
    retry_.cancel();
    if (store_) store_->remove(note_);
}

void NoteSession::forget(const QString& path) {
    if (path != note_.path) return;
    pending_.cancel();
    retry_.cancel();
    trashed_ = true;
    failed_ = false;
    Q_EMIT stateChanged();
}

void NoteSession::onFolderNotice() {
    check();
    // A failed write tries again a little later, not at once: its own
    // attempt is a change of the folder too.
    if (failed_ && unsaved() && !retry_.active() && !pending_.active())
        retry_ = Platform::current().loop().after(retryPause, [this] { leave(); });
}

void NoteSession::followRename() {
    if (!identity_ || QFileInfo::exists(note_.path)) return;
    const QFileInfoList files = QDir(QFileInfo(note_.path).absolutePath())
                                    .entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (noteFileIdentity(file.filePath()) != identity_) continue;
        note_.path = file.filePath();
        note_.id = file.completeBaseName();
        return;
    }
}

void NoteSession::check() {
    if (trashed_ || !store_) return;
    followRename();
    // Gone (deleted elsewhere, or never written): the text stays, and only
    // a change is written back.
    if (!QFileInfo::exists(note_.path)) return;
    const std::optional<QString> now = readNoteText(note_.path);
    if (now && *now == onDisk_) {
        identity_ = noteFileIdentity(note_.path);
        return;
    }
    if (!now && readOnly_) return;
    if (unsaved()) {
        moveToConflictCopy();
        return;
    }
    // Changed elsewhere while nothing was typed here: read it in.
    readOnly_ = !now;
    text_ = onDisk_ = now.value_or(QString());
    identity_ = noteFileIdentity(note_.path);
    Q_EMIT reloaded();
    Q_EMIT stateChanged();
}

void NoteSession::moveToConflictCopy() {
    const QDir folder = QFileInfo(note_.path).absoluteDir();
    const QString base = conflictBaseName(Note::heading(text_).first);
    QString name = base + QStringLiteral(" (conflicto).md");
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n)
        name = base + QStringLiteral(" (conflicto %1).md").arg(n);
    note_.path = folder.filePath(name);
    note_.id = QFileInfo(name).completeBaseName();
    onDisk_.clear();
    identity_.reset();
    conflictCopy_ = name;
    Q_EMIT stateChanged();
    // Written like a change; at once when this runs before a write.
    pending_.cancel();
    if (unsaved()) pending_ = Platform::current().loop().after(saveDelay, [this] { leave(); });
}

}  // namespace ordivo
