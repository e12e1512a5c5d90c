#include "app/workspace_actions.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <optional>
#include <utility>

#include "app/log.h"
#include "platform/platform.h"

namespace ordivo::WorkspaceActions {

namespace {

// Why a process did not start, in the log's words.
QString startFailure(const QProcess& process) {
    const QFileInfo program(process.program());
    switch (process.error()) {
        case QProcess::FailedToStart:
            if (!program.exists())
                return QStringLiteral("el programa %1 no existe").arg(program.filePath());
            if (!program.isFile() || !program.isExecutable())
                return QStringLiteral("el programa %1 no es ejecutable").arg(program.filePath());
            return QStringLiteral("el sistema no pudo iniciar %1").arg(program.filePath());
        case QProcess::Crashed:
            return QStringLiteral("se cerró al arrancar");
        case QProcess::Timedout:
            return QStringLiteral("tardó demasiado en arrancar");
        case QProcess::ReadError:
        case QProcess::WriteError:
            return QStringLiteral("no se pudo comunicar con él");
        case QProcess::UnknownError:
            break;
    }
    return QStringLiteral("error desconocido");
}

// Starts the tool named `path` (looked up in the tools table) with its input
// and output on the null device, in the home folder, and reports its exit.
const QString kShell = QStringLiteral("/bin/zsh");
const QString kShortcuts = QStringLiteral("/usr/bin/shortcuts");

// The tool an action of the kind runs through, and what the log calls it
// when the system has none; none for a URL.
std::optional<std::pair<QString, QString>> toolOf(WorkspaceAction::Kind kind) {
    switch (kind.value()) {
        case WorkspaceAction::Kind::url:
            break;
        case WorkspaceAction::Kind::command:
            return std::pair{kShell, QStringLiteral("un intérprete de comandos")};
        case WorkspaceAction::Kind::shortcut:
            return std::pair{kShortcuts, QStringLiteral("un programa de atajos")};
    }
    return std::nullopt;
}

void launch(WorkspaceAction::Kind kind, const QStringList& arguments, const QString& label,
            const std::function<void(bool)>& done) {
    Platform& platform = Platform::current();
    const auto [path, missing] = *toolOf(kind);
    const std::optional<QString> program = platform.tools().resolve(path);
    if (!program) {
        Log::info(
            QStringLiteral("acción %1: no arrancó (este sistema no tiene %2)").arg(label, missing));
        done(false);
        return;
    }
    auto* process = new QProcess();
    process->setProgram(*program);
    process->setArguments(arguments);
    process->setWorkingDirectory(platform.paths().home());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, process,
        [process, label, done](int code, QProcess::ExitStatus exit) {
            // A tool killed by a signal reports the signal's number.
            const int status = exit == QProcess::NormalExit && code == 0 ? 0
                               : code == 0                               ? -1
                                                                         : code;
            process->deleteLater();
            Platform::current().loop().post([status, label, done] {
                if (status != 0) {
                    Log::info(QStringLiteral("acción %1: salió con %2").arg(label).arg(status));
                }
                done(status == 0);
            });
        });
    process->start();
    // Only the start is awaited, so that a tool that cannot start is told
    // apart at once; the tool itself runs on.
    if (!process->waitForStarted()) {
        Log::info(QStringLiteral("acción %1: no arrancó (%2)").arg(label, startFailure(*process)));
        process->disconnect();
        process->deleteLater();
        done(false);
    }
}

}  // namespace

bool available(WorkspaceAction::Kind kind) {
    const auto tool = toolOf(kind);
    return !tool || Platform::current().tools().available(tool->first);
}

void run(const WorkspaceAction& action, std::function<void(bool)> done) {
    const QString value = action.value.trimmed();
    if (value.isEmpty()) {
        done(false);
        return;
    }
    switch (action.kind.value()) {
        case WorkspaceAction::Kind::url: {
            const std::optional<QUrl> url = action.url();
            done(url && Platform::current().apps().openUrl(*url));
            return;
        }
        case WorkspaceAction::Kind::command:
            launch(action.kind, {QStringLiteral("-lc"), value}, QStringLiteral("comando"), done);
            return;
        case WorkspaceAction::Kind::shortcut:
            launch(action.kind, {QStringLiteral("run"), value},
                   QStringLiteral("atajo «") + value + QStringLiteral("»"), done);
            return;
    }
    done(false);
}

}  // namespace ordivo::WorkspaceActions
