/*
 * Exercises a settings store kept in one JSON file: tests write through one Defaults, then read
 * back through the same object, through a second one on the same path, or from the raw bytes on
 * disk. The fixture gives each test a fresh folder and a virtual main loop, so change
 * notifications arrive only when a test runs the loop. Later tests plant files the reader refuses
 * or simulate a full disk, then check what is kept, what is reported and how often.
 */
#include "platform/defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include "platform/json.h"
#include "platform/sim/virtual_main_loop.h"

using namespace ordivo;

namespace {
struct DefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    sim::VirtualMainLoop loop;
    // The cfg folder does not exist at first, so the store's first write has to create it; a test
    // that plants the file beforehand uses writeAll, which creates the folder itself.
    QString file() const { return dir.path() + QStringLiteral("/cfg/defaults.json"); }
};
}  // namespace

TEST_F(DefaultsTest, ReadsTellMissingWrongTypeAndValueApart) {
    Defaults d(file(), loop);
    d.set(QStringLiteral("flag"), QStringLiteral("yes"));
    d.set(QStringLiteral("gap"), 12.0);
    d.set(QStringLiteral("apps"), QJsonArray{QStringLiteral("a"), 3});

    EXPECT_EQ(d.readBool(QStringLiteral("absent")).state, ReadState::Missing);
    EXPECT_EQ(d.readBool(QStringLiteral("flag")).state, ReadState::WrongType);
    EXPECT_EQ(d.readDouble(QStringLiteral("gap")).state, ReadState::Value);
    EXPECT_EQ(d.readDouble(QStringLiteral("gap")).value, 12.0);
    EXPECT_EQ(d.readStringList(QStringLiteral("apps")).state, ReadState::WrongType)
        << "a list with a non-string item is the wrong type";

    // The defaults differ from what is stored, so each result shows its source: gap holds 12 and
    // ignores its default 8, while the key that was never set gives its 3.
    const DefaultsKey<bool> flag{"flag", true};
    const DefaultsKey<double> gap{"gap", 8.0};
    const DefaultsKey<double> missing{"nothing", 3.0};
    EXPECT_TRUE(d.get(flag)) << "wrong type falls back to the declared default";
    EXPECT_EQ(d.get(gap), 12.0);
    EXPECT_EQ(d.get(missing), 3.0);
}

TEST_F(DefaultsTest, PersistsAtomicallyAndReloads) {
    {
        // This store is gone before the next one opens the same path, so what that one reads must
        // have come from the file.
        Defaults d(file(), loop);
        d.set(DefaultsKey<QStringList>{"excluded", {}}, QStringList{QStringLiteral("x.y")});
        d.set(QStringLiteral("gone"), true);
        d.remove(QStringLiteral("gone"));
    }
    Defaults again(file(), loop);
    EXPECT_EQ(again.readStringList(QStringLiteral("excluded")).value,
              QStringList{QStringLiteral("x.y")});
    EXPECT_EQ(again.readBool(QStringLiteral("gone")).state, ReadState::Missing);

    // A corrupt file starts empty rather than failing.
    QFile f(file());
    // WriteOnly truncates, so the valid settings are replaced whole by the broken text.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    Defaults corrupt(file(), loop);
    EXPECT_FALSE(corrupt.value(QStringLiteral("excluded")).has_value());
}

TEST_F(DefaultsTest, OneCoalescedNotificationPerTurnAndNoneForSameValue) {
    Defaults d(file(), loop);
    int notified = 0;
    QObject::connect(&d, &Defaults::changed, [&] { ++notified; });
    // Three changes in one turn, two of them to the same key: counting per change would give 3 and
    // per key 2, but one signal is expected.
    d.set(QStringLiteral("a"), 1.0);
    d.set(QStringLiteral("b"), 2.0);
    d.set(QStringLiteral("a"), 3.0);
    EXPECT_EQ(notified, 0) << "delivered on the main loop, not inline";
    loop.runPending();
    EXPECT_EQ(notified, 1);

    // The key already holds 3.0 and the other was never stored, so neither call alters the
    // contents.
    d.set(QStringLiteral("a"), 3.0);
    d.remove(QStringLiteral("never-set"));
    loop.runPending();
    EXPECT_EQ(notified, 1) << "rewriting the same value announces nothing";
}

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing copy shows up as a mismatch with
    // the expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Returns void because a fatal assertion leaves the function with a plain return; a failure ends
// this helper but not the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

// A file the reader refuses is never replaced unseen: the first write keeps
// it aside under a free name, and says so once, even before anyone listens.
TEST_F(DefaultsTest, UnreadableFileIsKeptAsideBeforeTheFirstWriteAndReported) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"trailing comma", "{\"gap\": 8, \"theme\": \"dark\",}", "JSON no válido"},
        {"key hidden by a byte-order mark", "{\"gap\": 8, \"\xEF\xBB\xBFgap\": 20}",
         "la clave «gap» está repetida"},
        {"not an object", "[1, 2]", "no es un objeto JSON"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/defaults.json");
        // The first free name is taken on purpose, so the store has to move on to number 2.
        const QString earlier = folder.path() + QStringLiteral("/defaults-ilegible-1.json");
        const QString aside = folder.path() + QStringLiteral("/defaults-ilegible-2.json");
        writeAll(path, c.bytes);
        writeAll(earlier, "an earlier copy");

        Defaults d(path, loop);
        EXPECT_FALSE(d.value(QStringLiteral("gap"))) << c.name;
        // The first write sets the refused file aside; the second replaces the store's own file
        // and must not produce a number 3.
        d.set(QStringLiteral("dock"), true);
        d.set(QStringLiteral("dock"), false);
        EXPECT_EQ(readAll(aside), c.bytes) << c.name;
        EXPECT_EQ(readAll(earlier), "an earlier copy") << c.name << ": never overwritten";
        EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/defaults-ilegible-3.json")))
            << c.name << ": kept aside once";
        Defaults again(path, loop);
        EXPECT_EQ(again.readBool(QStringLiteral("dock")).value, false) << c.name;

        QStringList lines;
        // The reporter arrives after the writes, so the line must have been held back and is
        // handed over during this call.
        d.setReporter([&lines](const QString& line) { lines.append(line); });
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ajustes: defaults.json no se pudo leer (") +
                                        QString::fromUtf8(c.reason)))
            << lines[0].toStdString();
        EXPECT_TRUE(
            lines[0].endsWith(QStringLiteral("; guardado aparte como defaults-ilegible-2.json")))
            << lines[0].toStdString();
    }
}

TEST_F(DefaultsTest, ByteOrderMarkInFrontOfAKeyIsDropped) {
    // The three bytes of the mark sit inside the quotes, so they would be part of the key if the
    // reader did not strip them.
    writeAll(file(), "{\"\xEF\xBB\xBFgap\": 20}");
    Defaults d(file(), loop);
    EXPECT_EQ(d.readDouble(QStringLiteral("gap")).value, 20.0);
    QStringList lines;
    d.setReporter([&lines](const QString& line) { lines.append(line); });
    // A change rewrites the whole file, which is how the mark disappears from disk.
    d.set(QStringLiteral("dock"), true);
    EXPECT_TRUE(lines.isEmpty()) << "a readable file is simply rewritten";
    EXPECT_FALSE(readAll(file()).contains("\xEF\xBB\xBF"));
}

TEST_F(DefaultsTest, AFailedWriteIsReportedOnceAndTheNextChangeWritesEverything) {
    Defaults d(file(), loop);
    QStringList lines;
    d.setReporter([&lines](const QString& line) { lines.append(line); });
    {
        // Writes fail until this guard goes out of scope; two changes are made under it, yet a
        // single line is expected.
        Json::ScopedDiskFull full;
        d.set(QStringLiteral("gap"), 8);
        d.set(QStringLiteral("dock"), true);
    }
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ajustes: no se pudo escribir defaults.json")))
        << lines[0].toStdString();
    EXPECT_FALSE(QFile::exists(file()));
    // The store kept gap and dock in memory, so this change carries them to disk too; gap went in
    // as the integer 8 and reads back as the double 8.0.
    d.set(QStringLiteral("theme"), QStringLiteral("dark"));
    Defaults again(file(), loop);
    EXPECT_EQ(again.readDouble(QStringLiteral("gap")).value, 8.0);
    EXPECT_EQ(again.readBool(QStringLiteral("dock")).value, true);
    EXPECT_EQ(lines.size(), 1);
}
