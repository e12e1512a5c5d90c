/*
 * Checks how the workspace shortcuts of Linux window managers become symbolic hot key entries in
 * the form macOS uses. The first tests hand Bindings printed settings, an xfconf listing or
 * Openbox XML and compare the parsed result. The fixture tests run DesktopPreferences against fake
 * shell programs whose output comes from files the test writes. There, start begins a read, the
 * platform clock has to run before its result shows, and an observer counts the notices. Until
 * then the hot keys read as disabled.
 */
#include "platform/desktop_preferences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include "platform/input.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// Builds the expected entry for a shortcut that is on. The order of the parameters matters: the
// constant, then the key code, then the modifier flags, so binding(123, kControl) is Control with
// the left arrow.
QVariant binding(qlonglong code, qulonglong flags) {
    const QVariantList parameters{qlonglong(65535), code, flags};
    return QVariantMap{
        {QStringLiteral("enabled"), true},
        {QStringLiteral("value"), QVariantMap{{QStringLiteral("parameters"), parameters}}}};
}

// Expected wherever there is nothing to take over: a shortcut switched off, a key without a code,
// or a read that has not ended. It carries no value part at all.
const QVariant kDisabled = QVariantMap{{QStringLiteral("enabled"), false}};
// The modifiers under their Linux names: Alt maps to the option flag and Super to the command
// flag.
constexpr std::uint64_t kControl = ModifierFlag::control;
constexpr std::uint64_t kAlt = ModifierFlag::option;
constexpr std::uint64_t kSuper = ModifierFlag::command;

const QString kHotKeysDomain = QStringLiteral("com.apple.symbolichotkeys");
const QString kHotKeys = QStringLiteral("AppleSymbolicHotKeys");

// Entry 79 is the one for going left and 81 the one for going right; the map's keys are strings,
// not numbers.
QVariant entries(const QVariant& left, const QVariant& right) {
    return QVariantMap{{QStringLiteral("79"), left}, {QStringLiteral("81"), right}};
}

}  // namespace

TEST(DesktopBindings, PrintedSettingsBecomeSymbolicHotKeyEntries) {
    // A list is read from the front and the first usable binding wins: in the first row Super with
    // Page_Up gives code 116, and the two arrow bindings after it are ignored. Primary, Control,
    // Ctrl and Ctl all set the control flag. The key a has code 0, so zero is a real key code and
    // must not be taken for a missing one.
    const struct {
        const char* printed;
        QVariant expected;
    } cases[] = {
        {"['<Super>Page_Up', '<Super><Alt>Left', '<Control><Alt>Left']", binding(116, kSuper)},
        {"['<Primary><Shift>bracketright']", binding(30, kControl | ModifierFlag::shift)},
        {"['<Control>Right']", binding(124, kControl)},
        {"['<Alt>a']", binding(0, kAlt)},
        // One string, as marco keeps them.
        {"'<Ctl><Alt>Left'", binding(123, kControl | kAlt)},
        // The first binding that a key code can express.
        {"['<Hyper>Left', 'XF86Back', '<Ctrl>Left']", binding(123, kControl)},
        {"['', '<Control>Left']", binding(123, kControl)},
        // Switched off, in each way the settings tools write it.
        {"@as []", kDisabled},
        {"[]", kDisabled},
        {"['']", kDisabled},
        {"['disabled']", kDisabled},
        {"'disabled'", kDisabled},
        {"''", kDisabled},
        // A key we cannot grab: nothing is taken over.
        {"['XF86Back']", kDisabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(Bindings::hotKeyEntry(Bindings::fromGSettings(QString::fromLatin1(c.printed))),
                  c.expected);
    }
}

TEST(DesktopBindings, WindowManagerNamesTellWhereTheBindingsAre) {
    // A name in brackets outweighs the one before it: Metacity (Marco) keeps its bindings
    // elsewhere than Metacity, and Mutter (Muffin) has no known source. Matching only the start of
    // the name would send both to Gnome.
    const QPair<const char*, BindingSource> cases[] = {
        {"GNOME Shell", BindingSource::Gnome},
        {"Mutter", BindingSource::Gnome},
        {"Metacity", BindingSource::Gnome},
        {"Metacity (Marco)", BindingSource::Marco},
        {"Mutter (Muffin)", BindingSource::None},
        {"Xfwm4", BindingSource::Xfwm4},
        {"Openbox", BindingSource::Openbox},
        {"Fluxbox", BindingSource::None},
        {"", BindingSource::None},
    };
    for (const auto& [name, source] : cases) {
        EXPECT_EQ(bindingSourceOf(QString::fromLatin1(name)), source) << name;
    }
}

TEST(DesktopBindings, XfconfListingPrefersTheUsersOwnShortcuts) {
    // Each line holds a property path that ends in the key combination, then blanks and the
    // action. The up shortcut and the command are there to be passed over, since only left and
    // right have a place in the result.
    const QString defaults = QStringLiteral(
        "/commands/default/<Alt>F2                  xfce4-appfinder --collapsed\n"
        "/xfwm4/default/<Primary><Alt>Left          left_workspace_key\n"
        "/xfwm4/default/<Primary><Alt>Right         right_workspace_key\n"
        "/xfwm4/default/<Primary><Alt>Up            up_workspace_key\n");
    EXPECT_EQ(Bindings::fromXfconf(defaults),
              (DesktopBindings{{QStringLiteral("<Primary><Alt>Left")},
                               {QStringLiteral("<Primary><Alt>Right")}}));
    // Once the user edited the shortcuts, the defaults no longer apply, even
    // where the custom set has nothing for a direction.
    const QString custom =
        defaults + QStringLiteral(
                       "/xfwm4/custom/<Super>Left                left_workspace_key\n"
                       "/xfwm4/custom/override                   true\n");
    EXPECT_EQ(Bindings::fromXfconf(custom), (DesktopBindings{{QStringLiteral("<Super>Left")}, {}}));
}

TEST(DesktopBindings, OpenboxKeybindsThatGoLeftOrRight) {
    // Only the first two bindings count. The second shows that another action may come first and
    // that the case of Right does not matter. The rest must be skipped: one sends a window, one
    // goes to a numbered desktop, one is the second half of a key chain, and the last belongs to
    // the mouse.
    const QByteArray rc = R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="C-A-Left"><action name="GoToDesktop"><to>left</to><wrap>no</wrap></action></keybind>
    <keybind key="W-Right"><action name="Unshade"/><action name="GoToDesktop"><to>Right</to></action></keybind>
    <keybind key="S-A-Left"><action name="SendToDesktop"><to>left</to></action></keybind>
    <keybind key="W-F1"><action name="GoToDesktop"><to>1</to></action></keybind>
    <keybind key="C-x"><keybind key="Left"><action name="GoToDesktop"><to>left</to></action></keybind></keybind>
  </keyboard>
  <mouse><context name="Desktop"><mousebind button="Up" action="Click">
    <action name="GoToDesktop"><to>left</to></action></mousebind></context></mouse>
</openbox_config>)";
    const DesktopBindings found = Bindings::fromOpenbox(rc);
    EXPECT_EQ(found, (DesktopBindings{{QStringLiteral("<Control><Alt>Left")},
                                      {QStringLiteral("<Super>Right")}}));
    // The letter prefixes were translated into the bracketed names the other sources use, so
    // hotKeyEntry takes the result as it is: C-A-Left ends as code 123 with Control and Alt.
    EXPECT_EQ(Bindings::hotKeyEntry(found.left), binding(123, kControl | kAlt));
    EXPECT_EQ(Bindings::hotKeyEntry(found.right), binding(124, kSuper));
    EXPECT_EQ(Bindings::fromOpenbox("<openbox_config><keyboard></keyboard></openbox_config>"),
              DesktopBindings{});
    // Text that does not parse gives no bindings, the same as an empty keyboard section, instead
    // of an error.
    EXPECT_EQ(Bindings::fromOpenbox("not xml"), DesktopBindings{});
}

namespace {

// Fake settings programs in a folder of their own: `gsettings get SCHEMA
// KEY` prints the file SCHEMA.KEY (fails without one); `gsettings monitor`
// and `xfconf-query -m` print one line once the file "changed" appears;
// `xfconf-query -l` prints the file "xfconf".
class DesktopPreferencesTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    QTemporaryDir dir;
    Tools tools;
    // Read through the callback that make passes on, so a test sets it before calling start; empty
    // means no window manager is running.
    std::optional<WindowManagerIdentity> identity;
    // Each object built by make adds to this same count, so a test that builds several resets it
    // in between.
    int notices = 0;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A get without a matching file exits with 1, as for a setting that does not exist. The
        // monitor prints once and then stays alive, as a real one would; exec puts the sleep in
        // place of the shell, so ending the process ends the sleep too.
        const QString gsettings = QStringLiteral(R"(#!/bin/sh
here=$(dirname "$0")
case "$1" in
  get) [ -f "$here/$2.$3" ] && exec cat "$here/$2.$3"; exit 1 ;;
  monitor) while [ ! -e "$here/changed" ]; do sleep 0.02; done; echo "$2: changed"; exec sleep 600 ;;
esac
exit 1
)");
        // The arguments are matched as one string, so -m and -l may stand anywhere among them; the
        // monitor pattern is tried first.
        const QString xfconf = QStringLiteral(R"(#!/bin/sh
here=$(dirname "$0")
case "$*" in
  *-m*) while [ ! -e "$here/changed" ]; do sleep 0.02; done; echo changed; exec sleep 600 ;;
  *-l*) exec cat "$here/xfconf" ;;
esac
exit 1
)");
        // The programs are given by full path, so the tests do not depend on what is installed,
        // and each script finds its data files through the folder it was started from.
        tools.set(QStringLiteral("gsettings"), script(QStringLiteral("gsettings"), gsettings));
        tools.set(QStringLiteral("xfconf-query"), script(QStringLiteral("xfconf-query"), xfconf));
    }

    QString script(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        write(name, text);
        // A newly written file is not executable, and without this the script could not be
        // started.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void write(const QString& name, const QString& text) {
        // A name may contain folders, as config/openbox/rc.xml does, and they have to exist before
        // the file can be opened.
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // Returns the object before it is started, so the caller can set up files and identity first.
    // Both callbacks hold the fixture's address, so the object must not outlive the test.
    std::unique_ptr<DesktopPreferences> make() {
        auto prefs = std::make_unique<DesktopPreferences>(
            tools, dir.filePath(QStringLiteral("config")), [this] { return identity; },
            platform.loop(), platform.executor());
        prefs->addObserver([this] { ++notices; });
        return prefs;
    }
};

}  // namespace

TEST_F(DesktopPreferencesTest, ReadsTheRunningWindowManagersOwnBindings) {
    // All sources are filled at once and no two give the same pair of entries, so a case passes
    // only if the one that belongs to the running window manager is read.
    write(QStringLiteral("org.gnome.desktop.wm.keybindings.switch-to-workspace-left"),
          QStringLiteral("['<Super>Page_Up', '<Control><Alt>Left']"));
    write(QStringLiteral("org.gnome.desktop.wm.keybindings.switch-to-workspace-right"),
          QStringLiteral("@as []"));
    write(QStringLiteral("org.mate.Marco.global-keybindings.switch-to-workspace-left"),
          QStringLiteral("'disabled'"));
    write(QStringLiteral("org.mate.Marco.global-keybindings.switch-to-workspace-right"),
          QStringLiteral("'<Control><Alt>Right'"));
    write(QStringLiteral("xfconf"),
          QStringLiteral("/xfwm4/default/<Primary><Alt>Left  left_workspace_key\n"));
    // Written without the XML namespace that the Openbox test above uses; both forms have to be
    // understood.
    write(QStringLiteral("config/openbox/rc.xml"),
          QStringLiteral("<openbox_config><keyboard><keybind key=\"W-Right\"><action "
                         "name=\"GoToDesktop\"><to>right</to></action></keybind></keyboard>"
                         "</openbox_config>"));
    write(QStringLiteral("loaded.xml"),
          QStringLiteral("<openbox_config><keyboard><keybind key=\"C-Left\"><action "
                         "name=\"GoToDesktop\"><to>left</to></action></keybind></keyboard>"
                         "</openbox_config>"));
    const struct {
        const char* name;
        QString configFile;
        QVariant expected;
    } cases[] = {
        {"GNOME Shell", {}, entries(binding(116, kSuper), kDisabled)},
        {"Metacity (Marco)", {}, entries(kDisabled, binding(124, kControl | kAlt))},
        {"Xfwm4", {}, entries(binding(123, kControl | kAlt), kDisabled)},
        {"Openbox", {}, entries(kDisabled, binding(124, kSuper))},
        // The file openbox says it loaded comes first.
        {"Openbox", dir.filePath(QStringLiteral("loaded.xml")),
         entries(binding(123, kControl), kDisabled)},
        // Nobody publishes anything: nothing is taken over.
        {"Fluxbox", {}, entries(kDisabled, kDisabled)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        identity = WindowManagerIdentity{QString::fromLatin1(c.name), c.configFile};
        notices = 0;
        const auto prefs = make();
        prefs->start();
        // Until the first read ends, nothing is published.
        EXPECT_EQ(prefs->value(kHotKeysDomain, kHotKeys), entries(kDisabled, kDisabled));
        // Delivers the result of the read. Left and right arrive together, so the observer hears
        // once and not once per key.
        platform.clock().runPending();
        EXPECT_EQ(prefs->value(kHotKeysDomain, kHotKeys), c.expected);
        EXPECT_EQ(notices, 1);
    }
}

TEST_F(DesktopPreferencesTest, WithoutAWindowManagerOrProgramsNothingIsPublished) {
    identity.reset();
    tools.unset(QStringLiteral("gsettings"));
    const auto prefs = make();
    prefs->start();
    platform.clock().runPending();
    // The end of the first read is announced even though it found nothing.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(prefs->value(kHotKeysDomain, kHotKeys), entries(kDisabled, kDisabled));
    // Hot keys without a source read as switched off, but any other setting here gives an invalid
    // QVariant, so unknown can be told from false.
    EXPECT_FALSE(prefs
                     ->value(QStringLiteral("NSGlobalDomain"),
                             QStringLiteral("com.apple.swipescrolldirection"))
                     .isValid());
    EXPECT_FALSE(
        prefs->value(QStringLiteral("com.apple.dock"), QStringLiteral("orientation")).isValid());
}

TEST_F(DesktopPreferencesTest, FollowsChangesTheSettingsMonitorAnnounces) {
    const QString left =
        QStringLiteral("org.gnome.desktop.wm.keybindings.switch-to-workspace-left");
    const QString natural = QStringLiteral("org.gnome.desktop.peripherals.touchpad.natural-scroll");
    write(left, QStringLiteral("['<Super>Page_Up']"));
    write(natural, QStringLiteral("false"));
    identity = WindowManagerIdentity{QStringLiteral("GNOME Shell"), {}};
    const auto prefs = make();
    prefs->start();
    platform.clock().runPending();
    ASSERT_EQ(notices, 1);
    const QString global = QStringLiteral("NSGlobalDomain");
    const QString direction = QStringLiteral("com.apple.swipescrolldirection");
    // The printed word has become a real bool, and a valid one even though it is false.
    EXPECT_EQ(prefs->value(global, direction), QVariant(false));

    // Reading again what did not change tells nobody.
    prefs->synchronize(kHotKeysDomain);
    platform.clock().runPending();
    EXPECT_EQ(notices, 1);

    write(left, QStringLiteral("['<Control>Left']"));
    write(natural, QStringLiteral("true"));
    // Written last, because this file lets the monitor speak and so sets off the new read; if it
    // came first, that read could still find the old values.
    write(QStringLiteral("changed"), QString());
    // The monitor is a real process and runs in real time, so the wait has a limit: a missing
    // announcement fails the check below instead of hanging the test.
    const QDeadlineTimer deadline(20000);
    while (notices < 2 && !deadline.hasExpired()) {
        // Both loops have to turn: Qt's events bring in the monitor's output, and the virtual
        // clock runs the work that follows from it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform.clock().runPending();
    }
    // Two settings changed, yet one more notice covers them both.
    ASSERT_EQ(notices, 2);
    EXPECT_EQ(prefs->value(kHotKeysDomain, kHotKeys), entries(binding(123, kControl), kDisabled));
    EXPECT_EQ(prefs->value(global, direction), QVariant(true));
}
