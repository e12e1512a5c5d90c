/*
 * Keeps a folder of screen captures and the sorted list of them that the rest of the program
 * shows. Construction settles the folder, decides whether the system should save there, lists the
 * files and then starts the watchers. After that, folder changes lead to a fresh listing, and
 * changes in the swept folders lead to a delayed move of new captures into the folder. Imports,
 * renames and trashing change the disk first and then go through the same listing, so the list and
 * the index follow what is on disk. It also tracks whether another application, Pendalmar, is
 * running.
 */
#include "captures/captures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

#include "app/defaults_keys.h"
#include "app/log.h"
#include "captures/capture_index.h"
#include "captures/screenshot_location.h"
#include "platform/file_dates.h"
#include "platform/folder_watch.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Stands in for a creation date that cannot be read: such a file sorts after the dated ones and is
// too old for the automatic sweep to move it.
constexpr double kDistantPast = -63114076800.0;
// A new Desktop capture is moved this long after the Desktop changed, once
// the screenshot tool has finished writing it.
constexpr double kSweepDelay = 1.0;

// The folder's entries that are not hidden, in listing order; a folder that
// cannot be listed has none.
QStringList listed(const QString& folder) {
    QStringList paths;
    const QDir dir(folder);
    // Asking for system entries makes Qt include links whose target is gone. Folders are listed
    // too, so callers filter by name.
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// "name N.ext", or "name N" for a name without extension.
QString numbered(const QString& base, int n, const QString& extension) {
    const QString name = base + QLatin1Char(' ') + QString::number(n);
    return extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}

// A dictionary as the log prints it: ["key": "value", ...], or [:] empty.
QString printed(const QJsonObject& dictionary) {
    if (dictionary.isEmpty()) return QStringLiteral("[:]");
    QStringList pairs;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        pairs.append(QStringLiteral("\"%1\": \"%2\"").arg(it.key(), it.value().toString()));
    return QLatin1Char('[') + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool exists(const QString& path) {
    // A dangling link is an entry too.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

}  // namespace

const QString Captures::kPendalmarBundle = QStringLiteral("app.pendalmar.Pendalmar");

// Keep these in lower case: isCapture lowers a file's suffix before looking it up here.
const QStringList& Captures::extensions() {
    static const QStringList list = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("heic"),
                                     QStringLiteral("tiff"), QStringLiteral("gif"),
                                     QStringLiteral("mov"),  QStringLiteral("mp4")};
    return list;
}

// Judges by name alone; the file is not opened. Requiring the dot past position 0 rejects names
// without a dot (-1) and names that are only a dot and a suffix, such as ".png" (0). "Foto.PNG"
// has its dot at 4, and its suffix is looked up as "png".
bool Captures::isCapture(const QString& path) {
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && extensions().contains(name.mid(dot + 1).toLower());
}

// Matches the start of the name, with case: "Screenshot 3.png" passes, "screenshot 3.png" does
// not. The sweep and the desktop import rely on this to leave the user's other pictures where they
// are.
bool Captures::hasSystemName(const QString& path) {
    static const QStringList prefixes = {
        QStringLiteral("Captura de pantalla"), QStringLiteral("Grabación de pantalla"),
        QStringLiteral("Screenshot"), QStringLiteral("Screen Shot"),
        QStringLiteral("Screen Recording")};
    const QString name = fileNameOf(path);
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const QString& p) { return name.startsWith(p); });
}

Captures& Captures::shared() {
    static QPointer<Captures> instance;
    Platform& platform = Platform::current();
    Defaults& owner = platform.defaults();
    // The previous context's controller went with its defaults.
    if (!instance || instance->parent() != &owner) {
        instance = new Captures(platform, ScreenshotLocation::forThisSystem(),
                                CaptureIndex::shared(), FileDates::created, &owner);
    }
    return *instance;
}

Captures::Captures(Platform& platform, std::unique_ptr<ScreenshotLocation> location,
                   CaptureIndex& index, CreationDate created, QObject* parent)
    : QObject(parent),
      platform_(platform),
      location_(std::move(location)),
      index_(index),
      created_(std::move(created)) {
    // Must come first: it sets demo_, which picks the branch below, and folder_, which
    // systemSavesHere compares and enable writes to the system.
    resolveFolder();
    // Set here as well as in enable, because enable does not run when the system already saves to
    // this folder. The sweep leaves anything created before this moment alone.
    enabledAt_ = platform_.loop().dateNow();
    Defaults& defaults = platform_.defaults();
    if (demo_) {
        // A folder of its own: the system's location is neither read nor touched.
        capturing_ = true;
    } else {
        capturing_ = systemSavesHere();
        if (!capturing_ && !defaults.get(Keys::capturesDisabledByUser)) enable();
    }
    reload();
    watch();
}

// The observers hold the controller weakly and stay behind harmlessly: the
// shared instance goes with the platform's defaults, after its
// notification centres are gone.
Captures::~Captures() = default;

void Captures::resolveFolder() {
    const QString demo = qEnvironmentVariable("ORDIVO_CAPTURES_DIR");
    if (!demo.isEmpty()) {
        demo_ = true;
        folder_ = QDir::cleanPath(demo);
        return;
    }
    const QString pictures = platform_.paths().pictures();
    folder_ = pictures + QStringLiteral("/Ordivo Capturas");
    QDir().mkpath(folder_);
    // The Pendalmar application's old folder moves in; an entry whose name
    // is taken here stays behind, and so does the old folder with it.
    const QDir old(pictures + QStringLiteral("/Pendalmar"));
    if (!old.exists()) return;
    // Hidden entries are moved too; one left behind would keep the old folder from being removed,
    // since rmdir only deletes an empty directory.
    const QStringList entries =
        old.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const QString target = folder_ + QLatin1Char('/') + name;
        if (!exists(target)) QDir().rename(old.filePath(name), target);
    }
    QDir().rmdir(old.path());
}

void Captures::watch() {
    QPointer<Captures> self(this);
    folderWatcher_ = watchFolder(folder_, [self] {
        if (self) self->reload();
    });
    for (const QString& swept : sweptFolders()) {
        auto watcher = watchFolder(swept, [self] {
            if (self) self->sweepNewDesktopCaptures();
        });
        // A folder for which no watcher was returned is passed over; the others are still
        // followed.
        if (watcher) sweepWatchers_.push_back(std::move(watcher));
    }
    // The running list is read once; after that the launch and exit notices
    // say which application came or went, so an unrelated launch costs no
    // listing of every client.
    pendalmarPids_.clear();
    for (const RunningApplication& app : platform_.apps().running()) {
        if (app.bundleIdentifier == kPendalmarBundle && !app.terminated)
            pendalmarPids_.insert(app.pid);
    }
    setPendalmarRunning(!pendalmarPids_.empty());
    NotificationCenter& center = platform_.notifications(NotificationCenterKind::Workspace);
    center.addObserver(WorkspaceNotification::didLaunchApplication, [self](const Notification& n) {
        if (self) self->pendalmarNotice(n, true);
    });
    center.addObserver(WorkspaceNotification::didTerminateApplication,
                       [self](const Notification& n) {
                           if (self) self->pendalmarNotice(n, false);
                       });
}

// Works on a set of process ids rather than a flag, so several instances are handled: with 10 and
// 20 running, the exit of 10 leaves 20 in the set and the state stays true until 20 exits too.
void Captures::pendalmarNotice(const Notification& notice, bool launched) {
    if (!notice.application || notice.application->bundleIdentifier != kPendalmarBundle) return;
    if (launched)
        pendalmarPids_.insert(notice.application->pid);
    else
        pendalmarPids_.erase(notice.application->pid);
    setPendalmarRunning(!pendalmarPids_.empty());
}

void Captures::setPendalmarRunning(bool now) {
    if (now == pendalmarRunning_) return;
    pendalmarRunning_ = now;
    Q_EMIT pendalmarRunningChanged();
}

// The first key that holds a value decides, and later keys are not consulted. Both paths are
// cleaned first, so a trailing slash makes no difference. With no value under any key the answer
// is false.
bool Captures::systemSavesHere() const {
    for (const QString& key : location_->keys()) {
        if (const std::optional<QString> at = location_->read(key))
            return QDir::cleanPath(*at) == QDir::cleanPath(folder_);
    }
    return false;
}

// Only records the state and tells listeners. enable and disable change the system's settings
// before calling it, so a listener finds them already in place.
void Captures::setCapturing(bool capturing) {
    if (capturing_ == capturing) return;
    capturing_ = capturing;
    Q_EMIT capturingChanged();
}

void Captures::enable() {
    if (capturing_ || demo_) return;
    Defaults& defaults = platform_.defaults();
    defaults.set(Keys::capturesDisabledByUser, false);
    if (location_->settable()) {
        const QString legacy = defaults.get(Keys::capturesPreviousLocation);
        QJsonObject previous;
        // A key without a value is recorded as an empty string, which disable later reads as
        // "reset this key".
        for (const QString& key : location_->keys()) {
            QString value = location_->read(key).value_or(QString());
            // Already ours: what it held before cannot be read any more.
            if (value == folder_) value = legacy;
            previous.insert(key, value);
        }
        // The old values are stored before the first write to the system. In the other order, an
        // exit in between would lose what disable needs to put back.
        defaults.set(Keys::capturesPreviousLocations, previous);
        for (const QString& key : location_->keys()) location_->write(key, folder_);
        Log::info(QStringLiteral("capturas: el sistema ahora guarda en %1 (antes: %2)")
                      .arg(folder_, printed(previous)));
    } else {
        Log::info(QStringLiteral("capturas: aquí no se puede elegir dónde se guardan las "
                                 "capturas; las recojo de %1")
                      .arg(sweptFolders().join(QStringLiteral(" y "))));
    }
    // Moves the limit forward, so captures made while this was off are not swept in afterwards.
    enabledAt_ = platform_.loop().dateNow();
    setCapturing(true);
}

void Captures::disable() {
    if (!capturing_ || demo_) return;
    Defaults& defaults = platform_.defaults();
    const QJsonObject previous =
        defaults.readObject(Keys::capturesPreviousLocations).valueOr(QJsonObject());
    // Undoes enable key by key: a record of {"a": "/x", "b": ""} writes "/x" back to a and resets
    // b. A key missing from the record, or a record that cannot be read, also ends in a reset.
    for (const QString& key : location_->keys()) {
        const QJsonValue value = previous.value(key);
        if (value.isString() && !value.toString().isEmpty())
            location_->write(key, value.toString());
        else
            location_->reset(key);
    }
    // Keeps the constructor from enabling again at the next start; enable clears it.
    defaults.set(Keys::capturesDisabledByUser, true);
    setCapturing(false);
    Log::info(QStringLiteral("capturas: devueltas a como estaban (%1)").arg(printed(previous)));
}

// A count that markup raises after writing over a capture. The path stays the same then, so reload
// finds an equal list and filesChanged stays silent; this signal is what tells the views to
// redraw.
void Captures::setEdits(int edits) {
    if (edits_ == edits) return;
    edits_ = edits;
    Q_EMIT editsChanged();
}

// Rebuilds the list from disk, newest first: dates 5, unknown and 9 come out as 9, 5, unknown. The
// sort is stable, so equal dates keep the listing's name order. filesChanged is sent only for a
// different list, while the index sync and folderListed happen on every pass.
void Captures::reload() {
    QList<std::pair<QString, double>> dated;
    for (const QString& path : listed(folder_)) {
        if (isCapture(path)) dated.append({path, created_(path).value_or(kDistantPast)});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList list;
    for (const auto& [path, date] : dated) list.append(path);
    if (list != files_) {
        files_ = list;
        Q_EMIT filesChanged();
    }
    index_.sync(files_);
    Q_EMIT folderListed();
}

QStringList Captures::systemNamedCaptures(const QString& folder) const {
    QStringList found;
    for (const QString& path : listed(folder)) {
        if (isCapture(path) && hasSystemName(path)) found.append(path);
    }
    return found;
}

QStringList Captures::desktopCaptures() const {
    return systemNamedCaptures(platform_.paths().desktop());
}

QStringList Captures::sweptFolders() const {
    QStringList folders = {platform_.paths().desktop()};
    // Where the location cannot be set, the desktop's own tool saves here.
    if (!location_->settable())
        folders.append(platform_.paths().pictures() + QStringLiteral("/Screenshots"));
    return folders;
}

// Collects the paths now and moves them after the delay. Several changes within that delay
// schedule the same path more than once; the first run moves it, and bring skips it in later runs
// because it no longer exists at its old place.
void Captures::sweepNewDesktopCaptures() {
    if (!capturing_) return;
    QStringList fresh;
    for (const QString& swept : sweptFolders()) {
        for (const QString& path : systemNamedCaptures(swept)) {
            if (created_(path).value_or(kDistantPast) >= enabledAt_) fresh.append(path);
        }
    }
    if (fresh.isEmpty()) return;
    QPointer<Captures> self(this);
    platform_.loop().after(kSweepDelay, [self, fresh] {
        if (!self) return;
        const int count = self->bring(fresh, true);
        if (count > 0)
            Log::info(QStringLiteral("capturas: %1 del escritorio movidas solas").arg(count));
    });
}

// Brings files in without replacing any: with "Foto.png" and "Foto 2.png" taken, another
// "Foto.png" becomes "Foto 3.png". Only the last suffix counts as extension, so "a.b.png" is
// numbered "a.b 2.png". Missing sources and failed moves or copies are left out of the count, and
// the list is rebuilt once at the end.
int Captures::bring(const QStringList& paths, bool move) {
    int count = 0;
    for (const QString& path : paths) {
        if (!exists(path)) continue;
        const QFileInfo source(path);
        const QString base = source.completeBaseName();
        const QString extension = source.suffix();
        QString target = folder_ + QLatin1Char('/') + source.fileName();
        for (int n = 2; exists(target); ++n)
            target = folder_ + QLatin1Char('/') + numbered(base, n, extension);
        if (move ? QFile::rename(path, target) : QFile::copy(path, target)) ++count;
    }
    reload();
    return count;
}

// Unlike the sweep, this looks at neither creation dates nor the capturing state, so older
// captures come in as well.
int Captures::importFromDesktop() {
    const int count = bring(desktopCaptures(), true);
    Log::info(QStringLiteral("capturas: %1 traídas del escritorio").arg(count));
    return count;
}

QString Captures::pendalmarApp() const {
    // Where the application keeps its data, as the system's other data folders.
    return platform_.paths().dataHome() + QStringLiteral("/Pendalmar/Screenshots");
}

// Compares by file name against the list from the last reload, so a repeated import does not copy
// the same names again. A copy renamed here since then is offered once more.
QStringList Captures::pendalmarAppCaptures() const {
    QSet<QString> names;
    for (const QString& path : files_) names.insert(fileNameOf(path));
    QStringList found;
    for (const QString& path : listed(pendalmarApp())) {
        if (isCapture(path) && !names.contains(fileNameOf(path))) found.append(path);
    }
    return found;
}

// Copies instead of moving, so the application keeps its own files.
int Captures::importFromPendalmarApp() {
    const int count = bring(pendalmarAppCaptures(), false);
    Log::info(QStringLiteral("capturas: %1 copiadas de la app Pendalmar").arg(count));
    return count;
}

// Only asks each instance to end. The running state changes later, when the exit notices reach
// pendalmarNotice.
void Captures::quitPendalmar() {
    for (const RunningApplication& app : platform_.apps().running()) {
        if (app.bundleIdentifier == kPendalmarBundle) platform_.apps().terminate(app.pid);
    }
    Log::info(QStringLiteral("capturas: se pidió cerrar la app Pendalmar"));
}

// Takes the new name without extension and keeps the old one: "Foto.png" renamed to "Playa"
// becomes "Playa.png", or "Playa 2.png" when that is taken. Returns the path actually used, or
// nothing when the name is refused or the rename fails.
std::optional<QString> Captures::rename(const QString& path, const QString& name) {
    // A name stays one visible entry of this folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QChar(0)))
        return std::nullopt;
    const QFileInfo source(path);
    const QString extension = source.suffix();
    auto named = [&](const QString& base) {
        return folder_ + QLatin1Char('/') +
               (extension.isEmpty() ? base : base + QLatin1Char('.') + extension);
    };
    QString target = named(name);
    for (int n = 2; exists(target); ++n)
        target = folder_ + QLatin1Char('/') + numbered(name, n, extension);
    if (!QFile::rename(path, target)) return std::nullopt;
    // The index hears of the rename before reload syncs it with a list that holds only the new
    // path.
    index_.renamed(path, target);
    reload();
    Log::info(QStringLiteral("capturas: %1 ahora se llama %2")
                  .arg(source.fileName(), QFileInfo(target).fileName()));
    return target;
}

void Captures::trash(const QString& path) {
    QFile::moveToTrash(path);
    // Runs whether or not the move to the trash worked; a file that could not be moved is still on
    // disk and so stays in the list.
    reload();
}

}  // namespace ordivo
