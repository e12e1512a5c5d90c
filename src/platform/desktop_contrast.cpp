#include "platform/desktop_contrast.h"

#include <QProcess>

namespace ordivo {

namespace {

// gsettings answers at once; a hung one must not hold the caller for long.
constexpr int kReadTimeoutMs = 2000;

}  // namespace

bool desktopHighContrast(const Tools& tools) {
    const std::optional<QString> program = tools.resolve(QStringLiteral("gsettings"));
    if (!program) return false;
    QProcess process;
    process.start(*program,
                  {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.a11y.interface"),
                   QStringLiteral("high-contrast")});
    if (!process.waitForFinished(kReadTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(kReadTimeoutMs);
        return false;
    }
    return process.readAllStandardOutput().trimmed() == "true";
}

}  // namespace ordivo
