#include "engine/terminal.h"

#include <QStringList>

#include "app/shell.h"

namespace ordivo::Terminal {

namespace {
// The launch option this application gives the terminal instances it starts.
const QString kOurOption = QStringLiteral("--background-blur=macos-glass-regular");
}  // namespace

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
    const Shell::Result result =
        Shell::run(QStringLiteral("/bin/ps"), {QStringLiteral("-o"), QStringLiteral("command="),
                                               QStringLiteral("-p"), QString::number(pid)});
    const bool answer = result.output.contains(kOurOption);
    ours().insert(pid, answer);
    return answer;
}

void forget(std::int32_t pid) {
    ours().remove(pid);
}

}  // namespace ordivo::Terminal
