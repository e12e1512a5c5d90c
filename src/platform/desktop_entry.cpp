/*
 * Parses key-file text into a hash of groups, each a hash from key to decoded value, and answers
 * lookups from it. fromFile passes the raw bytes to fromData, which decodes them once and walks
 * the lines while remembering the current group. Localized keys are stored under their full
 * spelling, such as "Name[es]", so localizedValue only has to build candidate spellings and look
 * them up. An absent group or key gives a null string.
 */
#include "platform/desktop_entry.h"

#include <QFile>
#include <array>
#include <optional>

namespace ordivo {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A carriage return is dropped at the right end only, which clears what "\r\n" leaves behind after
// the cut at "\n".
QStringView trimmedBlanks(QStringView text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && (isBlank(text[end - 1]) || text[end - 1] == QLatin1Char('\r'))) --end;
    return text.sliced(start, end - start);
}

bool isKeyCharacter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

// "Key" or "Key[locale]", the locale without brackets or blanks.
bool isValidKey(QStringView key) {
    qsizetype i = 0;
    while (i < key.size() && isKeyCharacter(key[i])) ++i;
    if (i == 0) return false;
    if (i == key.size()) return true;
    if (key[i] != QLatin1Char('[') || !key.endsWith(QLatin1Char(']'))) return false;
    // The two checks above guarantee at least "[]" from i on, so the length is never negative. For
    // "Name[es_ES]", i is 4 and the size 11, which gives the 5 characters from index 5.
    const QStringView locale = key.sliced(i + 1, key.size() - i - 2);
    if (locale.isEmpty()) return false;
    for (const QChar c : locale) {
        if (isBlank(c) || c == QLatin1Char('[') || c == QLatin1Char(']')) return false;
    }
    return true;
}

QString unescaped(QStringView raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash that ends the value has no partner and stays as written.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        switch (raw[i + 1].unicode()) {
            case 's':
                out.append(QLatin1Char(' '));
                break;
            case 'n':
                out.append(QLatin1Char('\n'));
                break;
            case 't':
                out.append(QLatin1Char('\t'));
                break;
            case 'r':
                out.append(QLatin1Char('\r'));
                break;
            case '\\':
                out.append(QLatin1Char('\\'));
                break;
            default:
                out.append(raw.sliced(i, 2));
                break;
        }
        // Steps over the second character of the pair, so that an escaped backslash followed by
        // "n" reads as a backslash and an "n", not as a line feed.
        ++i;
    }
    return out;
}

}  // namespace

DesktopEntry DesktopEntry::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fromData(file.readAll());
}

DesktopEntry DesktopEntry::fromData(QByteArrayView data) {
    // Decoded whole, so that a character is never cut between two reads.
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    DesktopEntry entry;
    std::optional<QString> group;
    for (const QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = trimmedBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.sliced(1, line.size() - 2).toString();
            // The lookup creates the group when it is new and leaves its keys in place when the
            // header is repeated.
            entry.groups_[*group];
            continue;
        }
        // The first "=" divides the line, so values may hold more of them: "Exec=env A=1 app"
        // gives the value "env A=1 app".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!group || equals < 0) continue;
        const QStringView key = trimmedBlanks(line.first(equals));
        if (!isValidKey(key)) continue;
        // Blanks are trimmed before the escapes are decoded, so a space written as "\s" at either
        // end of a value survives.
        entry.groups_[*group].insert(key.toString(),
                                     unescaped(trimmedBlanks(line.sliced(equals + 1))));
    }
    return entry;
}

bool DesktopEntry::isEmpty() const {
    const auto it = groups_.constFind(mainGroup.toString());
    return it == groups_.cend() || it->isEmpty();
}

QString DesktopEntry::value(QStringView key, QStringView group) const {
    const auto it = groups_.constFind(group.toString());
    if (it == groups_.cend()) return QString();
    return it->value(key.toString());
}

QString DesktopEntry::localizedValue(QStringView key, QStringView locale, QStringView group) const {
    const auto it = groups_.constFind(group.toString());
    if (it == groups_.cend()) return QString();
    // lang_COUNTRY.ENCODING@MODIFIER, in pieces.
    const qsizetype at = locale.indexOf(QLatin1Char('@'));
    const QStringView modifier = at < 0 ? QStringView() : locale.sliced(at + 1);
    QStringView name = at < 0 ? locale : locale.first(at);
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0) name = name.first(dot);
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    const QStringView lang = underscore < 0 ? name : name.first(underscore);
    const QStringView country = underscore < 0 ? QStringView() : name.sliced(underscore + 1);
    // An empty part gives an empty candidate, which the loop skips; otherwise a locale without a
    // modifier would look for "es@".
    const auto with = [](QStringView a, QStringView b) {
        return a.isEmpty() || b.isEmpty() ? QString() : QStringLiteral("%1@%2").arg(a, b);
    };
    const QString langCountry =
        country.isEmpty() ? QString() : QStringLiteral("%1_%2").arg(lang, country);
    // "sr_RS.UTF-8@latin" gives "sr_RS@latin", "sr_RS", "sr@latin" and "sr", in that order. An
    // empty locale leaves every candidate empty, so the plain key answers.
    const std::array<QString, 4> candidates{with(langCountry, modifier), langCountry,
                                            with(lang, modifier), lang.toString()};
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty()) continue;
        const auto found = it->constFind(QStringLiteral("%1[%2]").arg(key, candidate));
        // Presence decides, not content: a localized key with an empty value still wins over the
        // plain key.
        if (found != it->cend()) return *found;
    }
    return it->value(key.toString());
}

QString DesktopEntry::localizedValue(QStringView key) const {
    return localizedValue(key, messagesLocale());
}

QString DesktopEntry::messagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // An empty variable counts as unset. The first one with content decides alone, so LC_ALL=C
        // gives no locale even when LANG names one.
        if (value.isEmpty()) continue;
        if (value == QLatin1String("C") || value.startsWith(QLatin1String("C.")) ||
            value == QLatin1String("POSIX")) {
            return QString();
        }
        return value;
    }
    return QString();
}

}  // namespace ordivo
