/*
 * Keeps the clip list in memory and mirrors it to disk. The constructor loads the index; later
 * changes build a new list, hand it to setItems and call save, and saver_ then asks snapshot for
 * the write to run. Images lie beside the index as files that clips refer to by name, so whoever
 * drops clips must also see to their files. insert only computes a list from its arguments:
 * nothing is stored or saved until its caller does so.
 */
#include "clipboard/clip_history.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include "app/app_state.h"
#include "app/log.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

const QString kIndex = QStringLiteral("index.json");

constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerOnlyFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

}  // namespace

// What was copied (passwords that slipped past the rules, private notes)
// is for the user's eyes only: the folder and the files made in it are the
// owner's alone.
ClipHistory::ClipHistory()
    : saver_(Platform::current().loop(), Platform::current().executor(),
             [this] { return snapshot(); }) {
    Platform& platform = Platform::current();
    dir_ = QDir(platform.paths().appFolder()).filePath(QStringLiteral("clipboard"));
    QDir().mkpath(dir_);
    // mkpath leaves an existing folder as it is, so the mode is set on every start and also
    // narrows a folder that had a wider one.
    QFile::setPermissions(dir_, kOwnerOnlyFolder);
    lastChange_ = platform.pasteboard().changeCount();
    load();
    // Delivered at once: the loop does not turn again after it.
    platform.notifications(NotificationCenterKind::Application)
        .addObserver(ApplicationNotification::willTerminate,
                     [self = QPointer<ClipHistory>(this)](const Notification&) {
                         // The destructor leaves this observer registered; the QPointer is null
                         // once the history is gone, so a later notification does nothing.
                         if (self) self->flush();
                     });
}

ClipHistory::~ClipHistory() {
    saver_.flush();
    pendingPoll_.cancel();
    // The history can outlive the platform, hence the question before current(). The empty handler
    // ends calls into this object.
    if (recording_ && Platform::installed()) Platform::current().pasteboard().setChangeHandler({});
}

ClipHistory& ClipHistory::shared() {
    return AppState::shared().clipHistory();
}

QString ClipHistory::indexPath() const {
    return QDir(dir_).filePath(kIndex);
}

void ClipHistory::setItems(QList<Clip> items) {
    // An equal list emits nothing. Otherwise the signal follows the assignment, so a slot that
    // calls items() sees the new list.
    if (items == items_) return;
    items_ = std::move(items);
    Q_EMIT itemsChanged();
}

void ClipHistory::setNeedsPastePermission(bool needs) {
    if (needs == needsPastePermission_) return;
    needsPastePermission_ = needs;
    Q_EMIT needsPastePermissionChanged();
}

// A record that cannot be decoded (a kind from a newer version, a damaged
// entry) costs only itself; the file is kept aside before the next save
// replaces it, so nothing is lost for good.
void ClipHistory::load() {
    QFile file(indexPath());
    // No index is a first start, not damage: unreadable_ stays empty and the first save has
    // nothing to set aside.
    if (!file.exists()) return;
    QString reason;
    std::optional<QJsonValue> parsed;
    if (file.open(QIODevice::ReadOnly)) {
        parsed = Json::parse(file.readAll(), &reason);
    } else {
        reason = file.errorString();
    }
    // Valid JSON of another shape, such as an object, is handled like a parse failure: the list
    // stays empty and the reason is kept.
    if (parsed && !parsed->isArray()) {
        parsed.reset();
        reason = QStringLiteral("no es una lista");
    }
    if (!parsed) {
        unreadable_ = reason;
        Log::info(QStringLiteral("portapapeles: %1 no se pudo leer (%2)").arg(kIndex, reason));
        return;
    }
    const QJsonArray records = parsed->toArray();
    QList<Clip> loaded;
    loaded.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        QString why;
        if (std::optional<Clip> clip = Clip::fromJson(records.at(i), &why)) {
            loaded.append(std::move(*clip));
            continue;
        }
        // Any value here marks the index for setting aside. With several bad records each is
        // logged, but only the last reason is remembered.
        unreadable_ = why;
        Log::info(QStringLiteral("portapapeles: %1, registro %2 ilegible (%3); se omite")
                      .arg(kIndex)
                      .arg(i + 1)
                      .arg(why));
    }
    // Assigned without setItems, so loading emits no signal and asks for no save.
    items_ = std::move(loaded);
}

bool ClipHistory::keepUnreadableAside() {
    if (!unreadable_) return true;
    if (!QFileInfo::exists(indexPath())) {
        unreadable_.reset();
        return true;
    }
    const std::optional<QString> aside =
        Json::keepAside(indexPath(), QStringLiteral("index-ilegible-%1.json"));
    if (!aside) {
        Log::info(QStringLiteral("portapapeles: no se guarda; %1 no se pudo leer (%2) ni apartar")
                      .arg(kIndex, *unreadable_));
        // unreadable_ stays set, so the next snapshot tries again; until one succeeds, the index
        // is not replaced.
        return false;
    }
    QFile::setPermissions(QDir(dir_).filePath(*aside), kOwnerOnlyFile);
    Log::info(
        QStringLiteral("portapapeles: %1 no se pudo leer entero (%2); guardado aparte como %3")
            .arg(kIndex, *unreadable_, *aside));
    unreadable_.reset();
    return true;
}

void ClipHistory::save() {
    saver_.request();
}

void ClipHistory::flush() {
    saver_.flush();
}

bool ClipHistory::writeOwnerOnly(const QString& path, const QByteArray& bytes) {
    // The atomic writer keeps the mode of a file it replaces and gives a new
    // one the process's default.
    const bool existed = QFileInfo::exists(path);
    if (!Json::writeFileAtomically(path, bytes)) return false;
    if (!existed) QFile::setPermissions(path, kOwnerOnlyFile);
    return true;
}

// The list is copied as it is now (its clips are shared, not copied); the
// encoding of a history that holds long texts is left to the writer.
DeferredSave::Write ClipHistory::snapshot() {
    if (!keepUnreadableAside()) return {};
    // Path and clips are captured by value and `this` is not, so the write can run off the main
    // thread while items_ changes. writeOwnerOnly is static, which lets it be called without the
    // object.
    return [path = indexPath(), clips = items_] {
        QJsonArray records;
        for (const Clip& clip : clips) records.append(clip.toJson());
        writeOwnerOnly(path, QJsonDocument(records).toJson(QJsonDocument::Compact));
    };
}

// Call this after items_ holds the new list. If `before` names a.png and b.png and items_ still
// names b.png, only a.png is deleted; called before the change, it would find every name still in
// use.
void ClipHistory::forgetImages(const QList<Clip>& before) const {
    QSet<QString> named;
    for (const Clip& clip : items_) {
        if (clip.image) named.insert(*clip.image);
    }
    for (const Clip& clip : before) {
        if (clip.image && !named.contains(*clip.image))
            QFile::remove(QDir(dir_).filePath(*clip.image));
    }
}

// Adds up UTF-8 sizes without encoding the text. For "aé😀" and 6 bytes: 1 + 2 = 3 fit, the
// surrogate pair would make 7, so "aé" is returned. A surrogate without its partner counts as 3
// bytes.
QString ClipHistory::cutToUtf8(const QString& text, qsizetype bytes) {
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text.at(i + 1).unicode());
        const qsizetype size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (used + size > bytes) break;
        used += size;
        i += pair ? 2 : 1;
    }
    return i == text.size() ? text : text.left(i);
}

QList<Clip> ClipHistory::insert(Clip clip, QList<Clip> list, int limit) {
    const auto same =
        std::find_if(list.begin(), list.end(), [&](const Clip& c) { return c.hash == clip.hash; });
    // Copying known content again moves it to the front under its old id and pin, so ids held
    // elsewhere still find it. Recognised text and the inLumbra mark are taken over only where the
    // new clip lacks them. One match is removed, which suffices while the list holds each hash
    // once.
    if (same != list.end()) {
        clip.id = same->id;
        clip.pinned = same->pinned;
        if (!clip.ocr) clip.ocr = same->ocr;
        if (!clip.inLumbra) clip.inLumbra = same->inLumbra;
        list.erase(same);
    }
    list.prepend(std::move(clip));
    qsizetype unpinned =
        std::count_if(list.cbegin(), list.cend(), [](const Clip& c) { return !c.pinned; });
    // Pinned clips neither count towards the limit nor get removed. With limit 2 and the list A, B
    // (pinned), C, D there are three unpinned clips, so D goes and A, B, C stay. Walking from the
    // oldest end keeps the remaining indexes valid after a removal.
    for (qsizetype i = list.size() - 1; i >= 0 && unpinned > limit; --i) {
        if (list.at(i).pinned) continue;
        list.removeAt(i);
        --unpinned;
    }
    return list;
}

QString ClipHistory::hash(const QString& kindWord, const QByteArray& data) {
    QCryptographicHash sha(QCryptographicHash::Sha256);
    // The kind word goes in first so that equal bytes of different kinds get different hashes.
    // Changing the word or this order would keep new copies from matching clips hashed before.
    sha.addData(kindWord.toUtf8());
    sha.addData(data);
    return QString::fromLatin1(sha.result().toHex());
}

QString ClipHistory::hash(const QString& kindWord, const QString& text) {
    return hash(kindWord, text.toUtf8());
}

std::optional<QByteArray> ClipHistory::png(const QByteArray& data) {
    // Only the first four bytes are looked at; such data is returned without decoding, so its
    // bytes and any hash of them stay as offered.
    if (data.startsWith("\x89PNG")) return data;
    const QImage image = QImage::fromData(data);
    if (image.isNull()) return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return out;
}

void ClipHistory::clear() {
    QList<Clip> kept;
    QSet<QString> images;
    for (const Clip& clip : std::as_const(items_)) {
        if (!clip.pinned) continue;
        kept.append(clip);
        if (clip.image) images.insert(*clip.image);
    }
    setItems(std::move(kept));
    save();
    const QDir folder(dir_);
    // The folder is scanned instead of the dropped clips' names, so PNG files that no clip names
    // any more go too. The index and its set-aside copies end in ".json" and stay.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(".png")) && !images.contains(name)) {
            QFile::remove(folder.filePath(name));
        }
    }
}

void ClipHistory::markInLumbra(const QUuid& id) {
    const auto it =
        std::find_if(items_.cbegin(), items_.cend(), [&](const Clip& c) { return c.id == id; });
    // The clip may have been trimmed or cleared since its id was taken; then nothing is changed or
    // saved.
    if (it == items_.cend()) return;
    // The mark is set in a copy because setItems compares with items_: an edit in place would look
    // like no change and emit nothing.
    QList<Clip> next = items_;
    next[it - items_.cbegin()].inLumbra = true;
    setItems(std::move(next));
    save();
}

void ClipHistory::write(const Clip& clip) {
    Pasteboard& board = Platform::current().pasteboard();
    // Cleared before the kind is looked at, so a clip without its image name or file list, or
    // whose image file cannot be opened, leaves the clipboard empty.
    board.clearContents();
    switch (clip.kind) {
        case Clip::Kind::text:
        case Clip::Kind::url:
            board.setString(clip.text.value_or(QString()));
            break;
        case Clip::Kind::image: {
            if (!clip.image) break;
            QFile file(QDir(dir_).filePath(*clip.image));
            if (file.open(QIODevice::ReadOnly)) board.setData(file.readAll(), PasteboardType::png);
            break;
        }
        case Clip::Kind::files: {
            if (!clip.files) break;
            QList<QUrl> urls;
            for (const QString& path : *clip.files) urls.append(QUrl::fromLocalFile(path));
            board.writeFileUrls(urls);
            break;
        }
    }
}

}  // namespace ordivo
