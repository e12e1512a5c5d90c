/*
 * Keeps the list of notes in step with the folder "Notas" and creates, writes and removes their
 * files. Changes made here and those told by a folder watch both end in reload(), which reads the
 * folder afresh and notifies only when the result differs. Sessions whose text could not be
 * written wait in `kept_` until they are written or an editor takes them back. `trashed_` holds
 * the paths that write() refuses, and reload() clears a path from it once its file is listed
 * again.
 */
#include "companions/notes/notes_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>

#include <sys/stat.h>

#include "companions/notes/note_session.h"
#include "companions/notes/sync_folder.h"
#include "platform/json.h"
#include "platform/platform.h"
#include "platform/trash.h"

namespace ordivo {

namespace {

QString newNoteTitle() {
    return QStringLiteral("Nota nueva");
}

// A file that cannot be read as text is still listed: its text counts as empty, so it shows the
// title of a new note.
Note noteOf(const QFileInfo& file) {
    SyncFolder::ensureDownloaded(file.filePath());
    Note note;
    note.id = file.completeBaseName();
    note.path = file.filePath();
    std::tie(note.title, note.preview) = Note::heading(readNoteText(note.path).value_or(QString()));
    const QDateTime modified = file.lastModified().toUTC();
    note.modified = modified.isValid() ? modified : Note::distantPast();
    return note;
}

}  // namespace

// "a\n\nb\nc\nd" gives the title "a" and the preview "b c". A line of spaces is not empty, so it
// can become the title.
std::pair<QString, QString> Note::heading(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return {newNoteTitle(), QString()};
    return {lines.first(), lines.mid(1, 2).join(QLatin1Char(' '))};
}

QDateTime Note::distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

std::optional<QString> readNoteText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when it fails midway, so without this check a partial
    // text would pass as the whole note.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    // Stateless makes a character cut off at the end of the file an error, instead of bytes kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<NoteFileIdentity> noteFileIdentity(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return NoteFileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

NotesStore::NotesStore(const QString& root)
    : folder_(QDir(root).filePath(QStringLiteral("Notas"))) {
    QDir().mkpath(folder_);
    reload();
    watchFolder();
    rootWatcher_ = SyncFolder::watch(root, [this] {
        // Same folder as the one watched: the notice was about something else in the root. While
        // the folder is missing both sides are empty, so nothing more happens until it is made
        // again.
        if (noteFileIdentity(folder_) == watched_) return;
        watchFolder();
        onFolderNotice();
    });
}

NotesStore::~NotesStore() {
    // Their last attempt to write runs while the store is whole.
    kept_.clear();
}

void NotesStore::watchFolder() {
    watcher_ = SyncFolder::watch(folder_, [this] { onFolderNotice(); });
    watched_ = watcher_ ? noteFileIdentity(folder_) : std::nullopt;
}

void NotesStore::onFolderNotice() {
    reload();
    Q_EMIT folderChanged();
}

void NotesStore::keep(std::unique_ptr<NoteSession> session) {
    // A session with nothing unsaved is destroyed on return, since this call owns it.
    if (!session || !session->unsaved()) return;
    connect(session.get(), &NoteSession::stateChanged, this, &NotesStore::dropWritten);
    kept_.push_back(std::move(session));
    dropWritten();
}

std::unique_ptr<NoteSession> NotesStore::takeKept(const QString& path) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if ((*it)->note().path != path) continue;
        std::unique_ptr<NoteSession> session = std::move(*it);
        // Erased before dropWritten() runs, which would otherwise meet the emptied pointer.
        kept_.erase(it);
        disconnect(session.get(), &NoteSession::stateChanged, this, &NotesStore::dropWritten);
        dropWritten();
        return session;
    }
    return nullptr;
}

bool NotesStore::unsaved() const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [](const std::unique_ptr<NoteSession>& s) { return s->unsaved(); });
}

void NotesStore::dropWritten() {
    for (auto it = kept_.begin(); it != kept_.end();) {
        if ((*it)->unsaved()) {
            ++it;
            continue;
        }
        // Later: this may run inside the session's own signal.
        // Parented: the store's end takes it if the deferred delete never runs.
        (*it)->disconnect(this);
        NoteSession* written = it->release();
        written->setParent(this);
        written->deleteLater();
        it = kept_.erase(it);
    }
    // Tells only of a change in the answer: with two notes kept, writing the first says nothing
    // and writing the second does.
    if (unsaved() == wasUnsaved_) return;
    wasUnsaved_ = unsaved();
    Q_EMIT unsavedChanged();
}

void NotesStore::reload() {
    // Name order: a listing that stays the same from one reload to the next,
    // so notes changed at the same moment never swap places.
    const QFileInfoList files =
        QDir(folder_).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QList<Note> listed;
    for (const QFileInfo& file : files) {
        // The comparison is case-sensitive: "a.md" is listed, "a.MD" is not.
        if (file.suffix() != QLatin1String("md")) continue;
        listed.append(noteOf(file));
        // Put back from the Trash: it may be written again.
        trashed_.remove(listed.constLast().path);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Note& a, const Note& b) { return a.modified > b.modified; });
    if (listed == notes_) return;
    notes_ = listed;
    Q_EMIT notesChanged();
}

Note NotesStore::create() {
    const QString name = Json::uuidString(QUuid::createUuid()) + QStringLiteral(".md");
    const QString path = QDir(folder_).filePath(name);
    Json::writeFileAtomically(path, QByteArray());
    reload();
    for (const Note& note : notes_) {
        if (note.path == path) return note;
    }
    Note note;
    note.id = QFileInfo(name).completeBaseName();
    note.path = path;
    note.title = newNoteTitle();
    note.modified = Json::dateFromReferenceSeconds(Platform::current().loop().dateNow());
    return note;
}

void NotesStore::remove(const Note& note) {
    if (Trash::moveToTrash(note.path)) {
        // Marked before the list reloads and the signal goes out, so a write set off by either is
        // refused.
        trashed_.insert(note.path);
        reload();
        Q_EMIT trashed(note.path);
        return;
    }
    reload();
}

bool NotesStore::write(const QString& path, const QString& text) {
    if (trashed_.contains(path)) return false;
    const bool written = Json::writeFileAtomically(path, text.toUtf8());
    // Listeners of notesChanged run here, before the caller learns whether the write succeeded.
    reload();
    return written;
}

}  // namespace ordivo
