/*
 * Checks folder lookup, the tool table, the JSON helpers and the simulated platform through their
 * public calls, mostly against real files in temporary folders. The atomic-write tests share one
 * pattern: write a first version, write again under some condition, then read back the bytes and,
 * for failures, list the folder for leftovers. Failure is produced by a tiny mounted disk filled
 * to the end, which needs mount rights, and by an in-process switch, which does not. The last
 * tests cover how simulated platforms nest and how parsing treats marked keys.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include <sys/mount.h>

#include "platform/json.h"
#include "platform/paths.h"
#include "platform/sim/sim_platform.h"
#include "platform/tools.h"

using namespace ordivo;

TEST(Paths, XdgDefaultsAndOverrides) {
    const Paths plain = Paths::underHome(QStringLiteral("/h"));
    EXPECT_EQ(plain.appFolder(), QStringLiteral("/h/.local/share/Ordivo"));
    EXPECT_EQ(plain.logFolder(), QStringLiteral("/h/.local/state/Ordivo"));
    EXPECT_EQ(plain.configFolder(), QStringLiteral("/h/.config/Ordivo"));
    EXPECT_EQ(plain.pictures(), QStringLiteral("/h/Pictures"));

    // Four different roots show which one each folder hangs from: `/d` leads to the app folder and
    // `/s` to the log folder, with the home `/h` left out of both.
    const Paths custom(Paths::Roots{QStringLiteral("/h"), QStringLiteral("/d"),
                                    QStringLiteral("/s"), QStringLiteral("/c")});
    EXPECT_EQ(custom.appFolder(), QStringLiteral("/d/Ordivo"));
    EXPECT_EQ(custom.logFolder(), QStringLiteral("/s/Ordivo"));
}

TEST(Paths, UserDirectoriesFromUserDirsFile) {
    QTemporaryDir home;
    // Opening a QFile for writing does not create parent folders, so `.config` has to exist first.
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QFile f(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# comment\nXDG_PICTURES_DIR=\"$HOME/Imágenes\"\nXDG_DOWNLOAD_DIR=\"$HOME/\"\n");
    f.close();
    const Paths paths = Paths::underHome(home.path());
    EXPECT_EQ(paths.pictures(), home.path() + QStringLiteral("/Imágenes"));
    // A directory set to the home itself means "disabled": use the usual name.
    EXPECT_EQ(paths.downloads(), home.path() + QStringLiteral("/Downloads"));
}

TEST(Tools, KnownUnknownSetAndUnset) {
    Tools tools;
    // A path that is not in the table resolves to nothing; it is not handed back unchanged.
    EXPECT_FALSE(tools.resolve(QStringLiteral("/usr/bin/defaults")).has_value());
    EXPECT_EQ(tools.resolve(QStringLiteral("/usr/bin/env")), QStringLiteral("/usr/bin/env"));
    tools.set(QStringLiteral("/bin/ps"), QStringLiteral("/tmp/fake-ps"));
    EXPECT_EQ(tools.resolve(QStringLiteral("/bin/ps")), QStringLiteral("/tmp/fake-ps"));
    // Removing the entry makes the tool unavailable; the lookup does not fall back to the path
    // that was asked for.
    tools.unset(QStringLiteral("/bin/ps"));
    EXPECT_FALSE(tools.available(QStringLiteral("/bin/ps")));

    const Tools here = Tools::forThisSystem();
    EXPECT_TRUE(here.available(QStringLiteral("/bin/zsh"))) << "some shell runs commands";
    EXPECT_FALSE(here.available(QStringLiteral("/usr/bin/shortcuts")));
}

TEST(Json, ReferenceDatesAndUuids) {
    // Reference seconds count from Unix second 978307200, the start of 2001 in UTC, so 90 seconds
    // later reads as 90. The way back keeps fractions: 90.5 becomes (978307200 + 90.5) * 1000 =
    // 978307290500 milliseconds.
    const QDateTime unixEpochPlus = QDateTime::fromSecsSinceEpoch(978307200 + 90, QTimeZone::utc());
    EXPECT_DOUBLE_EQ(Json::referenceSeconds(unixEpochPlus), 90.0);
    EXPECT_EQ(Json::dateFromReferenceSeconds(90.5).toMSecsSinceEpoch(), 978307290500LL);

    // The text form is upper case without braces. Parsing takes lower case too but refuses braces,
    // although QUuid::fromString accepts them, so a braced id is not a valid input here.
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(Json::uuidString(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(Json::parseUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")), id);
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")));
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("not-a-uuid")));
}

TEST(Json, PrettySortedRefusesNonFiniteNumbers) {
    QJsonObject o{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QJsonArray{0.5, 0}}};
    const auto bytes = Json::prettySorted(o);
    ASSERT_TRUE(bytes);
    EXPECT_LT(bytes->indexOf("\"a\""), bytes->indexOf("\"b\""));
    EXPECT_TRUE(bytes->contains("0.5"));

    // JSON has no way to write infinity, and Qt would put null in its place. The value sits inside
    // an array, so the refusal has to look into nested values and not just the top level.
    o.insert(QStringLiteral("c"), QJsonArray{std::numeric_limits<double>::infinity()});
    EXPECT_FALSE(Json::prettySorted(o).has_value());
}

TEST(Json, AtomicWriteCreatesFolderAndReplacesWhole) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a/b/file.json");
    ASSERT_TRUE(Json::writeFileAtomically(path, "first content"));
    // The second text is shorter on purpose: overwriting in place without truncating would leave
    // "2irst content".
    ASSERT_TRUE(Json::writeFileAtomically(path, "2"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("2"));
    // No folder can be created under /proc, even by root, so the failure does not depend on who
    // runs the test.
    EXPECT_FALSE(Json::writeFileAtomically(QStringLiteral("/proc/nope/x"), "x"));
}

namespace {

// Returns a marker for a file that cannot be opened, so that a lost file and an emptied one give
// different failures.
QByteArray jsonTestRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A small disk of its own: a tmpfs mounted on a temporary folder for the
// test's lifetime, where the machine allows it.
class JsonTestTmpfs {
  public:
    // Mounting usually needs privileges, so the result is stored instead of asserted, and the
    // caller must ask `mounted()` before relying on the size limit.
    explicit JsonTestTmpfs(const char* size) {
        const QByteArray options = QByteArray("size=") + size;
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~JsonTestTmpfs() {
        // The destructor body runs before `dir_` is destroyed, so the mount is gone by the time
        // the temporary folder is removed. MNT_DETACH lets the unmount go ahead even if a file on
        // it is still open.
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace

// A write that cannot finish leaves the old file as it was and nothing else
// behind; before, a full disk replaced the file with an empty one.
TEST(Json, AtomicWriteThatRunsOutOfSpaceKeepsTheOldFile) {
    JsonTestTmpfs disk("64k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = disk.path() + QStringLiteral("/tareas.json");
    ASSERT_TRUE(Json::writeFileAtomically(path, QByteArray(1000, 'a')));
    {
        // Fill the disk to its last byte.
        QFile filler(disk.path() + QStringLiteral("/filler"));
        // Unbuffered, so the result of write tells what the disk accepted; a buffered file would
        // take the bytes into memory and report the shortage later.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Whole blocks go in until one is cut short, then single bytes use up what is left of the
        // last page.
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
    }
    EXPECT_FALSE(Json::writeFileAtomically(path, QByteArray(3000, 'b')));
    EXPECT_EQ(jsonTestRead(path), QByteArray(1000, 'a'));
    EXPECT_FALSE(Json::writeFileAtomically(disk.path() + QStringLiteral("/new.json"), "{}"));
    // Hidden files are counted too, so a temporary file with a leading dot would be noticed. The
    // two expected are `tareas.json` and `filler`.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(Json, AtomicWriteFailsWholeUnderTheDiskFullSwitch) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/nota.md");
    ASSERT_TRUE(Json::writeFileAtomically(path, "antes"));
    {
        Json::ScopedDiskFull full;
        EXPECT_FALSE(Json::writeFileAtomically(path, "despu\xc3\xa9s, m\xc3\xa1s largo"));
        // Empty content needs no space for data, yet it must fail as well, or a full disk could
        // still replace the note with an empty file.
        EXPECT_FALSE(Json::writeFileAtomically(path, QByteArray()));
        EXPECT_FALSE(Json::writeFileAtomically(dir.path() + QStringLiteral("/otra.md"), "x"));
    }
    EXPECT_EQ(jsonTestRead(path), QByteArray("antes"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("nota.md")});
    // The switch ends with its scope, so the same path can be written again.
    EXPECT_TRUE(Json::writeFileAtomically(path, "luego"));
    EXPECT_EQ(jsonTestRead(path), QByteArray("luego"));
}

// What a replaced file keeps: the link that named it and its permissions.
TEST(Json, AtomicWriteKeepsLinksAndPermissions) {
    QTemporaryDir dir;
    const QString real = dir.path() + QStringLiteral("/real.json");
    const QString link = dir.path() + QStringLiteral("/link.json");
    ASSERT_TRUE(Json::writeFileAtomically(real, "1"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(real, link));
    // Writing through the link must reach its target. Renaming a new file onto the link's own path
    // would turn the link into a plain file and leave `real` holding "1".
    ASSERT_TRUE(Json::writeFileAtomically(link, "2"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(jsonTestRead(real), QByteArray("2"));
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Group and other bits must still be clear, as set above; a replacement created with default
    // permissions would commonly be readable by others.
    EXPECT_EQ(QFile::permissions(real) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(real) & QFile::WriteOwner);
}

TEST(SimPlatform, InstallsAFreshContextAndRestoresThePrevious) {
    EXPECT_FALSE(Platform::installed());
    {
        sim::SimPlatform outer;
        EXPECT_EQ(&Platform::current(), &outer);
        {
            // Platforms nest like a stack: the newest is current, and destroying it brings back
            // the one before, so they must go in reverse order of creation.
            sim::SimPlatform inner;
            EXPECT_EQ(&Platform::current(), &inner);
            EXPECT_NE(inner.home(), outer.home());
            EXPECT_TRUE(inner.paths().appFolder().startsWith(inner.home()));
        }
        EXPECT_EQ(&Platform::current(), &outer);
    }
    EXPECT_FALSE(Platform::installed());
}

// Qt's reader drops a byte-order mark at the start of a string: a key with one
// is read without it, and one that then repeats another key is refused.
TEST(Json, ParseNormalisesMarkedKeysAndRefusesTheOnesThatCollide) {
    // In these literals a hex escape runs on for as long as hex digits follow. `\xBFgap` ends at
    // `g`, but a key starting with a digit or with a to f would be swallowed by the escape and
    // needs a split literal.
    const struct {
        QByteArray bytes;
        bool readable;
        const char* reason;
    } cases[] = {
        {"{\"gap\": 8}", true, ""},
        {"{\"\xEF\xBB\xBFgap\": 20}", true, ""},
        {"[{\"a\": {\"\xEF\xBB\xBFgap\": 1}}]", true, ""},
        {"{\"gap\": 8, \"\xEF\xBB\xBFgap\": 20}", false, "la clave «gap» está repetida"},
        {"[{\"id\": 1}, {\"id\": 2, \"\xEF\xBB\xBFid\": 3}]", false, "la clave «id» está repetida"},
        {"{\"gap\": 8,}", false, "JSON no válido en la posición"},
    };
    for (const auto& c : cases) {
        QString reason;
        const std::optional<QJsonValue> value = Json::parse(c.bytes, &reason);
        EXPECT_EQ(value.has_value(), c.readable) << c.bytes.toStdString();
        // Success must leave the reason empty. A failure is compared by its beginning, which
        // leaves room for the position that follows in the syntax error.
        EXPECT_TRUE(c.readable ? reason.isEmpty() : reason.startsWith(QString::fromUtf8(c.reason)))
            << reason.toStdString();
    }
    const QJsonObject marked = Json::parse("{\"\xEF\xBB\xBFgap\": 20}", nullptr)->toObject();
    EXPECT_EQ(marked.value(QStringLiteral("gap")), QJsonValue(20)) << "found under the plain key";
}
