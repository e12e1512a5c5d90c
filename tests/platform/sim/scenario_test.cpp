/*
 * Loads JSON scenarios into a simulated desktop and checks the state they produce, the defaults
 * for members left out and the text of errors. The loaders return an empty optional on success and
 * otherwise a message that starts with the path of the offending member. Screens and AX are called
 * without naming a platform yet report the loaded desktop, so the SimPlatform has to exist before
 * they are used.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/ax.h"
#include "app/screens.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {
// Malformed text gives an empty object and no parse error, so a typo in a test's JSON shows up as
// members that seem to be left out.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
}  // namespace

TEST(Scenario, TheExampleLoadsWithItsKeysAndWindows) {
    sim::SimPlatform platform;
    // ORDIVO_SOURCE_DIR comes from the build and must be a string literal, as QStringLiteral
    // accepts nothing else.
    const QString path = QStringLiteral(ORDIVO_SOURCE_DIR) +
                         QStringLiteral("/tools/ordivo-sim/scenarios/two-monitors.json");
    ASSERT_EQ(sim::loadScenarioFile(platform.desktop(), path), std::nullopt);
    const QList<Screen> screens = Screens::current();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].layoutKey(),
              QStringLiteral(
                  "37D8832A-2D66-02CA-B9F7-8F30A301B230@6F0A4C8E-2E7B-4F0C-8E63-1A7D2E4B9C02"));
    // The second screen starts at x 1440, and this is the part left for windows, not its full
    // frame.
    EXPECT_EQ(screens[1].visibleFrame(), Rect(1440, 0, 2560, 1415));
    // The editor's only listed window is where a half-screen slot puts it.
    const AXElementList editor = AX::windows(501);
    ASSERT_EQ(editor.size(), 1);
    // The slot is in fractions of the screen, here the left half at full height. appKitFrame()
    // turns it into a frame and toAX() converts that to the coordinates AX::frame() reports, so
    // both sides can be compared.
    EXPECT_EQ(AX::frame(editor[0]), Screens::toAX(screens[0].appKitFrame(Rect(0, 0, 0.5, 1), 8)));
    EXPECT_EQ(platform.apps().frontmost()->bundleIdentifier,
              QStringLiteral("com.example.terminal"));
}

TEST(Scenario, SwitchesAndDefaults) {
    sim::SimPlatform platform;
    ASSERT_EQ(sim::loadScenario(platform.desktop(), json(R"({
        "trusted": false,
        "privateFunctions": {"spacesForWindows": false},
        "screens": [{"number": null, "frame": [[0, 0], [800, 600]]}],
        "applications": [{"bundle": "b", "policy": "accessory", "observerCreateError": -25204,
                          "windows": [{"title": "w", "numberReadable": false}]}]
    })")),
              std::nullopt);
    sim::Desktop& d = platform.desktop();
    EXPECT_FALSE(d.trusted());
    // A function the scenario does not mention stays available; the one set to false is gone.
    EXPECT_TRUE(d.hasFunction(Desktops::Function::ManagedDisplaySpaces));
    EXPECT_FALSE(d.hasFunction(Desktops::Function::SpacesForWindows));
    // No visible frame is given, so one is derived from the full frame: 600 - 25 = 575 in height.
    // The origin stays at 0 because the strip is taken from the top and y counts from the bottom.
    EXPECT_EQ(d.screens().first().visibleFrame, Rect(0, 0, 800, 575));
    // The fallback key for a screen that has neither a number nor a uuid in the scenario.
    EXPECT_EQ(Screens::current().first().key, QStringLiteral("display-0"));
    const RunningApplication app = platform.apps().running().last();
    EXPECT_EQ(app.activationPolicy, ActivationPolicy::Accessory);
    EXPECT_EQ(d.appSetup(app.pid)->observerCreateError, -25204);
    EXPECT_FALSE(d.windowSetup(d.windowsOf(app.pid).first())->numberReadable);
}

TEST(Scenario, ErrorsNameTheMember) {
    struct Case {
        // The values sit at or beyond the edge of the type they are meant for. 4294967295 fits 32
        // unsigned bits but would turn into -1 as a signed pid. Desktop ids stop at 2 to the power
        // of 53, up to which a JSON number held as a double can represent each whole number
        // exactly.
        const char* text;
        // The path with its list indexes, a colon, and then what was expected. The whole text is
        // compared, so a change of wording in the loader has to be repeated here.
        const char* error;
    } cases[] = {
        {R"({"screens": [{"frame": [0, 0, 10, 10]}]})",
         "screens[0].frame: expected [[x, y], [width, height]]"},
        {R"({"screens": {}})", "screens: expected a list"},
        {R"({"applications": [{"windows": [{"minimized": 1}]}]})",
         "applications[0].windows[0].minimized: expected true or false"},
        {R"({"applications": [{"policy": "daemon"}]})",
         "applications[0].policy: expected \"regular\", \"accessory\" or \"prohibited\""},
        // Numbers that do not fit the integer they stand for.
        {R"({"frontmost": 4294967295})", "frontmost: expected a whole number from 0 to 2147483647"},
        {R"({"mainDisplay": -1})", "mainDisplay: expected a whole number from 0 to 4294967295"},
        {R"({"screens": [{"number": 4294967296, "frame": [[0, 0], [8, 8]]}]})",
         "screens[0].number: expected a whole number from 0 to 4294967295"},
        {R"({"screens": [{"frame": [[0, 0], [8, 8]], "desktops": [{"id": 1e300}]}]})",
         "screens[0].desktops[0].id: expected a whole number from -9007199254740992 to "
         "9007199254740992"},
        {R"({"screens": [{"frame": [[0, 0], [8, 8]], "desktops": [{"type": 2147483648}]}]})",
         "screens[0].desktops[0].type: expected a whole number from -2147483648 to 2147483647"},
        {R"({"screens": [{"frame": [[0, 0], [8, 8]], "currentDesktop": -1e20}]})",
         "screens[0].currentDesktop: expected a whole number from -9007199254740992 to "
         "9007199254740992"},
        {R"({"sharedDesktops": {"current": 1.5}})",
         "sharedDesktops.current: expected a whole number from -9007199254740992 to "
         "9007199254740992"},
        {R"({"applications": [{"pid": -1}]})",
         "applications[0].pid: expected a whole number from 0 to 2147483647"},
        {R"({"applications": [{"observerCreateError": 3e9}]})",
         "applications[0].observerCreateError: expected a whole number from -2147483648 to "
         "2147483647"},
        {R"({"applications": [{"answersFromAttempt": -3e9}]})",
         "applications[0].answersFromAttempt: expected a whole number from -2147483648 to "
         "2147483647"},
        {R"({"applications": [{"windows": [{"number": 5e9}]}]})",
         "applications[0].windows[0].number: expected a whole number from 0 to 4294967295"},
        {R"({"applications": [{"windows": [{"desktop": 1e19}]}]})",
         "applications[0].windows[0].desktop: expected a whole number from -9007199254740992 to "
         "9007199254740992"},
    };
    for (const Case& c : cases) {
        // A new platform for each case, so that whatever a failed load leaves behind cannot affect
        // the next one.
        sim::SimPlatform platform;
        EXPECT_EQ(sim::loadScenario(platform.desktop(), json(c.text)), QString::fromUtf8(c.error));
    }
    sim::SimPlatform platform;
    // Just the presence of an error is checked, not its wording.
    EXPECT_TRUE(sim::loadScenarioFile(platform.desktop(), QStringLiteral("/nonexistent.json")));
}

TEST(Scenario, TheHighestPidLeavesTheNextFreePidValid) {
    sim::SimPlatform platform;
    // The first application takes the largest 32-bit pid, so counting up from it for the other two
    // would overflow. They have to get free pids from elsewhere in the range.
    ASSERT_EQ(sim::loadScenario(platform.desktop(), json(R"({
        "applications": [{"pid": 2147483647, "bundle": "last"}, {"bundle": "next"},
                         {"bundle": "after"}]
    })")),
              std::nullopt);
    QList<std::int32_t> pids;
    for (const RunningApplication& app : platform.apps().running()) pids.append(app.pid);
    // The own process and the three, none lost to a clash.
    ASSERT_EQ(pids.size(), 4);
    // An overflow would show up here as a negative pid.
    for (std::int32_t pid : pids) EXPECT_GT(pid, 0);
    // The application comes last in running() although the scenario lists it first.
    EXPECT_EQ(pids.last(), 2147483647);
}

TEST(Scenario, ALaunchAddsAnApplicationAndNothingMore) {
    sim::SimPlatform platform;
    sim::Desktop& d = platform.desktop();
    // These settings differ from what a launch would bring if it reset the desktop, so finding
    // them unchanged afterwards shows that it only adds.
    ASSERT_EQ(sim::loadScenario(d, json(R"({
        "trusted": false,
        "screens": [{"frame": [[0, 0], [800, 600]]}],
        "sharedDesktops": {"desktops": [{"id": 1}, {"id": 2}], "current": 2}
    })")),
              std::nullopt);
    const QJsonObject app = json(R"({"app": {"pid": 700, "bundle": "b",
                                             "windows": [{"title": "w", "number": 70}]}})");
    // The last argument is the prefix for error paths, which is why the message at the end of this
    // test starts with launch.windows[0].
    ASSERT_EQ(sim::launchApplication(d, app[QStringLiteral("app")], QStringLiteral("launch")),
              std::nullopt);
    EXPECT_FALSE(d.trusted());
    EXPECT_TRUE(d.sharedDesktops());
    ASSERT_EQ(d.windowsOf(700).size(), 1);
    // The window lands on the desktop the shared set shows.
    EXPECT_EQ(d.spacesForWindows({70}), QVariantList{qlonglong(2)});
    EXPECT_EQ(sim::launchApplication(d, json(R"({"windows": [{"number": -1}]})"),
                                     QStringLiteral("launch")),
              QStringLiteral("launch.windows[0].number: expected a whole number from 0 to "
                             "4294967295"));
}
