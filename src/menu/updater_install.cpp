// The install: download, digest, signature, unpack beside the running
// installation, swap by rename and relaunch.
#include <fcntl.h>
#include <stdio.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <cerrno>

#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/shell.h"
#include "menu/updater.h"
#include "menu/updater_signature.h"
#include "platform/platform.h"

namespace ordivo {

struct Updater::InstallRun {
    Release release;
    std::function<void()> done;
    QString archivePath;
    std::unique_ptr<QFile> archive;
    QByteArray signature;
    ~InstallRun() {
        // The download served its purpose once the install has ended.
        if (!archivePath.isEmpty()) QFile::remove(archivePath);
    }
    void finish() {
        if (auto callback = std::exchange(done, nullptr)) callback();
    }
};

namespace {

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

// Whether `folder` is an application folder of that version with that program.
bool isRelease(const QString& folder, const QString& executable, const QString& version) {
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir()) return false;
    if (!QFileInfo(folder + QLatin1Char('/') + executable).isExecutable()) return false;
    QFile file(folder + QStringLiteral("/version"));
    return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.read(64)).trimmed() == version;
}

}  // namespace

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
    run->archivePath =
        QDir::temp().filePath(QStringLiteral("ordivo-update-%1.tar.gz")
                                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)));
    run->archive = std::make_unique<QFile>(run->archivePath);
    if (!run->archive->open(QIODevice::WriteOnly)) return fail(run, run->archive->errorString());
    QPointer<Updater> self(this);
    fetch(run->release.url, run->archive.get(), [self, run](Fetched fetched) {
        run->archive->close();
        if (!self) return;
        if (!fetched.error.isEmpty()) return self->fail(run, fetched.error);
        // The detached signature lies beside the archive.
        QUrl signatureUrl = run->release.url;
        signatureUrl.setPath(signatureUrl.path() + QStringLiteral(".sig"));
        self->fetch(signatureUrl, nullptr, [self, run](Fetched signature) {
            if (!self) return;
            if (!signature.error.isEmpty()) return self->fail(run, signature.error);
            run->signature = signature.body;
            self->verifyAndInstall(run);
        });
    });
}

void Updater::verifyAndInstall(std::shared_ptr<InstallRun> run) {
    QFile file(run->archivePath);
    if (!file.open(QIODevice::ReadOnly)) return fail(run, file.errorString());
    const QByteArray data = file.readAll();
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    if (QString::fromLatin1(digest) != run->release.sha256.toLower()) {
        return fail(run, QStringLiteral("la huella del DMG no coincide"));
    }
    setPhase({Phase::Kind::installing, {}});
    const QString key = Platform::current().defaults().get(Keys::updatePublicKey);
    if (!UpdateSignature::verify(data, run->signature, key)) {
        return fail(run, QStringLiteral("la app nueva no está firmada por Quentar"));
    }
    const QString failure = unpackAndSwap(*run);
    if (!failure.isEmpty()) return fail(run, failure);
    Log::info(QStringLiteral("actualización: instalada %1, reabriendo").arg(run->release.version));
    relaunch(run);
}

QString Updater::unpackAndSwap(const InstallRun& run) {
    const QString installed = QDir::cleanPath(installation_.folder);
    const QString staging =
        QFileInfo(installed).absolutePath() + QStringLiteral("/.Ordivo-") + run.release.version;
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) return QStringLiteral("no se pudo crear ") + staging;
    QString failure;
    if (!runTool(QStringLiteral("/usr/bin/tar"),
                 {QStringLiteral("-xzf"), run.archivePath, QStringLiteral("-C"), staging},
                 &failure)) {
        return failure;
    }
    const QString incoming = staging + QStringLiteral("/Ordivo");
    // Only the version the feed announced goes in: a mislabelled feed must not
    // bring in an older or another build.
    if (!isRelease(incoming, installation_.executable, run.release.version)) {
        QDir(staging).removeRecursively();
        return QStringLiteral("el paquete no trae la versión ") + run.release.version;
    }
    failure = swapIn(installed, incoming, staging);
    // Whatever is left in the staging folder now is the previous installation
    // or the refused one.
    QDir(staging).removeRecursively();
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
        const QString error = launch(program, arguments);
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
