#include "engine/terminal.h"

#include <QStringList>

#include "platform/platform.h"

namespace ordivo::Terminal {

namespace {
// The launch option this application gives the terminal instances it starts.
const QString kOurOption = QStringLiteral("--background-blur=macos-glass-regular");
}  // namespace

QString sessionName(const QUuid& key) {
    return QStringLiteral("ordivo-") + key.toString(QUuid::WithoutBraces).left(8).toLower();
}

// TODO(subsystem 6): the tmux program of the tools table.
std::optional<QString> tmux() {
    return std::nullopt;
}

// TODO(subsystem 6): ask tmux for the pane count.
int paneCount(const QString& session) {
    (void)session;
    return 1;
}

// TODO(subsystem 6): write the launcher files and start the terminal.
void open(const QString& session) {
    (void)session;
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
    const bool answer = process && process->commandLine.contains(kOurOption);
    ours().insert(pid, answer);
    return answer;
}

void forget(std::int32_t pid) {
    ours().remove(pid);
}

}  // namespace ordivo::Terminal
