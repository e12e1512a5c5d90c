#pragma once

// The reader of desktop entries (".desktop" files, autostart entries): the
// XDG key-file format of groups ("[Desktop Entry]"), keys with values,
// localized keys ("Name[es_ES]") and comments. Every place that looks into
// such a file reads it through here, so that they all agree on what it says.
//
// The rules, where the format leaves room:
// - The file is UTF-8; each invalid byte sequence reads as U+FFFD, wherever
//   it stands (a multi-byte character cut by the end of a line or the file).
//   A byte-order mark at the start is skipped.
// - Lines are cut at "\n" ("\r\n" too). Blank lines and lines whose first
//   non-blank character is "#" are comments. Lines that are neither a group
//   header nor "key=value" with a valid key (A-Za-z0-9- and an optional
//   "[locale]") are skipped, and so are keys before the first group.
// - Blanks around "=" and at both ends of a value are dropped; "\s", "\n",
//   "\t", "\r" and "\\" in a value stand for a space, line feed, tab,
//   carriage return and backslash. Other backslashes stay as written (list
//   separators "\;" among them).
// - The format forbids a key twice in one group and a group twice in one
//   file; when a file does it anyway, the last value of a key wins and
//   groups of one name are merged, as the format's reference reader does.

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

namespace ordivo {

class DesktopEntry {
  public:
    // The group that holds what a desktop entry says about its application.
    static constexpr QStringView mainGroup = u"Desktop Entry";

    // A file that cannot be read reads as an entry without groups.
    static DesktopEntry fromFile(const QString& path);
    static DesktopEntry fromData(QByteArrayView data);

    // Whether the main group holds no key (absent, empty or not a desktop
    // entry at all).
    bool isEmpty() const;
    // The value of a key of a group, escapes decoded; null when absent.
    QString value(QStringView key, QStringView group = mainGroup) const;
    // The value of a localized key for a POSIX locale name
    // ("lang_COUNTRY.ENCODING@MODIFIER", each part but lang optional): the
    // first present of key[lang_COUNTRY@MODIFIER], key[lang_COUNTRY],
    // key[lang@MODIFIER], key[lang] and key. The encoding plays no part.
    QString localizedValue(QStringView key, QStringView locale,
                           QStringView group = mainGroup) const;
    // The same in the locale of the environment's messages.
    QString localizedValue(QStringView key) const;

    // The locale the environment asks messages in: LC_ALL, else
    // LC_MESSAGES, else LANG; empty for none and for "C" ("C.UTF-8") and
    // "POSIX".
    static QString messagesLocale();

  private:
    QHash<QString, QHash<QString, QString>> groups_;
};

}  // namespace ordivo
