// The install: download, digest, signature, unpack beside the running
// installation, swap by rename and relaunch.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>

#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/shell.h"
#include "menu/updater.h"
#include "menu/updater_archive.h"
#include "menu/updater_signature.h"
#include "platform/platform.h"

namespace ordivo {

struct Updater::InstallRun {
    Release release;
    std::function<void()> done;
    // A private folder (mode 0700) holding the download: nobody else can
    // change the archive between its checks and its unpacking.
    std::unique_ptr<QTemporaryDir> downloads;
    QString archivePath;
    std::unique_ptr<QFile> archive;
    QCryptographicHash digest{QCryptographicHash::Sha256};
    QByteArray signature;
    void finish() {
        if (auto callback = std::exchange(done, nullptr)) callback();
    }
};

namespace {

const QString kFolderName = QStringLiteral("Ordivo");

// Runs a tool to its end; its output when it exited with 0, else the failure
// message: the tool's file name, " falló: " and the start of its output.
std::optional<QString> runTool(const QString& path, const QStringList& arguments,
                               QString* failure) {
    const Shell::Result result = Shell::run(path, arguments);
    if (result.status == 0) return result.output;
    *failure = QFileInfo(path).fileName() + QStringLiteral(" falló: ") + result.output.left(200);
    return std::nullopt;
}

// Puts the folder at `incoming` where `installed` is, in one atomic exchange
// where the file system offers it; the previous folder ends up inside
// `staging`. Empty on success, else why not.
QString swapIn(const QString& installed, const QString& incoming, const QString& staging) {
    const QByteArray target = QFile::encodeName(installed), source = QFile::encodeName(incoming);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) ==
        0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return qt_error_string(errno);
    const QByteArray aside = QFile::encodeName(staging + QStringLiteral("/anterior"));
    if (::rename(target.constData(), aside.constData()) != 0) return qt_error_string(errno);
    if (::rename(source.constData(), target.constData()) != 0) {
        const int error = errno;
        ::rename(aside.constData(), target.constData());
        return qt_error_string(error);
    }
    return {};
}

// The text of the "version" file of an application folder, or empty.
QString versionIn(const QString& folder) {
    QFile file(folder + QStringLiteral("/version"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(64)).trimmed() : QString();
}

// Whether `folder` is an application folder of that version with that program.
bool isRelease(const QString& folder, const QString& executable, const QString& version) {
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir()) return false;
    if (!QFileInfo(folder + QLatin1Char('/') + executable).isExecutable()) return false;
    return versionIn(folder) == version;
}

// The version as part of a folder name: letters, digits and dots only.
QString folderSafe(const QString& version) {
    QString out = version.left(40);
    for (QChar& c : out) {
        if (!(c.isDigit() || c == QLatin1Char('.') ||
              (c.toLatin1() >= 'a' && c.toLatin1() <= 'z') ||
              (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z'))) {
            c = QLatin1Char('_');
        }
    }
    return out;
}

// A new empty folder beside `installed`, named ".Ordivo-<version>-" and six
// random characters, that only this user can enter. mkdtemp creates it or
// fails; it never goes through something already at that name.
QString makeStaging(const QString& installed, const QString& version) {
    QByteArray pattern =
        QFile::encodeName(QFileInfo(installed).absolutePath() + QStringLiteral("/.Ordivo-") +
                          folderSafe(version) + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data())) return {};
    return QFile::decodeName(pattern);
}

}  // namespace

QString Updater::installationProblem() const {
    const QString folder = QDir::cleanPath(installation_.folder);
    const QFileInfo info(folder);
    const bool own = info.fileName() == kFolderName && !info.isSymLink() && info.isDir() &&
                     versionIn(folder) == current();
    if (own) return {};
    return QStringLiteral(
        "esta copia no está en su propia carpeta Ordivo; "
        "instala la versión nueva a mano");
}

void Updater::removePreviousFolders() const {
    if (!installationProblem().isEmpty()) return;
    static const QRegularExpression staged(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.Ordivo-[0-9A-Za-z._]*-[0-9A-Za-z]{6}")));
    const QFileInfo installed(QDir::cleanPath(installation_.folder));
    const QDir parent = installed.absoluteDir();
    for (const QFileInfo& entry : parent.entryInfoList(QDir::Dirs | QDir::Hidden |
                                                       QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (!staged.match(entry.fileName()).hasMatch() || entry.ownerId() != ::getuid()) continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

void Updater::install(std::function<void()> done) {
    // Whoever asks, one install at a time, from its first check on: a second
    // one would download over the first and swap twice.
    if (phase_.busy() || installStarting_) {
        if (done) Platform::current().loop().post(std::move(done));
        return;
    }
    installStarting_ = true;
    QPointer<Updater> self(this);
    check([self, done = std::move(done)]() mutable {
        if (!self) return;
        self->installStarting_ = false;
        if (!self->available_) {
            if (done) done();
            return;
        }
        auto run = std::make_shared<InstallRun>();
        run->release = *self->available_;
        run->done = std::move(done);
        self->setPhase({Phase::Kind::downloading, {}});
        self->download(run);
    });
}

void Updater::download(std::shared_ptr<InstallRun> run) {
    // Nothing is fetched for an installation that cannot be replaced.
    if (const QString problem = installationProblem(); !problem.isEmpty())
        return fail(run, problem);
    run->downloads = std::make_unique<QTemporaryDir>(
        QDir::temp().filePath(QStringLiteral("ordivo-update-XXXXXX")));
    if (!run->downloads->isValid()) return fail(run, run->downloads->errorString());
    run->archivePath = run->downloads->filePath(QStringLiteral("Ordivo.tar.gz"));
    run->archive = std::make_unique<QFile>(run->archivePath);
    if (!run->archive->open(QIODevice::WriteOnly)) return fail(run, run->archive->errorString());
    // The digest is taken as the bytes go to disk: the archive is never held whole.
    auto write = [run](const char* data, qint64 size) {
        run->digest.addData(QByteArrayView(data, size));
        return run->archive->write(data, size) == size ? QString() : run->archive->errorString();
    };
    QPointer<Updater> self(this);
    fetch(run->release.url, {limits_.archiveBytes, limits_.archiveDeadline, write},
          [self, run](Fetched fetched) {
              run->archive->close();
              if (!self) return;
              if (!fetched.error.isEmpty()) return self->fail(run, fetched.error);
              if (QString::fromLatin1(run->digest.result().toHex()) !=
                  run->release.sha256.toLower()) {
                  return self->fail(run, QStringLiteral("la huella del paquete no coincide"));
              }
              self->setPhase({Phase::Kind::installing, {}});
              self->fetchSignature(run);
          });
}

void Updater::fetchSignature(std::shared_ptr<InstallRun> run) {
    // The detached signature lies beside the archive.
    QUrl signatureUrl = run->release.url;
    signatureUrl.setPath(signatureUrl.path() + QStringLiteral(".sig"));
    QPointer<Updater> self(this);
    fetch(signatureUrl, {limits_.signatureBytes, limits_.smallFileDeadline, {}},
          [self, run](Fetched signature) {
              if (!self) return;
              if (!signature.error.isEmpty()) return self->fail(run, signature.error);
              run->signature = signature.body;
              self->verifyAndInstall(run);
          });
}

void Updater::verifyAndInstall(std::shared_ptr<InstallRun> run) {
    QFile file(run->archivePath);
    if (!file.open(QIODevice::ReadOnly)) return fail(run, file.errorString());
    // Ed25519 signs the message itself, so the check needs all of it at once:
    // a read-only mapping of the file rather than a copy.
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped) return fail(run, file.errorString());
    const QString key = Platform::current().defaults().get(Keys::updatePublicKey);
    const QByteArray data =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size)
               : QByteArray();
    const bool signedByMaker = UpdateSignature::verify(data, run->signature, key);
    if (mapped) file.unmap(const_cast<uchar*>(mapped));
    if (!signedByMaker)
        return fail(run, QStringLiteral("la app nueva no está firmada por Quentar"));
    const QString failure = unpackAndSwap(*run);
    if (!failure.isEmpty()) return fail(run, failure);
    Log::info(QStringLiteral("actualización: instalada %1, reabriendo").arg(run->release.version));
    relaunch(run);
}

QString Updater::unpackAndSwap(const InstallRun& run) {
    const QString installed = QDir::cleanPath(installation_.folder);
    if (const QString refused = UpdateArchive::check(run.archivePath, kFolderName);
        !refused.isEmpty()) {
        return QStringLiteral("el paquete no es válido: ") + refused;
    }
    const QString staging = makeStaging(installed, run.release.version);
    if (staging.isEmpty()) {
        return QStringLiteral("no se pudo crear una carpeta junto a ") + installed +
               QStringLiteral(": ") + qt_error_string(errno);
    }
    QString failure;
    const bool unpacked = bool(
        runTool(QStringLiteral("/usr/bin/tar"),
                {QStringLiteral("--extract"), QStringLiteral("--gzip"),
                 QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions"),
                 QStringLiteral("--file"), run.archivePath, QStringLiteral("--directory"), staging},
                &failure));
    const QString incoming = staging + QLatin1Char('/') + kFolderName;
    // Only the version the feed announced goes in: a mislabelled feed must not
    // bring in an older or another build.
    if (unpacked && !isRelease(incoming, installation_.executable, run.release.version)) {
        failure = QStringLiteral("el paquete no trae la versión ") + run.release.version;
    }
    if (failure.isEmpty()) failure = swapIn(installed, incoming, staging);
    // On success the staging folder now holds the previous installation, kept
    // until the new version has started; otherwise the refused one.
    if (!failure.isEmpty()) QDir(staging).removeRecursively();
    return failure;
}

void Updater::relaunch(std::shared_ptr<InstallRun> run) {
    Defaults& defaults = Platform::current().defaults();
    defaults.set(Keys::relaunchingForUpdate, true);
    const QString program = installation_.folder + QLatin1Char('/') + installation_.executable;
    // Disarmed once the relaunch has started, or once the quit turned out refused.
    auto armed = std::make_shared<bool>(true);
    exit_.quit([armed, launch = exit_.launch, program, arguments = installation_.arguments] {
        if (!std::exchange(*armed, false)) return;
        // The new program starts once this process has gone, with its grabs.
        const QString error =
            launch(QStringLiteral("/bin/sh"), relauncher(::getpid(), program, arguments));
        if (!error.isEmpty()) Log::info(QStringLiteral("actualización: falló (%1)").arg(error));
    });
    // Still here after the grace: the quit was refused. The new version is in
    // place for the next start, but this run must neither keep skipping checks
    // nor make the next ordinary start think it follows an update.
    QPointer<Updater> self(this);
    Platform::current().loop().after(quitGrace, [self, armed] {
        if (!self || !std::exchange(*armed, false)) return;
        Platform::current().defaults().remove(Keys::relaunchingForUpdate.key());
        self->fail(nullptr,
                   QStringLiteral("la app no se cerró; la versión nueva se abrirá la próxima vez"));
    });
    run->finish();
}

void Updater::fail(const std::shared_ptr<InstallRun>& run, const QString& message) {
    Log::info(QStringLiteral("actualización: falló (%1)").arg(message));
    setPhase({Phase::Kind::failed, message});
    if (run) run->finish();
}

}  // namespace ordivo
