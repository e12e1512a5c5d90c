// The captures folder on a temporary home: the screenshot location through a
// fake gsettings, the listing, the sweeps and imports, renames and the
// Pendalmar application on the simulated desktop. The folder watches are
// driven by calling their handlers.
#include "captures/captures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/defaults_keys.h"
#include "captures/capture_files.h"
#include "captures/capture_index.h"
#include "captures/screenshot_location.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

using namespace ordivo;
using test::logCount;
using test::writeFile;

namespace {

// Runs Captures against a temporary home and checks what it does to the screenshot setting, the
// files and the index. Launching already acts: it may take over the setting, moves an old folder
// in and hands the listing to the index, so whatever it should find is prepared before launch is
// called. Sweeps and the index's reading then wait for the virtual clock, and most file dates are
// set relative to that clock. The captures member is declared last, so it is destroyed before the
// index and the platform it works with.
struct CapturesTest : ::testing::Test {
    sim::SimPlatform platform;
    sim::VirtualMainLoop& clock = platform.clock();
    Defaults& defaults = platform.defaults();
    QString home = platform.home();
    QString folder = home + QStringLiteral("/Pictures/Ordivo Capturas");
    QString desktop = home + QStringLiteral("/Desktop");
    QString record = home + QStringLiteral("/gsettings");
    CaptureIndex index{platform, home + QStringLiteral("/index.json")};
    std::unique_ptr<Captures> captures;

    // A gsettings with the screenshot tool's schema that keeps the key's
    // printed value in a file (absent: unset) and records every call.
    void fakeGsettings(const std::optional<QString>& printed) {
        const QByteArray r = record.toUtf8();
        // The call is logged before the case is chosen, so reads are recorded too and writes() has
        // to filter them out. A set names the schema and the key before the value, which makes the
        // value the fourth argument.
        test::writeScript(record + QStringLiteral(".sh"),
                          "echo \"$*\" >> '" + r +
                              ".calls'\ncase \"$1\" in\n"
                              "list-keys) echo auto-save-directory ;;\n"
                              "get) if [ -f '" +
                              r + ".value' ]; then cat '" + r +
                              ".value'; else echo \"''\"; fi ;;\n"
                              "set) printf '%s\\n' \"$4\" > '" +
                              r +
                              ".value' ;;\n"
                              "reset) rm -f '" +
                              r + ".value' ;;\nesac");
        // With nullopt a value file left by an earlier call stays, so a test that calls this twice
        // has to delete it in between.
        if (printed) writeFile(record + QStringLiteral(".value"), 0, printed->toUtf8());
        platform.tools().set(QStringLiteral("gsettings-write"), record + QStringLiteral(".sh"));
    }
    QStringList calls() const {
        QFile f(record + QStringLiteral(".calls"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The value still in its printed quotes, without the line break the script adds; nullopt means
    // the key is unset.
    std::optional<QString> stored() const {
        QFile f(record + QStringLiteral(".value"));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return QString::fromUtf8(f.readAll()).trimmed();
    }
    // Only the calls that change the setting, in order. An empty list shows that the setting was
    // at most read.
    QStringList writes() const {
        QStringList out;
        for (const QString& c : calls())
            if (c.startsWith(QStringLiteral("set")) || c.startsWith(QStringLiteral("reset")))
                out.append(c);
        return out;
    }

    // The location is looked up here, so a fake gsettings has to be in place by now. On a second
    // launch the new object is built before the old one is destroyed, and references to the old
    // one become invalid.
    Captures& launch() {
        captures = std::make_unique<Captures>(platform, ScreenshotLocation::forThisSystem(), index,
                                              FileDates::modified);
        return *captures;
    }
    // Keeps the order of the paths, so comparing the result checks the sorting as well.
    QStringList names(const QStringList& paths) const {
        QStringList out;
        for (const QString& p : paths) out.append(QFileInfo(p).fileName());
        return out;
    }
    double now() const { return clock.dateNow(); }
};

}  // namespace

TEST_F(CapturesTest, ALocationAlreadyOnTheFolderIsNeitherWrittenNorRestarted) {
    fakeGsettings(GnomeScreenshotLocation::quoted(folder));
    // Moves the time off its starting value, so enabledAt matches only if it was taken at launch.
    clock.advance(5);
    Captures& c = launch();
    EXPECT_TRUE(c.capturing());
    EXPECT_EQ(writes(), QStringList());
    EXPECT_EQ(c.enabledAt(), now());
}

TEST_F(CapturesTest, ATakeoverTheUserTurnedOffStaysOff) {
    fakeGsettings(QStringLiteral("'/elsewhere'"));
    // Stored before launch, since the constructor would otherwise replace '/elsewhere' with the
    // captures folder.
    defaults.set(Keys::capturesDisabledByUser, true);
    Captures& c = launch();
    EXPECT_FALSE(c.capturing());
    EXPECT_EQ(writes(), QStringList());
    EXPECT_EQ(stored(), QStringLiteral("'/elsewhere'"));
}

// A folder of its own from the environment leaves the desktop's screenshot
// setting alone: turning the takeover off or on again writes nothing there
// and records no choice of the user.
TEST_F(CapturesTest, AFolderFromTheEnvironmentNeverTouchesTheScreenshotSetting) {
    fakeGsettings(QStringLiteral("'/elsewhere'"));
    const QString own = home + QStringLiteral("/propias");
    QDir().mkpath(own);
    qputenv("ORDIVO_CAPTURES_DIR", own.toUtf8());
    Captures& c = launch();
    // The variable is needed only while Captures is built. Left set, it would redirect the
    // captures folder of later tests in this process.
    qunsetenv("ORDIVO_CAPTURES_DIR");
    ASSERT_TRUE(c.folderFromEnvironment());
    EXPECT_TRUE(c.capturing());
    c.disable();
    c.enable();
    EXPECT_TRUE(c.capturing());
    EXPECT_EQ(writes(), QStringList());
    EXPECT_EQ(stored(), QStringLiteral("'/elsewhere'"));
    // Looked up by key as an optional, because a stored false would also be a recorded choice, and
    // enable after disable might leave one.
    EXPECT_FALSE(defaults.value(Keys::capturesDisabledByUser.key()).has_value());
}

// Taking over keeps what the setting held; giving back puts exactly that
// back, or removes the key when it was unset.
TEST_F(CapturesTest, DisableRestoresTheEarlierFolderOrRemovesTheKey) {
    struct Case {
        // The setting as gsettings would print it, or nullopt for a key that was never set.
        std::optional<QString> before;
        // The plain path kept for giving back: the file URI is decoded, so %C3%A1 becomes á, and
        // an unset key is kept as an empty string.
        QString remembered;
        QString log;
    };
    const Case cases[] = {
        {QStringLiteral("'file:///home/ana/Im%C3%A1genes'"), QStringLiteral("/home/ana/Imágenes"),
         QStringLiteral("(antes: [\"auto-save-directory\": \"/home/ana/Imágenes\"])")},
        {std::nullopt, QString(), QStringLiteral("(antes: [\"auto-save-directory\": \"\"])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered.toStdString());
        QFile::remove(record + QStringLiteral(".value"));
        QFile::remove(record + QStringLiteral(".calls"));
        // Both rounds share one home. The first round's disable records the user's choice, which
        // would keep the second launch from taking over.
        defaults.remove(Keys::capturesDisabledByUser.key());
        fakeGsettings(c.before);
        Captures& captures = launch();
        ASSERT_TRUE(captures.capturing());
        EXPECT_EQ(GnomeScreenshotLocation::parse(*stored(), home), folder);
        EXPECT_EQ(defaults.readObject(Keys::capturesPreviousLocations).value,
                  QJsonObject({{QStringLiteral("auto-save-directory"), c.remembered}}));
        // The remembered value is part of the line, so each round finds its own message once and
        // not the other round's.
        EXPECT_EQ(logCount(QStringLiteral("capturas: el sistema ahora guarda en ") + folder +
                           QLatin1Char(' ') + c.log),
                  1);

        captures.disable();
        EXPECT_FALSE(captures.capturing());
        EXPECT_TRUE(defaults.get(Keys::capturesDisabledByUser));
        // Compares the folder and not the spelling, as a plain path may come back where a file URI
        // stood.
        if (c.before)
            EXPECT_EQ(GnomeScreenshotLocation::parse(*stored(), home), c.remembered);
        else
            EXPECT_EQ(stored(), std::nullopt);
        // Taking over was itself a set, so only the last write tells how the setting was given
        // back. In the unset case the writes are a set and then a reset.
        EXPECT_TRUE(writes().last().startsWith(QLatin1String(c.before ? "set" : "reset")));
    }
}

// Without a settable location the folder still counts as taken over: the
// desktop's own screenshot folder and the Desktop are swept into it.
TEST_F(CapturesTest, WhereTheLocationCannotBeSetTheScreenshotFolderIsSwept) {
    Captures& c = launch();
    EXPECT_TRUE(c.capturing());
    const QString shots = home + QStringLiteral("/Pictures/Screenshots");
    EXPECT_EQ(c.sweptFolders(), QStringList({desktop, shots}));
    EXPECT_EQ(logCount(QStringLiteral("capturas: aquí no se puede elegir dónde se guardan las "
                                      "capturas; las recojo de ") +
                       desktop + QStringLiteral(" y ") + shots),
              1);

    // Dated after launch, because the automatic sweep leaves older files where they are.
    writeFile(shots + QStringLiteral("/Screenshot From 2026-12-17 10-00-00.png"), now() + 1);
    c.sweepNewDesktopCaptures();
    clock.advance(1.0);
    EXPECT_EQ(names(c.files()), test::strings({"Screenshot From 2026-12-17 10-00-00.png"}));
}

// Two changes of the Desktop schedule two sweeps; the file moves once.
TEST_F(CapturesTest, ANewDesktopCaptureIsMovedOnceASecondLater) {
    Captures& c = launch();
    // Only the second of these three is swept: the first is dated ten seconds before launch, and
    // notes.png is recent but does not carry a screenshot's name.
    writeFile(desktop + QStringLiteral("/Screenshot old.png"), now() - 10);
    writeFile(desktop + QStringLiteral("/Screenshot new.png"), now());
    writeFile(desktop + QStringLiteral("/notes.png"), now());
    c.sweepNewDesktopCaptures();
    clock.advance(0.5);
    c.sweepNewDesktopCaptures();
    // The sweeps are due at 1.0 and 1.5 seconds and the clock now stands at 1.4, so only the first
    // has run.
    clock.advance(0.9);
    EXPECT_EQ(names(c.files()), test::strings({"Screenshot new.png"}));
    EXPECT_EQ(logCount(QStringLiteral("capturas: 1 del escritorio movidas solas")), 1);
    clock.advance(1);
    // The second sweep has run by now and found nothing. The pattern leaves the number out, so a
    // line reporting 0 files would be counted too.
    EXPECT_EQ(logCount(QStringLiteral("del escritorio movidas solas")), 1);
    EXPECT_TRUE(QFile::exists(desktop + QStringLiteral("/Screenshot old.png")));

    // The import takes the older one too, and logs even when it brings nothing.
    EXPECT_EQ(c.importFromDesktop(), 1);
    // The first import moved the old screenshot away, and notes.png, still on the Desktop, does
    // not count.
    EXPECT_EQ(c.importFromDesktop(), 0);
    EXPECT_EQ(logCount(QStringLiteral("capturas: 0 traídas del escritorio")), 1);
}

TEST_F(CapturesTest, ABroughtNameThatIsTakenGetsTheNextNumber) {
    Captures& c = launch();
    writeFile(folder + QStringLiteral("/Screenshot 1.png"), now() - 30);
    for (int i = 0; i < 2; ++i) {
        // The Desktop name is free again on the second round because the import moves the file.
        // The dates are 20 and 19 seconds ago and survive the move, so number 3 is listed before
        // number 2, and the original, 30 seconds old, comes last.
        writeFile(desktop + QStringLiteral("/Screenshot 1.png"), now() - 20 + i);
        EXPECT_EQ(c.importFromDesktop(), 1);
    }
    EXPECT_EQ(names(c.files()),
              test::strings({"Screenshot 1 3.png", "Screenshot 1 2.png", "Screenshot 1.png"}));
}

TEST_F(CapturesTest, TheListingIsNewestFirstWithUndatedFilesLast) {
    // The upper-case ending checks that extensions are matched without regard to case.
    writeFile(folder + QStringLiteral("/b.PNG"), 100);
    writeFile(folder + QStringLiteral("/a.mov"), 300);
    writeFile(folder + QStringLiteral("/c.jpeg"), 200);
    // This file and the next two carry the newest date, so one that slipped in would head the
    // list. They are left out for a wrong ending, a hidden name and a name that is no extension at
    // all.
    writeFile(folder + QStringLiteral("/notes.txt"), 400);
    writeFile(folder + QStringLiteral("/.hidden.png"), 400);
    writeFile(folder + QStringLiteral("/png"), 400);
    // A dangling link has no date to read.
    QFile::link(folder + QStringLiteral("/gone.png"), folder + QStringLiteral("/broken.png"));
    // The clock is not advanced in this test, so the index has queued the files but read none, and
    // its pending list can be compared whole.
    Captures& c = launch();
    EXPECT_EQ(names(c.files()), test::strings({"a.mov", "c.jpeg", "b.PNG", "broken.png"}));
    // The index was handed the same list.
    EXPECT_EQ(names(index.pending()), names(c.files()));
}

TEST_F(CapturesTest, RenamingKeepsTheFolderAndCarriesTheTextOver) {
    const QString factura = writeFile(folder + QStringLiteral("/Factura.png"), 100);
    Captures& c = launch();
    // Lets the index read the file, so that there is an entry to carry over.
    clock.advance(0);
    ASSERT_TRUE(index.text(factura).has_value());
    index.setName(QStringLiteral("Factura.png"), QStringLiteral("Factura de luz"));

    // The file's own present name counts as taken, so asking for Factura gives Factura 2. The
    // extension comes from the old file and is not part of the request.
    const std::optional<QString> renamed = c.rename(factura, QStringLiteral("Factura"));
    EXPECT_EQ(renamed, folder + QStringLiteral("/Factura 2.png"));
    EXPECT_EQ(names(c.files()), test::strings({"Factura 2.png"}));
    // The suggestion does not follow the file to its new name.
    EXPECT_EQ(index.suggestion(*renamed), std::nullopt);
    // An entry with empty text, not a missing one: an empty optional would differ from QString().
    // The clock has not moved since the rename, so the entry was carried over and not read again.
    EXPECT_EQ(index.text(*renamed), QString());
    EXPECT_EQ(logCount(QStringLiteral("capturas: Factura.png ahora se llama Factura 2.png")), 1);

    // Names from outside never leave the folder nor hide the file.
    for (const QString& bad :
         {QStringLiteral("../../x"), QStringLiteral(".hidden"), QStringLiteral("a/b"), QString()}) {
        EXPECT_EQ(c.rename(*renamed, bad), std::nullopt) << bad.toStdString();
    }
    // Rename refuses this raw answer, but fileName reduces it to "x", which is then accepted.
    const std::optional<QString> suggested = CaptureIndex::fileName(QStringLiteral("../../x"));
    ASSERT_TRUE(suggested);
    EXPECT_EQ(c.rename(*renamed, *suggested), folder + QStringLiteral("/x.png"));
    EXPECT_EQ(CaptureIndex::fileName(QStringLiteral(".hidden")), QStringLiteral("hidden"));
}

TEST_F(CapturesTest, PendalmarsFoldersAndRunningState) {
    // Its old folder under Pictures moves in; a name already taken stays behind.
    const QString old = home + QStringLiteral("/Pictures/Pendalmar");
    writeFile(old + QStringLiteral("/a.png"), 100);
    writeFile(old + QStringLiteral("/.b.png"), 100);
    writeFile(old + QStringLiteral("/taken.png"), 100, "old");
    writeFile(folder + QStringLiteral("/taken.png"), 100, "new");
    // The old folder is moved in during launch, so its files and the clashing name had to exist
    // before.
    Captures& c = launch();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.png")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/.b.png")));
    // This listing omits hidden files, which is why .b.png is checked at its new place above.
    EXPECT_EQ(QDir(old).entryList(QDir::Files), test::strings({"taken.png"}));

    // Its own capture folder: names already here are left out, and copies stay there.
    writeFile(c.pendalmarApp() + QStringLiteral("/taken.png"), 100);
    writeFile(c.pendalmarApp() + QStringLiteral("/fresh.png"), 200);
    EXPECT_EQ(names(c.pendalmarAppCaptures()), test::strings({"fresh.png"}));
    EXPECT_EQ(c.importFromPendalmarApp(), 1);
    // Imports from the application copy, unlike those from the Desktop, so the source must remain.
    EXPECT_TRUE(QFile::exists(c.pendalmarApp() + QStringLiteral("/fresh.png")));
    EXPECT_EQ(logCount(QStringLiteral("capturas: 1 copiadas de la app Pendalmar")), 1);

    EXPECT_FALSE(c.pendalmarRunning());
    sim::AppSetup pendalmar;
    pendalmar.bundleIdentifier = Captures::kPendalmarBundle;
    pendalmar.name = QStringLiteral("Pendalmar");
    // Two processes of the same application, so that the running state has to depend on both and
    // not on the last exit seen.
    const std::int32_t first = platform.desktop().launch(pendalmar);
    const std::int32_t pid = platform.desktop().launch(pendalmar);
    clock.advance(1);
    EXPECT_TRUE(c.pendalmarRunning());
    // One of two instances going leaves it running; another application's
    // exit changes nothing.
    platform.desktop().terminate(first);
    clock.advance(1);
    EXPECT_TRUE(c.pendalmarRunning());
    c.quitPendalmar();
    clock.advance(1);
    EXPECT_FALSE(c.pendalmarRunning());
    // Asks the desktop itself, so the remaining process has really ended and Captures has not
    // merely changed its own state.
    EXPECT_FALSE(platform.desktop().application(pid).has_value());
}

// The setting as gsettings prints it, and back.
TEST(GnomeScreenshotLocationTest, PrintedFoldersReadAndWriteBack) {
    const QString home = QStringLiteral("/home/ana");
    struct Case {
        const char* printed;
        std::optional<QString> folder;
    };
    // Covers the printed forms: empty means unset, a file URI is decoded, ~ becomes the given
    // home, and double quotes enclose a value with an apostrophe. An address that is not a local
    // file gives no folder.
    const Case cases[] = {
        {"''", std::nullopt},
        {"'file:///home/ana/Mis%20capturas'", QStringLiteral("/home/ana/Mis capturas")},
        {"'~/Capturas'", QStringLiteral("/home/ana/Capturas")},
        {"'/srv/fotos'", QStringLiteral("/srv/fotos")},
        {"\"/srv/d'Ana\"", QStringLiteral("/srv/d'Ana")},
        {"'http://example.com/x'", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GnomeScreenshotLocation::parse(QString::fromUtf8(c.printed), home), c.folder)
            << c.printed;
    }
    // The first folder holds an apostrophe, a backslash, spaces and a non-ASCII letter, which
    // quoting must carry through unchanged. Only the round trip is checked, so the quoted spelling
    // itself is left open.
    for (const QString& folder : {QStringLiteral("/home/ana/d'Ana \\ ñ"), QStringLiteral("/x")}) {
        EXPECT_EQ(GnomeScreenshotLocation::parse(GnomeScreenshotLocation::quoted(folder), home),
                  folder);
    }
}
