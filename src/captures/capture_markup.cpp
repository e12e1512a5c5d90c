#include "captures/capture_markup.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "app/log.h"
#include "captures/capture_actions.h"
#include "captures/captures.h"
#include "platform/folder_watch.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

const QString kEditor = QStringLiteral("image-editor");

void failed(const QString& why) {
    Log::info(QStringLiteral("capturas: Marcación no terminó (%1)").arg(why));
}

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Writes what the editor saved over the capture: as PNG when it decodes as
// a picture, else as it is; then the cards showing the capture redraw it.
void saveOver(const QString& capture, const QString& edited) {
    QFile in(edited);
    QString error;
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray data = in.readAll();
        const QImage image = QImage::fromData(data);
        QByteArray png;
        QBuffer buffer(&png);
        const bool encoded =
            image.isNull() || (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        // The capture is the user's: it is replaced whole or not at all.
        if (!encoded)
            error = QStringLiteral("no se pudo convertir a PNG");
        else if (!Json::writeFileAtomically(capture, image.isNull() ? data : png))
            error = QStringLiteral("no se pudo escribir el archivo");
    } else {
        error = in.errorString();
    }
    if (!error.isEmpty())
        Log::info(QStringLiteral("capturas: no pude guardar la marcación (%1)").arg(error));
    Captures& captures = Captures::shared();
    captures.setEdits(captures.edits() + 1);
    captures.reload();
}

}  // namespace

struct MarkupEdits::Edit {
    QString capture;
    QTemporaryDir dir{QDir::temp().filePath(QStringLiteral("ordivo-marcado-XXXXXX"))};
    QString copy;
    QByteArray seen;     // the copy's digest as last written back
    bool wrote = false;  // written back since the editor was started
    std::unique_ptr<QProcess> process;
    std::unique_ptr<FolderWatcher> watch;
};

MarkupEdits& MarkupEdits::shared() {
    static QPointer<MarkupEdits> instance;
    Defaults& owner = Platform::current().defaults();
    // The previous context's edits went with its defaults.
    if (!instance || instance->parent() != &owner) instance = new MarkupEdits(&owner);
    return *instance;
}

MarkupEdits::MarkupEdits(QObject* parent) : QObject(parent) {}

MarkupEdits::~MarkupEdits() {
    for (auto& edit : edits_)
        if (edit->process) edit->process->disconnect();
}

QStringList MarkupEdits::editing() const {
    QStringList captures;
    for (const auto& edit : edits_) captures.append(edit->capture);
    return captures;
}

void MarkupEdits::edit(const QString& capture) {
    const auto same = std::find_if(edits_.begin(), edits_.end(),
                                   [&](const auto& e) { return e->capture == capture; });
    if (same != edits_.end()) {
        // The editor opens the copy it already has, with the changes so far.
        if (!(*same)->process) start(**same);
        return;
    }
    auto edit = std::make_unique<Edit>();
    edit->capture = capture;
    if (!edit->dir.isValid()) return failed(edit->dir.errorString());
    edit->copy = edit->dir.filePath(QFileInfo(capture).fileName());
    if (!QFile::copy(capture, edit->copy))
        return failed(QStringLiteral("no pude copiar %1").arg(QFileInfo(capture).fileName()));
    edit->seen = digest(edit->copy);
    if (!start(*edit)) return;
    Edit* raw = edit.get();
    raw->watch = watchFolder(raw->dir.path(), [this, raw] { check(*raw); });
    edits_.push_back(std::move(edit));
}

bool MarkupEdits::start(Edit& edit) {
    const std::optional<QString> program = Platform::current().tools().resolve(kEditor);
    if (!program) {
        failed(QStringLiteral("no hay editor de imágenes en este sistema"));
        return false;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(*program);
    process->setArguments({edit.copy});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        failed(QStringLiteral("no arrancó %1: %2").arg(*program, process->errorString()));
        return false;
    }
    Edit* raw = &edit;
    connect(process.get(), &QProcess::finished, this,
            [this, raw](int code, QProcess::ExitStatus status) {
                ended(raw, code, status == QProcess::CrashExit);
            });
    edit.process = std::move(process);
    edit.wrote = false;
    return true;
}

void MarkupEdits::check(Edit& edit) {
    if (!QFileInfo::exists(edit.copy)) return;
    const QByteArray now = digest(edit.copy);
    if (now.isEmpty() || now == edit.seen) return;
    edit.seen = now;
    edit.wrote = true;
    saveOver(edit.capture, edit.copy);
}

void MarkupEdits::ended(Edit* edit, int code, bool crashed) {
    check(*edit);
    // The process object is inside its own signal: let the loop free it,
    // or this object when the loop does not turn again.
    QProcess* process = edit->process.release();
    process->setParent(this);
    process->deleteLater();
    if (edit->wrote) {
        // The editor itself did the work and is done.
        drop(edit);
    } else if (crashed || code != 0) {
        failed(QStringLiteral("el editor salió con %1").arg(code));
        drop(edit);
    }
    // Otherwise it may have handed the picture to another program: the
    // folder watch keeps following the copy.
}

void MarkupEdits::drop(Edit* edit) {
    std::erase_if(edits_, [edit](const auto& e) { return e.get() == edit; });
}

namespace CaptureMarkup {

void edit(const QString& path) {
    MarkupEdits::shared().edit(path);
}

}  // namespace CaptureMarkup

}  // namespace ordivo
