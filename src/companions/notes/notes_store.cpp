#include "companions/notes/notes_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>

#include "companions/notes/sync_folder.h"
#include "platform/json.h"
#include "platform/platform.h"
#include "platform/trash.h"

namespace ordivo {

namespace {

QString newNoteTitle() {
    return QStringLiteral("Nota nueva");
}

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
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

NotesStore::NotesStore(const QString& root)
    : folder_(QDir(root).filePath(QStringLiteral("Notas"))) {
    QDir().mkpath(folder_);
    reload();
    watcher_ = SyncFolder::watch(folder_, [this] { reload(); });
}

NotesStore::~NotesStore() = default;

void NotesStore::reload() {
    // Name order: a listing that stays the same from one reload to the next,
    // so notes changed at the same moment never swap places.
    const QFileInfoList files =
        QDir(folder_).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QList<Note> listed;
    for (const QFileInfo& file : files) {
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
    reload();
    return written;
}

}  // namespace ordivo
