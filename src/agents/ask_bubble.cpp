#include "agents/ask_bubble.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/platform.h"

namespace ordivo {

std::optional<QString> AskBubble::claudePath() {
    const QString home = Platform::current().paths().home();
    const QString candidates[] = {
        home + QStringLiteral("/.local/bin/claude"),
        home + QStringLiteral("/.claude/local/claude"),
        QStringLiteral("/opt/homebrew/bin/claude"),
        QStringLiteral("/usr/local/bin/claude"),
    };
    for (const QString& path : candidates) {
        // access() follows links and asks about this user's right to run it;
        // a folder is not a program.
        const QByteArray native = QFile::encodeName(path);
        if (::access(native.constData(), X_OK) == 0 && QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

}  // namespace ordivo
