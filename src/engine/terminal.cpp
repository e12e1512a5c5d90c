#include "engine/terminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "app/log.h"
#include "app/model/workspace_model.h"
#include "app/model/workspace_store.h"
#include "app/shell.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo::Terminal {

namespace {

const QString kConfigName = QStringLiteral("tmux-ordivo.conf");
const QString kLauncherName = QStringLiteral("terminal.sh");

// The tools-table names of the two programs.
const QString kTmuxTool = QStringLiteral("tmux");
const QString kTerminalTool = QStringLiteral("ghostty");

// No status line, mouse on, the window titled after the pane's folder, and a
// top border per pane that names its folder (the active one bold and blue).
const QString kTmuxStyle = QStringLiteral(
    "set status off\n"
    "set mouse on\n"
    "set set-titles on\n"
    "set set-titles-string \"#{b:pane_current_path}\"\n"
    "setw pane-border-status top\n"
    "setw pane-border-lines single\n"
    "setw pane-border-format \" #{?pane_active,#[fg=#7aa2f7#,bold],#[fg=#565f89]}"
    "#{b:pane_current_path}#[default] \"\n"
    "setw pane-border-style \"fg=#2a2e42\"\n"
    "setw pane-active-border-style \"fg=#2f6bff\"");

// How one terminal program is told the look of a companion, and the option
// that marks the processes this application started: the claim recognises
// our terminals by finding that exact text in a process's command line, so
// the marker must stay among the options.
struct TerminalProgram {
    QString fileName;
    QString marker;
    QStringList options;
};

const QList<TerminalProgram>& programs() {
    static const QList<TerminalProgram> table = {
        {QStringLiteral("ghostty"),
         QStringLiteral("--background-blur=macos-glass-regular"),
         {QStringLiteral("--theme=TokyoNight Storm"), QStringLiteral("--background-opacity=0.62"),
          QStringLiteral("--background-blur=macos-glass-regular"),
          QStringLiteral("--macos-titlebar-style=hidden"),
          QStringLiteral("--confirm-close-surface=false"), QStringLiteral("--font-size=13"),
          QStringLiteral("--window-padding-x=12"), QStringLiteral("--window-padding-y=10"),
          QStringLiteral("--cursor-style=bar"), QStringLiteral("--working-directory=home"),
          // Without these a second window may join an older Ghostty process
          // (whose command line lacks the marker) and keep its decorations.
          QStringLiteral("--gtk-single-instance=false"),
          QStringLiteral("--window-decoration=false")}},
        // The same look in Debian's GPU terminal; its window class is the
        // companion's identity, so the slot that waits for it takes it.
        {QStringLiteral("alacritty"),
         QStringLiteral("--class=") + kGhosttyBundleID,
         {QStringLiteral("--class=") + kGhosttyBundleID,
          QStringLiteral("--option=window.opacity=0.62"),
          QStringLiteral("--option=window.decorations=None"),
          QStringLiteral("--option=window.padding.x=12"),
          QStringLiteral("--option=window.padding.y=10"),
          QStringLiteral("--option=font.size=13"),
          QStringLiteral("--option=cursor.style.shape=Beam"),
          QStringLiteral("--option=colors.primary.background='#24283b'"),
          QStringLiteral("--option=colors.primary.foreground='#c0caf5'"),
          QStringLiteral("--option=colors.normal.black='#1d202f'"),
          QStringLiteral("--option=colors.normal.red='#f7768e'"),
          QStringLiteral("--option=colors.normal.green='#9ece6a'"),
          QStringLiteral("--option=colors.normal.yellow='#e0af68'"),
          QStringLiteral("--option=colors.normal.blue='#7aa2f7'"),
          QStringLiteral("--option=colors.normal.magenta='#bb9af7'"),
          QStringLiteral("--option=colors.normal.cyan='#7dcfff'"),
          QStringLiteral("--option=colors.normal.white='#a9b1d6'"),
          QStringLiteral("--option=colors.bright.black='#414868'"),
          QStringLiteral("--option=colors.bright.red='#f7768e'"),
          QStringLiteral("--option=colors.bright.green='#9ece6a'"),
          QStringLiteral("--option=colors.bright.yellow='#e0af68'"),
          QStringLiteral("--option=colors.bright.blue='#7aa2f7'"),
          QStringLiteral("--option=colors.bright.magenta='#bb9af7'"),
          QStringLiteral("--option=colors.bright.cyan='#7dcfff'"),
          QStringLiteral("--option=colors.bright.white='#c0caf5'")}},
    };
    return table;
}

// The options for the program at `path`; the first program's when the name
// is not one we know (a renamed or wrapped Ghostty).
const TerminalProgram& programFor(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    for (const TerminalProgram& p : programs()) {
        if (p.fileName == name) return p;
    }
    return programs().first();
}

void writeWhole(const QString& path, const QString& text) {
    Json::writeFileAtomically(path, text.toUtf8());
}

// Writes the tmux configuration and the script the terminal runs; what the
// terminal runs (the script and its arguments after the session), or none
// without tmux. The script names no path itself: the tmux program and the
// configuration reach it as arguments, so no shell ever reads a path or a
// name as text.
std::optional<QStringList> launcher() {
    const std::optional<QString> program = tmux();
    if (!program) return std::nullopt;
    const QDir folder(WorkspaceStore::dir());
    const QString config = folder.filePath(kConfigName);
    const QString script = folder.filePath(kLauncherName);
    writeWhole(config, kTmuxStyle);
    writeWhole(script, QStringLiteral("#!/bin/sh\nexec \"$2\" new-session -A -s \"$1\" -c "
                                      "\"$HOME\" \\; source-file \"$3\""));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther);
    return QStringList{script, *program, config};
}

}  // namespace

QString sessionName(const QUuid& key) {
    return QStringLiteral("ordivo-") + key.toString(QUuid::WithoutBraces).left(8).toLower();
}

std::optional<QString> tmux() {
    return Platform::current().tools().resolve(kTmuxTool);
}

int paneCount(const QString& session) {
    const std::optional<QString> program = tmux();
    if (!program) return 1;
    const Shell::Result r =
        Shell::run(*program, {QStringLiteral("display-message"), QStringLiteral("-p"),
                              QStringLiteral("-t"), session, QStringLiteral("#{window_panes}")});
    const QString text = r.status == 0 ? r.output.trimmed() : QString();
    bool ok = false;
    const int count = text.toInt(&ok, 10);
    return ok ? count : 1;
}

void open(const QString& session) {
    const std::optional<QStringList> command = launcher();
    if (const std::optional<QString> program = Platform::current().tools().resolve(kTerminalTool)) {
        QStringList args = programFor(*program).options;
        if (command) {
            args << QStringLiteral("-e") << command->first() << session << command->mid(1);
        }
        // Started on its own, with an argument list: no shell reads the
        // session name or the paths, and the terminal outlives this call.
        QProcess::startDetached(*program, args, Platform::current().paths().home());
    }
    Log::info(command ? QStringLiteral("terminal: abre Ghostty (sesión %1)").arg(session)
                      : QStringLiteral("terminal: abre Ghostty (sesión sin tmux)"));
}

QHash<std::int32_t, bool>& ours() {
    static QHash<std::int32_t, bool> cache;
    return cache;
}

std::optional<bool> cachedOurs(std::int32_t pid) {
    const auto it = ours().constFind(pid);
    if (it == ours().cend()) return std::nullopt;
    return *it;
}

bool isOurs(std::int32_t pid) {
    if (const std::optional<bool> known = cachedOurs(pid)) return *known;
    // The platform answers from the process list (or, simulated, from its
    // own records), so a simulated pid never meets a host process.
    const std::optional<ProcessInfo> process = Platform::current().apps().process(pid);
    bool answer = false;
    if (process) {
        for (const TerminalProgram& p : programs()) {
            answer = answer || process->commandLine.contains(p.marker);
        }
    }
    ours().insert(pid, answer);
    return answer;
}

void forget(std::int32_t pid) {
    ours().remove(pid);
}

}  // namespace ordivo::Terminal
