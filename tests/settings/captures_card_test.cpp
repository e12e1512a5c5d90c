// The captures card over a captures folder on a temporary home: the
// switches, the folder row and the import buttons.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "app/defaults_keys.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "captures/screenshot_location.h"
#include "platform/file_dates.h"
#include "settings/captures_card.h"
#include "settings/settings_controls.h"
#include "settings_fixture.h"
#include "style/glass_button.h"

namespace ordivo::test {
namespace {

// The home folder is written as "~" only as a whole leading part of the path.
TEST(CapturesCardModel, AbbreviatesOnlyALeadingHomeFolder) {
    // What counts is where the home folder's name ends: a trailing slash on it changes nothing,
    // and /home/ana2 shares its letters without lying inside it. A home of / abbreviates nothing,
    // since otherwise each absolute path would start with "~".
    const struct {
        QString path, home, shown;
    } cases[] = {
        {QStringLiteral("/home/ana/Imágenes/Ordivo Capturas"), QStringLiteral("/home/ana"),
         QStringLiteral("~/Imágenes/Ordivo Capturas")},
        {QStringLiteral("/home/ana/x"), QStringLiteral("/home/ana/"), QStringLiteral("~/x")},
        {QStringLiteral("/home/ana"), QStringLiteral("/home/ana"), QStringLiteral("~")},
        {QStringLiteral("/home/ana2/capturas"), QStringLiteral("/home/ana"),
         QStringLiteral("/home/ana2/capturas")},
        {QStringLiteral("/srv/home/ana/capturas"), QStringLiteral("/home/ana"),
         QStringLiteral("/srv/home/ana/capturas")},
        {QStringLiteral("/srv/capturas"), QStringLiteral("/"), QStringLiteral("/srv/capturas")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapturesCardModel::abbreviatedHome(c.path, c.home), c.shown)
            << c.path.toStdString() << " with " << c.home.toStdString();
}

// Builds the card over a real Captures service. open is kept apart from SetUp so that a test can
// first lay out files or set the environment that the service finds when it is built.
class CapturesCardTest : public SettingsTest {
  protected:
    CaptureIndex index{platform, platform.home() + QStringLiteral("/index.json")};
    std::unique_ptr<Captures> captures;
    std::unique_ptr<CapturesCard> card;

    // open dereferences state, so the launch has to come first.
    void SetUp() override { launchState(); }
    void TearDown() override {
        // Taken down in the reverse order of building: the card was given captures and state, so
        // it goes before them, and the base class cleans up last.
        card.reset();
        captures.reset();
        SettingsTest::TearDown();
    }
    void open() {
        captures = std::make_unique<Captures>(platform, ScreenshotLocation::forThisSystem(), index,
                                              FileDates::modified);
        card = std::make_unique<CapturesCard>(*state, *captures);
        card->resize(560, 300);
        card->show();
    }
    static void touch(const QString& path) {
        // QFile does not create missing folders, so the parent has to exist before the file is
        // opened.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // A failed assertion returns from this helper alone; the test that called it runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
        // Made long before the takeover: none counts as a new capture to sweep.
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime);
    }
};

TEST_F(CapturesCardTest, DefaultsShowTheFolderUnderHomeAndSuggestionsOn) {
    open();
    EXPECT_EQ(card->folderLabel()->text(), QStringLiteral("~/Pictures/Ordivo Capturas"));
    EXPECT_TRUE(card->suggestNames()->isOn());
    card->suggestNames()->click();
    EXPECT_FALSE(platform.defaults().get(Keys::suggestNames));
    EXPECT_FALSE(card->suggestNames()->isOn());
    // With nothing to bring in, the whole row stays hidden and not just its buttons.
    EXPECT_FALSE(shown(card->importRow()));
}

TEST_F(CapturesCardTest, ImportButtonsCountWhatIsLeftToBringIn) {
    const QString desktop = platform.paths().desktop();
    // Three of these four names count as captures; foto.png does not, which is why the button
    // below says 3.
    for (const char* name : {"Captura de pantalla 1.png", "Screenshot 2.png",
                             "Grabación de pantalla 3.mov", "foto.png"})
        touch(desktop + QLatin1Char('/') + QString::fromUtf8(name));
    open();
    const QString pendalmar = captures->pendalmarApp();
    // The path comes from the service, so these files can only be written after open.
    touch(pendalmar + QStringLiteral("/uno.png"));
    touch(pendalmar + QStringLiteral("/dos.png"));
    // This name is already in the captures folder, so of the two files only uno.png is left to
    // copy and the button says 1.
    touch(captures->folder() + QStringLiteral("/dos.png"));
    // The files came after the service was built, so it has to look again first; sync then brings
    // the card up to date with what it found.
    captures->reload();
    card->sync();
    EXPECT_TRUE(shown(card->importRow()));
    EXPECT_EQ(card->desktopButton()->text(), QStringLiteral("Traer 3 del escritorio"));
    EXPECT_EQ(card->pendalmarButton()->text(), QStringLiteral("Copiar 1 de Pendalmar"));

    // Each import hides its own button, and the row goes only once both have nothing left.
    press(card->desktopButton());
    EXPECT_FALSE(shown(card->desktopButton()));
    EXPECT_TRUE(shown(card->pendalmarButton()));
    press(card->pendalmarButton());
    EXPECT_FALSE(shown(card->importRow()));
}

// With a folder of its own from the environment the takeover cannot be
// switched: the switch is disabled, says why, and a click changes nothing.
TEST_F(CapturesCardTest, AFolderFromTheEnvironmentDisablesTheTakeoverSwitch) {
    const QString own = platform.home() + QStringLiteral("/propias");
    QDir().mkpath(own);
    // Set only while open builds the service, which keeps the folder it found, as the label below
    // shows. Left in place, the variable would reach later tests in the same process.
    qputenv("ORDIVO_CAPTURES_DIR", own.toUtf8());
    open();
    qunsetenv("ORDIVO_CAPTURES_DIR");
    EXPECT_EQ(card->folderLabel()->text(), QStringLiteral("~/propias"));
    EXPECT_TRUE(card->takeover()->isOn());
    EXPECT_FALSE(card->takeover()->button()->isEnabled());
    EXPECT_EQ(card->takeover()->toolTip(), CapturesCardModel::environmentFolderHelp());
    card->takeover()->click();
    EXPECT_TRUE(captures->capturing());
    // The refused click must not reach the stored setting either, as that would outlast this run.
    EXPECT_FALSE(platform.defaults().get(Keys::capturesDisabledByUser));
}

TEST_F(CapturesCardTest, TheTakeoverSwitchFollowsTheService) {
    open();
    // The starting state is read and not assumed, so the checks hold whether the takeover begins
    // on or off.
    const bool before = captures->capturing();
    EXPECT_EQ(card->takeover()->isOn(), before);
    EXPECT_TRUE(card->takeover()->button()->isEnabled());
    card->takeover()->click();
    EXPECT_EQ(captures->capturing(), !before);
    EXPECT_EQ(card->takeover()->isOn(), !before);
    // Called on the service and not through the switch, with no sync afterwards: the card has to
    // follow by itself.
    captures->enable();
    EXPECT_TRUE(card->takeover()->isOn());
}

}  // namespace
}  // namespace ordivo::test
