/*
 * Computes folder paths from four roots without creating anything. An empty data, state or config
 * root falls back to its default below the home folder. The picture, download and desktop folders
 * come from userDir(), which reads user-dirs.dirs below configHome() anew on each call.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace ordivo {

namespace {
QString envPath(const char* name) {
    // An unset variable reads as an empty string, which is not absolute, so it too becomes the
    // empty root that selects the default.
    const QString value = qEnvironmentVariable(name);
    // The XDG rules ignore relative paths.
    return QDir::isAbsolutePath(value) ? value : QString();
}
}  // namespace

Paths::Paths(Roots roots) : roots_(std::move(roots)) {}

Paths Paths::fromEnvironment() {
    return Paths(Roots{QDir::homePath(), envPath("XDG_DATA_HOME"), envPath("XDG_STATE_HOME"),
                       envPath("XDG_CONFIG_HOME")});
}

Paths Paths::underHome(const QString& home) {
    return Paths(Roots{home, {}, {}, {}});
}

QString Paths::dataHome() const {
    return roots_.dataHome.isEmpty() ? roots_.home + QStringLiteral("/.local/share")
                                     : roots_.dataHome;
}
QString Paths::stateHome() const {
    return roots_.stateHome.isEmpty() ? roots_.home + QStringLiteral("/.local/state")
                                      : roots_.stateHome;
}
QString Paths::configHome() const {
    return roots_.configHome.isEmpty() ? roots_.home + QStringLiteral("/.config")
                                       : roots_.configHome;
}

QString Paths::appFolder() const {
    return dataHome() + QStringLiteral("/Ordivo");
}
QString Paths::logFolder() const {
    return stateHome() + QStringLiteral("/Ordivo");
}
QString Paths::configFolder() const {
    return configHome() + QStringLiteral("/Ordivo");
}
QString Paths::pictures() const {
    return userDir(QStringLiteral("XDG_PICTURES_DIR"), QStringLiteral("Pictures"));
}
QString Paths::downloads() const {
    return userDir(QStringLiteral("XDG_DOWNLOAD_DIR"), QStringLiteral("Downloads"));
}

QString Paths::desktop() const {
    return userDir(QStringLiteral("XDG_DESKTOP_DIR"), QStringLiteral("Desktop"));
}

QString Paths::userDir(const QString& key, const QString& fallbackName) const {
    // user-dirs.dirs holds lines such as XDG_PICTURES_DIR="$HOME/Imágenes".
    QFile file(configHome() + QStringLiteral("/user-dirs.dirs"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        static const QRegularExpression line(
            QStringLiteral("^\\s*([A-Z_]+)\\s*=\\s*\"(.*)\"\\s*$"));
        while (!in.atEnd()) {
            const auto match = line.match(in.readLine());
            if (!match.hasMatch() || match.captured(1) != key) continue;
            QString value = match.captured(2);
            // `$HOME` is five characters long: with home `/home/a`, `$HOME/Pics` becomes `/home/a`
            // plus `/Pics`.
            if (value.startsWith(QStringLiteral("$HOME"))) value = roots_.home + value.mid(5);
            // An entry that names the home folder itself counts as unset; cleanPath() makes
            // `/home/a/` and `/home/a` compare equal. The scan then goes on, and the first usable
            // line for the key wins.
            if (QDir::isAbsolutePath(value) &&
                QDir::cleanPath(value) != QDir::cleanPath(roots_.home))
                return QDir::cleanPath(value);
        }
    }
    // Reached when the file cannot be opened or no line gives a usable value.
    return roots_.home + QLatin1Char('/') + fallbackName;
}

}  // namespace ordivo
