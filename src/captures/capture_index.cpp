/*
 * Keeps the text read from captures in a map keyed by file name, loaded from a JSON file when the
 * index is made. sync() compares a file list with that map and fills the queue; drain() takes one
 * path at a time, readNext() gets its text and store() records it, after which drain() runs again
 * until the queue is empty. For a fresh screenshot store() also posts suggestName(), whose answer
 * comes back through setName(). Saves go through saver_, which writes from a copy of the map, so
 * the writer does not touch the live entries.
 */
#include "captures/capture_index.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPointer>

#include "app/defaults_keys.h"
#include "captures/capture_tools.h"
#include "captures/captures.h"
#include "captures/graphemes.h"
#include "focus/claude_once.h"
#include "platform/file_dates.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// A file written this recently may still be being written.
constexpr double kFreshFile = 1.0;
// Only screenshots this recent get a name of their own: the first indexing
// of an old folder must not ask the model about every capture.
constexpr double kNamingWindow = 600.0;
// Counted in whole characters, as Graphemes::left() cuts them, not in UTF-16 units.
constexpr int kPromptLength = 2000;
constexpr double kNamingTimeout = 25.0;

// Stands for an unreadable date: such a file is read once, then stays indexed.
constexpr double kDistantPast = -63114076800.0;

double modifiedOrPast(const QString& path) {
    return FileDates::modified(path).value_or(kDistantPast);
}

// The key of entries_, reading_ and naming_. The folder is not part of it, so two paths with the
// same file name share one entry.
QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// Judged by the extension alone, so the file is not opened here.
bool isImage(const QString& path) {
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
        .name()
        .startsWith(QStringLiteral("image/"));
}

QJsonObject encode(const CaptureIndex::Entry& entry) {
    QJsonObject o{{QStringLiteral("text"), entry.text},
                  {QStringLiteral("modified"), entry.modified}};
    // Left out when there is no suggestion, so that after a reload "none" still differs from "",
    // which means renamed or dismissed.
    if (entry.name) o.insert(QStringLiteral("name"), *entry.name);
    return o;
}

std::optional<CaptureIndex::Entry> decode(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    const QJsonValue text = o.value(QStringLiteral("text"));
    const QJsonValue modified = o.value(QStringLiteral("modified"));
    const QJsonValue name = o.value(QStringLiteral("name"));
    // toObject() gives an empty object for a value of another type, so the lookups above are
    // harmless before this check.
    if (!value.isObject() || !text.isString() || !modified.isDouble()) return std::nullopt;
    // A missing or null name is valid and means no suggestion; a name of another type, such as a
    // number, makes the entry malformed.
    if (!name.isUndefined() && !name.isNull() && !name.isString()) return std::nullopt;
    CaptureIndex::Entry entry{text.toString(), modified.toDouble(), std::nullopt};
    if (name.isString()) entry.name = name.toString();
    return entry;
}

}  // namespace

// The reply still passes through fileName(), since a model may not keep to these rules.
const QString CaptureIndex::kNamingSystemPrompt = QStringLiteral(
    "You name screenshots from the text read in them. Reply with the file name only: 2 to 6 "
    "words, in the same language as most of the text, that say what the screenshot shows (for "
    "example \"Webhook timeout error in Korvi\" or \"Factura de Claro de noviembre\"). No "
    "extension, no quotes, no date, no explanation.");

// The index is a child of the context's Defaults and is deleted with it, which clears the
// QPointer. Comparing the parent also catches a switch to another context while the earlier
// Defaults is still alive.
CaptureIndex& CaptureIndex::shared() {
    static QPointer<CaptureIndex> instance;
    Platform& platform = Platform::current();
    Defaults& owner = platform.defaults();
    // The previous context's index went with its defaults.
    if (!instance || instance->parent() != &owner)
        instance = new CaptureIndex(platform, defaultFile(platform), &owner);
    return *instance;
}

QString CaptureIndex::defaultFile(Platform& platform) {
    const QString demo = qEnvironmentVariable("ORDIVO_CAPTURES_DIR");
    if (!demo.isEmpty()) return QDir(demo).filePath(QStringLiteral(".captures-text.json"));
    const QString folder = platform.paths().appFolder();
    // The later write needs the folder to exist; a folder given by the environment variable is not
    // created here.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/captures-text.json");
}

CaptureIndex::CaptureIndex(Platform& platform, QString file, QObject* parent)
    : QObject(parent),
      platform_(platform),
      file_(std::move(file)),
      saver_(platform.loop(), platform.executor(), [this] { return snapshot(); }) {
    load();
    // Delivered at once: the loop does not turn again after it.
    platform.notifications(NotificationCenterKind::Application)
        .addObserver(ApplicationNotification::willTerminate,
                     [self = QPointer<CaptureIndex>(this)](const Notification&) {
                         if (self) self->flush();
                     });
}

CaptureIndex::~CaptureIndex() {
    // Flushed in the body, while the entries and the file path that snapshot() copies still exist.
    saver_.flush();
}

void CaptureIndex::load() {
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) return;
    // Collected apart and moved in at the end, so a malformed entry halfway leaves the index empty
    // and not half filled.
    QMap<QString, Entry> read;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::optional<Entry> entry = decode(it.value());
        // One malformed entry makes the file not this format: start afresh.
        if (!entry) return;
        read.insert(it.key(), *entry);
    }
    entries_ = std::move(read);
}

void CaptureIndex::save() {
    saver_.request();
}

void CaptureIndex::flush() {
    saver_.flush();
}

// The entries are copied as they are now (the map is shared until the next
// change); a thousand captures' text is encoded by the writer.
DeferredSave::Write CaptureIndex::snapshot() const {
    // Captures copies and not `this`, so the write does not depend on the index still being there.
    return [path = file_, entries = entries_] {
        QJsonObject o;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            o.insert(it.key(), encode(*it));
        Json::writeFileAtomically(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
}

// True says that the entry exists, not that it changed; the signal is sent only for a real change.
bool CaptureIndex::setName(const QString& fileName, const std::optional<QString>& name) {
    auto it = entries_.find(fileName);
    if (it == entries_.end()) return false;
    if (it->name != name) {
        it->name = name;
        Q_EMIT entriesChanged();
    }
    return true;
}

void CaptureIndex::sync(const QStringList& files) {
    QSet<QString> names;
    for (const QString& path : files) names.insert(nameOf(path));
    bool removed = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (names.contains(it.key())) {
            ++it;
        } else {
            it = entries_.erase(it);
            removed = true;
        }
    }
    if (removed) {
        save();
        Q_EMIT entriesChanged();
    }

    // The queue is built anew and replaces the old one, so files that have left the list drop out
    // and the order follows `files`.
    QStringList queue;
    for (const QString& path : files) {
        const QString name = nameOf(path);
        // The capture being read has left the queue but its entry is not up to date yet; without
        // this check it would be queued a second time.
        if (reading_ == name) continue;
        const auto it = entries_.constFind(name);
        // Any difference counts, so a file replaced by one with an older date is read again too.
        if (it != entries_.cend() && it->modified == modifiedOrPast(path)) continue;
        queue.append(path);
    }
    if (queue != pending_) {
        pending_ = std::move(queue);
        Q_EMIT pendingChanged();
    }
    // working_ stays true until drain() finds the queue empty. This keeps a single chain of reads
    // going; later calls only change the queue it takes from.
    if (!working_ && !pending_.isEmpty()) {
        working_ = true;
        // The reader starts on the next turn, as a task would.
        QPointer<CaptureIndex> self(this);
        platform_.loop().post([self] {
            if (self) self->drain();
        });
    }
}

void CaptureIndex::drain() {
    if (pending_.isEmpty()) {
        working_ = false;
        return;
    }
    const QString path = pending_.takeFirst();
    Q_EMIT pendingChanged();
    // Set before the possible wait below, so that a sync() during the wait skips this file.
    reading_ = nameOf(path);
    const double age = platform_.loop().dateNow() - modifiedOrPast(path);
    // A file changed 0.4 s ago waits one full second and is then read without a second look at its
    // age. A date in the future gives a negative age and waits as well.
    if (age < kFreshFile) {
        // The system may still be writing it: wait once.
        QPointer<CaptureIndex> self(this);
        platform_.loop().after(kFreshFile, [self, path] {
            if (self) self->readNext(path);
        });
        return;
    }
    readNext(path);
}

void CaptureIndex::readNext(const QString& path) {
    QPointer<CaptureIndex> self(this);
    // Continues the chain for both kinds of file. The index may be gone by the time the text
    // arrives, hence the check of `self`.
    auto done = [self, path](QString text) {
        if (!self) return;
        self->store(path, text);
        self->drain();
    };
    // Other files are stored with empty text, which gives them an entry and keeps sync() from
    // queueing them again. Posting the step, not calling it, keeps a long run of such files from
    // nesting drain() inside itself.
    if (!isImage(path)) {
        // Screen recordings carry no text to read.
        platform_.loop().post([done] { done(QString()); });
        return;
    }
    // Cleaning is part of the work handed to the executor, so the index receives text already
    // without its flagged lines.
    platform_.executor().run<QString>(
        platform_.loop(), [path] { return clean(CaptureTools::textNow(path)); }, std::move(done));
}

void CaptureIndex::store(const QString& path, const QString& text) {
    // Cleared before the early return below, or a file deleted while being read would leave its
    // name blocked in sync().
    reading_.reset();
    const std::optional<double> modified = FileDates::modified(path);
    if (!QFileInfo::exists(path)) return;
    // Replaces the whole entry, so a capture that changed loses its earlier suggestion or
    // dismissal.
    entries_.insert(nameOf(path), Entry{text, modified.value_or(kDistantPast), std::nullopt});
    save();
    Q_EMIT entriesChanged();
    const double age = platform_.loop().dateNow() - modified.value_or(kDistantPast);
    // A screenshot modified 300 s ago qualifies, one of exactly 600 s does not. An unreadable date
    // counts as the distant past and so never qualifies.
    if (suggestNamesOn() && Captures::hasSystemName(path) && age < kNamingWindow) {
        QPointer<CaptureIndex> self(this);
        platform_.loop().post([self, path] {
            if (self) self->suggestName(path);
        });
    }
}

// None means not indexed; an empty string means that the file was read and gave no text.
std::optional<QString> CaptureIndex::text(const QString& path) const {
    const auto it = entries_.constFind(nameOf(path));
    if (it == entries_.cend()) return std::nullopt;
    return it->text;
}

std::optional<QString> CaptureIndex::suggestion(const QString& path) const {
    const auto it = entries_.constFind(nameOf(path));
    if (it == entries_.cend() || !it->name || it->name->isEmpty()) return std::nullopt;
    return it->name;
}

void CaptureIndex::suggestName(const QString& path) {
    const QString name = nameOf(path);
    // One request at a time for a file name; finishNaming() takes the name out again whatever the
    // answer was.
    if (naming_.contains(name)) return;
    const std::optional<QString> read = text(path);
    if (!read || read->isEmpty()) return;
    naming_.insert(name);
    Q_EMIT namingChanged();
    const QString prompt = Graphemes::left(*read, kPromptLength);
    QPointer<CaptureIndex> self(this);
    ClaudeOnce::run(kNamingSystemPrompt, prompt, QStringLiteral("haiku"), kNamingTimeout,
                    [self, name](ClaudeOnce::Answer answer) {
                        if (!self) return;
                        const std::optional<QString> named =
                            answer ? fileName(*answer) : std::nullopt;
                        // The entry may have been dropped or renamed while the model was
                        // answering; setName() then returns false and nothing is saved. An
                        // unusable answer leaves the present suggestion as it was.
                        if (named && self->setName(name, named)) self->save();
                        self->finishNaming(name);
                    });
}

void CaptureIndex::finishNaming(const QString& name) {
    if (naming_.remove(name)) Q_EMIT namingChanged();
}

void CaptureIndex::renamed(const QString& oldPath, const QString& newPath) {
    const auto it = entries_.constFind(nameOf(oldPath));
    if (it == entries_.cend()) return;
    // Copied before the erase, which invalidates the iterator.
    Entry entry = *it;
    entries_.erase(it);
    // An empty name, unlike none, records that the capture has been renamed, so suggestion()
    // offers nothing for it.
    entry.name = QString();
    entries_.insert(nameOf(newPath), entry);
    save();
    Q_EMIT entriesChanged();
}

bool CaptureIndex::suggestNamesOn() {
    return Platform::current().defaults().get(Keys::suggestNames);
}

}  // namespace ordivo
