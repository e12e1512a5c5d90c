/*
 * Launches, signals and looks up applications through desktop entries, detached processes and
 * POSIX signals, and manages the autostart entry for login. It queries no window system, so the
 * only running application it reports is this process, and activating, hiding and unhiding return
 * false. openApplication() reads the desktop entry, strips field codes from its Exec line, starts
 * the program and reports on a later turn of the loop. AutostartLoginItem keeps no registered
 * flag: status(), registerItem() and unregisterItem() all work on the one file that entryPath()
 * names.
 */
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>

#include "platform/desktop_entry.h"
#include "platform/file_manager.h"
#include "platform/json.h"
#include "platform/qt_services.h"

namespace ordivo {

namespace {

// The Exec line without its field codes (%f, %U, ...), split into words.
QStringList execArguments(const QString& exec) {
    QStringList words = QProcess::splitCommand(exec);
    // Drops a word only when it is exactly two characters and starts with `%`: `viewer --new %U`
    // gives `viewer`, `--new`. No file is passed at launch, so nothing would take the place of the
    // code.
    words.erase(std::remove_if(words.begin(), words.end(),
                               [](const QString& w) {
                                   return w.size() == 2 && w.startsWith(QLatin1Char('%'));
                               }),
                words.end());
    return words;
}

// One argument of a desktop entry's Exec key, as the file holds it: quoted
// whole, with `"`, backquote, `$` and `\` escaped inside the quotes and `%`
// doubled so that it is no field code; then the key-file escapes of string
// values, which double each backslash again and write control characters.
QString execArgument(const QString& argument) {
    // Two passes, in this order, because a reader undoes them in reverse. For `/opt/a$b` the first
    // gives `"/opt/a\$b"` and the second doubles the backslash to `"/opt/a\\$b"`; swapped, the
    // key-file pass would miss the backslashes that quoting adds.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
    }
    quoted += QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

}  // namespace

RunningApplication LinuxApplications::currentProcess() const {
    RunningApplication app;
    app.pid = static_cast<std::int32_t>(::getpid());
    app.localizedName = QCoreApplication::applicationName();
    app.bundleLocation = QCoreApplication::applicationFilePath();
    app.active = true;
    return app;
}

QList<RunningApplication> LinuxApplications::running() const {
    return {currentProcess()};
}

std::optional<RunningApplication> LinuxApplications::byPid(std::int32_t pid) const {
    if (pid == currentProcess().pid) return currentProcess();
    return std::nullopt;
}

std::optional<RunningApplication> LinuxApplications::frontmost() const {
    return std::nullopt;
}

bool LinuxApplications::terminate(std::int32_t pid) {
    // kill() takes 0 and negative numbers as process groups or as every process it may signal, so
    // only a positive pid goes through.
    if (pid <= 0) return false;
    // True means the signal was sent; the process may still be running or ignore it.
    return ::kill(pid, SIGTERM) == 0;
}

bool LinuxApplications::activate(std::int32_t) {
    return false;
}

bool LinuxApplications::hide(std::int32_t) {
    return false;
}

bool LinuxApplications::unhide(std::int32_t) {
    return false;
}

std::optional<QString> LinuxApplications::applicationLocation(const QString& id) const {
    if (id.isEmpty()) return std::nullopt;
    // Looks in the user's applications folder before the system ones, so a user's own entry
    // shadows a system entry with the same id.
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                                id + QStringLiteral(".desktop"));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void LinuxApplications::openApplication(const QString& location, bool, OpenCompletion completion) {
    const DesktopEntry entry = DesktopEntry::fromFile(location);
    QStringList words = execArguments(entry.value(u"Exec"));
    qint64 pid = 0;
    bool started = false;
    if (!words.isEmpty()) {
        const QString program = words.takeFirst();
        started = QProcess::startDetached(program, words, QDir::homePath(), &pid);
    }
    RunningApplication app;
    app.pid = static_cast<std::int32_t>(pid);
    app.bundleIdentifier = QFileInfo(location).completeBaseName();
    app.localizedName = entry.localizedValue(u"Name");
    app.bundleLocation = location;
    const QString error = QStringLiteral("cannot open %1").arg(location);
    // Posted on failure as well, so that the completion never runs inside this call. The lambda
    // holds copies, since the locals are gone by then.
    loop_.post([completion, started, app, error] {
        if (started) {
            completion(app, QString());
        } else {
            completion(std::nullopt, error);
        }
    });
}

bool LinuxApplications::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool LinuxApplications::revealFile(const QString& path) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    FileManager::showItem(QDBusConnection::sessionBus(), path,
                          [folder] { QDesktopServices::openUrl(folder); });
    // True only says that the request was made; its outcome is not reported here.
    return true;
}

QIcon LinuxApplications::iconForFile(const QString& path) const {
    if (!QFileInfo::exists(path)) return QIcon();
    if (path.endsWith(QStringLiteral(".desktop"))) {
        const QString icon = DesktopEntry::fromFile(path).value(u"Icon");
        // An absolute Icon value is an image file; any other non-empty value is a name to look up
        // in the icon theme.
        if (icon.startsWith(QLatin1Char('/'))) return QIcon(icon);
        if (!icon.isEmpty()) return QIcon::fromTheme(icon);
        return QIcon();
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // The generic icon of the type steps in when the theme has none for the exact type.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

AutostartLoginItem::AutostartLoginItem(QString autostartFolder, QString program)
    : folder_(std::move(autostartFolder)), program_(std::move(program)) {}

QString AutostartLoginItem::entryPath() const {
    return folder_ + QStringLiteral("/ordivo.desktop");
}

LoginItemStatus AutostartLoginItem::status() const {
    const DesktopEntry entry = DesktopEntry::fromFile(entryPath());
    if (entry.isEmpty()) return LoginItemStatus::NotRegistered;
    // The desktop's settings switch an entry off by adding one of these.
    if (entry.value(u"Hidden") == QLatin1String("true") ||
        entry.value(u"X-GNOME-Autostart-enabled") == QLatin1String("false")) {
        return LoginItemStatus::NotRegistered;
    }
    return LoginItemStatus::Enabled;
}

bool AutostartLoginItem::registerItem(QString* error) {
    const QString text = QStringLiteral(
                             "[Desktop Entry]\nType=Application\nName=Ordivo\nExec=%1\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(execArgument(program_));
    // Replaces the whole file, so a `Hidden=true` left by the desktop's settings disappears and
    // the item is switched on again.
    if (Json::writeFileAtomically(entryPath(), text.toUtf8())) return true;
    if (error) *error = QStringLiteral("cannot write %1").arg(entryPath());
    return false;
}

bool AutostartLoginItem::unregisterItem(QString* error) {
    // A missing entry counts as success, so a second call also returns true.
    if (!QFileInfo::exists(entryPath()) || QFile::remove(entryPath())) return true;
    if (error) *error = QStringLiteral("cannot remove %1").arg(entryPath());
    return false;
}

}  // namespace ordivo
