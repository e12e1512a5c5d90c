/*
 * Pins down how desktop entry text is split into groups and keys, and which localized key is
 * picked for a locale. Table cases parse a short text and compare one looked-up value, where a
 * null string means an absent key and an empty one a key without text. Other tests cover when an
 * entry counts as empty, how the locale is taken from the environment, and that a file reads the
 * same as its bytes in memory.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace ordivo {
namespace {

// Parses the text afresh on each call, so cases share no state, and passes a null result on
// unchanged for the caller to tell absent from empty.
QString read(const char* text, const char* key, const char* group = "Desktop Entry") {
    return DesktopEntry::fromData(QByteArrayView(text))
        .value(QString::fromUtf8(key), QString::fromUtf8(group));
}

TEST(DesktopEntryTest, ReadsKeysOfGroups) {
    // Stands in for bytes that are not valid UTF-8: a name that breaks off after C3 reads as its
    // good letters plus one of these, and the lines after it are still read.
    const QString replacement(QChar(0xFFFD));
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        QString value;  // null: absent
    };
    // A doubled backslash in these literals is a single one in the file. Escapes are taken from
    // left to right, so two backslashes before an s give a backslash and an s, not a blank. Plain
    // blanks around the value are trimmed, but one written as an escape at the end survives. An
    // unknown escape stays as it is written.
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nName=Editor\n", "Name", QStringLiteral("Editor")},
        {"blanks around =", "[Desktop Entry]\n  Name \t= \tEditor de texto \t\n", "Name",
         QStringLiteral("Editor de texto")},
        {"escapes", "[Desktop Entry]\nName=a\\sb\\nc\\td\\re\\\\f\n", "Name",
         QStringLiteral("a b\nc\td\re\\f")},
        {"escaped blank kept at the end", "[Desktop Entry]\nName=a\\s\n", "Name",
         QStringLiteral("a ")},
        {"escaped backslash before s", "[Desktop Entry]\nName=a\\\\sb\n", "Name",
         QStringLiteral("a\\sb")},
        {"other backslashes as written", "[Desktop Entry]\nKeywords=a\\;b\\q\\\n", "Keywords",
         QStringLiteral("a\\;b\\q\\")},
        {"= inside the value", "[Desktop Entry]\nExec=env A=B prog\n", "Exec",
         QStringLiteral("env A=B prog")},
        {"# inside the value", "[Desktop Entry]\nName=C# Editor\n", "Name",
         QStringLiteral("C# Editor")},
        {"empty value", "[Desktop Entry]\nName=\n", "Name", QStringLiteral("")},
        {"comment", "[Desktop Entry]\n  # Name=x\nName=y\n", "Name", QStringLiteral("y")},
        {"repeated key: last wins", "[Desktop Entry]\nName=first\nName = second\n", "Name",
         QStringLiteral("second")},
        {"repeated group: merged",
         "[Desktop Entry]\nName=a\n[X]\nIcon=o\n[Desktop Entry]\nIcon=i\n", "Name",
         QStringLiteral("a")},
        {"repeated group: its later keys",
         "[Desktop Entry]\nName=a\n[X]\nIcon=o\n[Desktop Entry]\nIcon=i\n", "Icon",
         QStringLiteral("i")},
        {"key of another group",
         "[Desktop Entry]\nType=Application\n[Desktop Action New]\nName=Otra\n", "Name", QString()},
        {"key before any group", "Name=x\n[Desktop Entry]\nType=Application\n", "Name", QString()},
        {"invalid key", "[Desktop Entry]\nNa me=x\nName[]=y\nN@me=z\n", "Na me", QString()},
        {"line without =", "[Desktop Entry]\nName\nIcon=i\n", "Name", QString()},
        {"CRLF lines", "[Desktop Entry]\r\nName=x\r\n", "Name", QStringLiteral("x")},
        {"byte-order mark", "\xEF\xBB\xBF[Desktop Entry]\nName=x\n", "Name", QStringLiteral("x")},
        {"cut UTF-8 at the end of the file", "[Desktop Entry]\nName=Caf\xC3", "Name",
         QStringLiteral("Caf") + replacement},
        {"cut UTF-8 at the end of a line", "[Desktop Entry]\nName=Caf\xC3\nIcon=i\n", "Name",
         QStringLiteral("Caf") + replacement},
        {"the line after cut UTF-8", "[Desktop Entry]\nName=Caf\xE2\x82\nIcon=i\n", "Icon",
         QStringLiteral("i")},
        {"stray continuation byte", "[Desktop Entry]\nName=a\x80z\n", "Name",
         QStringLiteral("a") + replacement + QStringLiteral("z")},
    };
    for (const Case& c : cases) {
        const QString value = read(c.text, c.key);
        EXPECT_EQ(value, c.value) << c.name;
        // QString compares null and empty as equal, so without this check the row with an empty
        // value could not be told from those with an absent key.
        EXPECT_EQ(value.isNull(), c.value.isNull()) << c.name;
    }
    EXPECT_EQ(read("[Desktop Action New]\nName = Otra\n", "Name", "Desktop Action New"),
              QStringLiteral("Otra"));
}

TEST(DesktopEntryTest, EmptyWithoutKeysInTheMainGroup) {
    EXPECT_TRUE(DesktopEntry::fromData("").isEmpty());
    // The group header alone does not count; it takes at least one key in the main group, and keys
    // in other groups make no difference.
    EXPECT_TRUE(DesktopEntry::fromData("[Desktop Entry]\n# nothing\n").isEmpty());
    EXPECT_TRUE(DesktopEntry::fromData("[Other]\nName=x\n").isEmpty());
    // A file that cannot be read gives an empty entry, the same as empty text.
    EXPECT_TRUE(DesktopEntry::fromFile(QStringLiteral("/nonexistent/x.desktop")).isEmpty());
    EXPECT_FALSE(DesktopEntry::fromData("[Desktop Entry]\nHidden=true\n").isEmpty());
}

TEST(DesktopEntryTest, LocalizedKeysInTheFormatsOrder) {
    // Ordered from the most specific key to the plain one, with the rank as value, so the result
    // names the key that won. For sr_YU@Latn from key 2, the first two are left out of the file
    // and Name[sr@Latn] wins with 3.
    const char* const keys[] = {"Name[sr_YU@Latn]=1", "Name[sr_YU]=2", "Name[sr@Latn]=3",
                                "Name[sr]=4", "Name=5"};
    struct Case {
        const char* locale;
        int firstKey;  // keys from this one on are in the file
        const char* value;
    };
    // The encoding after the dot plays no part in the match. A locale without a country skips the
    // keys that have one even when they are in the file, so sr@Latn gives 3, not 1 or 2.
    const Case cases[] = {
        {"sr_YU.UTF-8@Latn", 0, "1"},
        {"sr_YU@Latn", 1, "2"},
        {"sr_YU@Latn", 2, "3"},
        {"sr_YU@Latn", 3, "4"},
        {"sr_YU@Latn", 4, "5"},
        {"sr_YU.UTF-8", 0, "2"},
        {"sr@Latn", 0, "3"},
        {"sr", 0, "4"},
        {"sr.UTF-8", 0, "4"},
        {"", 0, "5"},
        {"de_DE", 0, "5"},
        // Only those with the locale's own parts: no country, no "sr_YU".
        {"sr@Cyrl", 1, "4"},
    };
    for (const Case& c : cases) {
        QByteArray text = "[Desktop Entry]\n";
        for (int i = c.firstKey; i < int(std::size(keys)); ++i) text += QByteArray(keys[i]) + '\n';
        EXPECT_EQ(DesktopEntry::fromData(text).localizedValue(u"Name", QString::fromUtf8(c.locale)),
                  QString::fromUtf8(c.value))
            << c.locale << " from key " << c.firstKey;
    }
    // Escapes count in localized values too; a group without the key has none.
    const DesktopEntry entry =
        DesktopEntry::fromData("[Desktop Entry]\nName[es] = Visor\\sde\\sfotos\n");
    // There is neither a Name[es_ES] nor a plain Name here, so the language alone has to supply
    // the match.
    EXPECT_EQ(entry.localizedValue(u"Name", u"es_ES"), QStringLiteral("Visor de fotos"));
    EXPECT_TRUE(entry.localizedValue(u"Name", u"es_ES", u"Other").isNull());
}

TEST(DesktopEntryTest, MessagesLocaleFollowsThePosixPrecedence) {
    const char* const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArray saved[3];
    // The environment belongs to the whole process, so the old values are saved here and put back
    // at the end for the tests that follow.
    for (int i = 0; i < 3; ++i) saved[i] = qgetenv(variables[i]);
    struct Case {
        const char *all, *messages, *lang, *locale;
    };
    // The first variable that is not empty decides, in the order of the columns. C and POSIX ask
    // for no translation and give an empty locale, and the search stops there: with LC_ALL set to
    // C, the fr_FR after it is not used.
    const Case cases[] = {
        {"", "", "es_ES.UTF-8", "es_ES.UTF-8"},
        {"", "fr_FR", "es_ES.UTF-8", "fr_FR"},
        {"de_DE@euro", "fr_FR", "es_ES", "de_DE@euro"},
        {"C", "fr_FR", "es_ES", ""},
        {"", "POSIX", "es_ES", ""},
        {"", "", "C.UTF-8", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i) qputenv(variables[i], values[i]);
        EXPECT_EQ(DesktopEntry::messagesLocale(), QString::fromUtf8(c.locale)) << c.locale;
    }
    for (int i = 0; i < 3; ++i) {
        // A null value means the variable was not set, so it is removed again instead of being
        // left behind as an empty one.
        if (saved[i].isNull()) {
            qunsetenv(variables[i]);
        } else {
            qputenv(variables[i], saved[i]);
        }
    }
}

// The file and the same bytes in memory read alike, whatever they hold.
TEST(DesktopEntryTest, FileReadsAsItsBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.desktop"));
    // The plain name breaks off inside a two-byte character and the Spanish one ends in an escaped
    // blank, so decoding and escapes are both compared.
    const QByteArray text = "[Desktop Entry]\nName = Caf\xC3\nName[es]=Caf\xC3\xA9\\s\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the bytes; without it the reader could find the file still empty.
    file.close();
    const DesktopEntry fromFile = DesktopEntry::fromFile(path);
    const DesktopEntry fromData = DesktopEntry::fromData(text);
    for (const char* locale : {"", "es"}) {
        const QString l = QString::fromUtf8(locale);
        EXPECT_EQ(fromFile.localizedValue(u"Name", l), fromData.localizedValue(u"Name", l));
    }
    // Compared with a fixed value as well, since two readers that went wrong in the same way would
    // still agree.
    EXPECT_EQ(fromFile.localizedValue(u"Name", u"es"), QStringLiteral("Café "));
}

}  // namespace
}  // namespace ordivo
