/*
 * Reads, sets and resets the folder where the GNOME screenshot tool saves, by running gsettings
 * commands. The constructor looks for the key first; without it keys() stays empty and the
 * location counts as not settable. Printed values are parsed into absolute local paths, and
 * folders go the other way as quoted file URIs.
 */
#include "captures/screenshot_location.h"

#include <QDir>
#include <QUrl>

#include "app/shell.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Reading and writing go through one program, so that where it cannot
// write (a simulated desktop) nothing is read either.
const QString kGsettings = QStringLiteral("gsettings-write");
const QString kSchema = QStringLiteral("org.gnome.gnome-screenshot");
const QString kKey = QStringLiteral("auto-save-directory");

Shell::Result gsettings(const QStringList& arguments) {
    return Shell::run(kGsettings, arguments);
}

}  // namespace

std::unique_ptr<ScreenshotLocation> ScreenshotLocation::forThisSystem() {
    return std::make_unique<GnomeScreenshotLocation>();
}

GnomeScreenshotLocation::GnomeScreenshotLocation() {
    if (!Platform::current().tools().available(kGsettings)) return;
    const Shell::Result listed = gsettings({QStringLiteral("list-keys"), kSchema});
    // Whole lines are compared, so a key that merely contains this name does not count.
    if (listed.status == 0 && listed.output.split(QLatin1Char('\n')).contains(kKey)) keys_ = {kKey};
}

std::optional<QString> GnomeScreenshotLocation::read(const QString& key) const {
    const Shell::Result got = gsettings({QStringLiteral("get"), kSchema, key});
    if (got.status != 0) return std::nullopt;
    return parse(got.output.trimmed(), Platform::current().paths().home());
}

void GnomeScreenshotLocation::write(const QString& key, const QString& folder) {
    gsettings({QStringLiteral("set"), kSchema, key, quoted(folder)});
}

void GnomeScreenshotLocation::reset(const QString& key) {
    gsettings({QStringLiteral("reset"), kSchema, key});
}

std::optional<QString> GnomeScreenshotLocation::parse(const QString& printed, const QString& home) {
    QString text = printed;
    if (text.size() >= 2 &&
        (text.front() == QLatin1Char('\'') || text.front() == QLatin1Char('"')) &&
        text.back() == text.front()) {
        const QString inner = text.mid(1, text.size() - 2);
        text.clear();
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // Drops the escaping backslash and keeps the character after it: it\'s becomes it's. A
            // lone backslash at the end is kept.
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size()) ++i;
            text.append(inner[i]);
        }
    }
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith(QStringLiteral("file:"))) {
        const QUrl url(text);
        if (!url.isLocalFile()) return std::nullopt;
        text = url.toLocalFile();
    } else if (text == QStringLiteral("~") || text.startsWith(QStringLiteral("~/"))) {
        // With /home/ana as home, ~/Fotos becomes /home/ana/Fotos. A form such as ~otro is not
        // expanded and fails the absolute path test below.
        text = home + text.mid(1);
    }
    // Anything else (another scheme, a relative name) names no folder here.
    if (!QDir::isAbsolutePath(text)) return std::nullopt;
    return text;
}

QString GnomeScreenshotLocation::quoted(const QString& folder) {
    QString uri = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    // Backslashes are doubled first; the other way round, those put before the quotes would be
    // doubled too.
    uri.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + uri + QLatin1Char('\'');
}

}  // namespace ordivo
