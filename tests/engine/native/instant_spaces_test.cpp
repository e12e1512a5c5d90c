/*
 * Runs the instant desktop feature end to end on a simulated platform: preferences and the
 * accessibility permission go in, key presses and touch frames follow, and the desktop switches
 * posted come out. A changed setting takes effect at InstantSpaces::refresh(), while a changed
 * system shortcut can also arrive through the preferences observer. Switches are posted from the
 * clock's queue, so a test calls runPending() before it looks at `posted`. The tests also read
 * native::moduleState() to see whether keys and suppression are on.
 */
#include "engine/native/instant_spaces.h"

#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "app/defaults_keys.h"
#include "engine/native/desktop_switch.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"
#include "support/modifier_flags.h"

using namespace ordivo;

namespace {

using Shortcut = InstantSpaces::Shortcut;

using test::kControl;
using test::kOption;
// These must stay the same as the text the engine logs, since the tests count matching lines.
const QString kReady = QStringLiteral("escritorio instantáneo: taps listos");
const QString kFailed = QStringLiteral("escritorio instantáneo: taps fallaron");

// An invalid QVariant leaves its key out altogether, so a case can tell an absent "enabled" from
// one that is false. Parameters are nested one level down, under "value".
QVariantMap entry(const QVariant& enabled, const QVariant& parameters) {
    QVariantMap e;
    if (enabled.isValid()) e.insert(QStringLiteral("enabled"), enabled);
    if (parameters.isValid()) {
        e.insert(QStringLiteral("value"), QVariantMap{{QStringLiteral("parameters"), parameters}});
    }
    return e;
}

// Elements are 64-bit so that a key code such as 1ll << 40 reaches the code under test unchanged.
QVariantList numbers(std::initializer_list<qlonglong> values) {
    QVariantList out;
    for (qlonglong v : values) out.append(v);
    return out;
}

InputEvent keyDown(int code, std::uint64_t flags) {
    InputEvent e;
    e.type = EventType::KeyDown;
    e.keyCode = code;
    e.modifierFlags = flags;
    return e;
}

InputEvent keyUp(int code) {
    InputEvent e;
    e.type = EventType::KeyUp;
    e.keyCode = code;
    return e;
}

// `switching` is a reference into `platform`, so `platform` has to stay declared before it.
class InstantSpacesTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    sim::SimDesktopSwitching& switching = platform.switching();

    // Changes the stored setting and nothing else; the feature follows at the next refresh().
    void setOn(bool on) { platform.defaults().set(Keys::instantSpaces, on); }
    // Replaces the whole dictionary, so entries from an earlier case do not linger. Observers are
    // not told; a test that wants that calls notifyObservers() itself.
    void setHotKeys(const QVariantMap& entries) {
        platform.desktop().preferences[QStringLiteral("com.apple.symbolichotkeys")].insert(
            QStringLiteral("AppleSymbolicHotKeys"), entries);
    }
    void setNaturalScrolling(const QVariant& value) {
        platform.desktop().preferences[QStringLiteral("NSGlobalDomain")].insert(
            QStringLiteral("com.apple.swipescrolldirection"), value);
    }
    // A three-finger swipe from the middle of the pad to `x`.
    void swipeTo(double x) {
        // The step from 0.5 to 0.52 is what turns the touch into a swipe, and displacement counts
        // from there: x = 0.6 gives 0.08, not 0.1.
        for (double at : {0.5, 0.52, x}) {
            switching.touch(TouchFrame{7, 0, QList<Point>(3, Point{at, 0.5})});
        }
        // An empty frame lifts the fingers; without it the next swipe would continue this one. The
        // switch itself is still queued until runPending().
        switching.touch(TouchFrame{7, 0, {}});
        platform.clock().runPending();
    }
};

}  // namespace

TEST(InstantSpacesShortcut, ReadsTheSystemEntryOrFallsBackToControlAndTheArrow) {
    // The second parameter becomes the key code and the third the modifiers: {65535, 2, 0x100000}
    // gives {2, 0x100000}. An entry that is switched off gives no shortcut even when its
    // parameters are good, whereas an unusable one falls back to the default. The string "false"
    // is not a number, so it does not switch the entry off.
    const struct {
        const char* name;
        QVariant entry;
        std::optional<Shortcut> expected;
    } cases[] = {
        {"missing", QVariant(), Shortcut{123, 0x40000}},
        {"not a dictionary", QVariant(QStringLiteral("79")), Shortcut{123, 0x40000}},
        {"disabled", entry(false, numbers({65535, 2, 0x100000})), std::nullopt},
        {"disabled by a zero", entry(0, QVariant()), std::nullopt},
        {"enabled with parameters", entry(true, numbers({65535, 2, 0x100000})),
         Shortcut{2, 0x100000}},
        {"parameters without enabled", entry(QVariant(), numbers({104, 4, 0x60000})),
         Shortcut{4, 0x60000}},
        {"enabled, no value", entry(true, QVariant()), Shortcut{123, 0x40000}},
        {"enabled not a number", entry(QStringLiteral("false"), numbers({65535, 2, 0x100000})),
         Shortcut{2, 0x100000}},
        {"two parameters", entry(true, numbers({65535, 2})), Shortcut{123, 0x40000}},
        {"a parameter that is not a number",
         entry(true, QVariantList{65535, QStringLiteral("x"), 0x40000}), Shortcut{123, 0x40000}},
        {"parameters not a list", entry(true, QStringLiteral("1 2 3")), Shortcut{123, 0x40000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 123 is the fallback key code, so {123, 0x40000} in the table means that nothing usable
        // was read, and std::nullopt that the shortcut is disabled.
        EXPECT_EQ(InstantSpaces::shortcut(c.entry, 123), c.expected);
    }
}

TEST_F(InstantSpacesTest, TakesTheConfiguredShortcutsAndDropsThemWhenOff) {
    // Entry 79 supplies the left shortcut and 81 the right; a missing one falls back to control
    // with 123 or 124. A code that does not fit 32 bits drops its combination instead of falling
    // back. Cut to 32 bits, 1ll << 40 would become 0, which is a real key code, as the "both read"
    // row shows.
    const struct {
        const char* name;
        QVariantMap entries;
        QList<KeyCombination> taken;
    } cases[] = {
        {"no preferences", {}, {{123, kControl}, {124, kControl}}},
        {"both read",
         {{QStringLiteral("79"), entry(true, numbers({65535, 0, 0x80000}))},
          {QStringLiteral("81"), entry(true, numbers({65535, 1, 0xC0000}))}},
         {{0, kOption}, {1, kControl | kOption}}},
        {"left disabled", {{QStringLiteral("79"), entry(false, QVariant())}}, {{124, kControl}}},
        {"both disabled",
         {{QStringLiteral("79"), entry(false, QVariant())},
          {QStringLiteral("81"), entry(false, QVariant())}},
         {}},
        {"a key code too large for the module",
         {{QStringLiteral("79"), entry(true, numbers({65535, 1ll << 40, 0x40000}))}},
         {{124, kControl}}},
    };
    setOn(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setHotKeys(c.entries);
        InstantSpaces::refresh();
        EXPECT_EQ(switching.keys, c.taken);
        // With both shortcuts disabled the module's keys are off although the feature itself is
        // on.
        EXPECT_EQ(native::moduleState().keysEnabled, !c.taken.isEmpty());
    }
    setOn(false);
    InstantSpaces::refresh();
    EXPECT_TRUE(switching.keys.isEmpty());
    EXPECT_FALSE(native::moduleState().keysEnabled);
}

TEST_F(InstantSpacesTest, FollowsTheDesktopsShortcutsWhenTheyChange) {
    const QVariantMap disabled{{QStringLiteral("79"), entry(false, QVariant())},
                               {QStringLiteral("81"), entry(false, QVariant())}};
    setHotKeys(disabled);
    setOn(true);
    InstantSpaces::refresh();
    EXPECT_TRUE(switching.keys.isEmpty());
    setHotKeys({{QStringLiteral("79"), entry(true, numbers({65535, 0, 0x80000}))}});
    // No refresh() here: the observer alone has to read the new shortcuts. Entry 81 is gone from
    // the dictionary, so the right side returns to 124.
    platform.systemPreferences().notifyObservers();
    EXPECT_EQ(switching.keys, (QList<KeyCombination>{{0, kOption}, {124, kControl}}));
    // Off, a change takes nothing.
    setOn(false);
    InstantSpaces::refresh();
    setHotKeys(disabled);
    platform.systemPreferences().notifyObservers();
    EXPECT_TRUE(switching.keys.isEmpty());
}

TEST_F(InstantSpacesTest, ShortcutSwitchesOnTheNextTurnAndIsSwallowed) {
    setOn(true);
    InstantSpaces::refresh();
    EXPECT_EQ(test::logCount(kReady), 1);
    EXPECT_EQ(switching.threads, QStringList({QStringLiteral("com.quentar.ordivo.gestures"),
                                              QStringLiteral("com.quentar.ordivo.keys")}));
    // The key callback answers at once that the event is swallowed and leaves the switch for the
    // next turn, so `posted` is still empty until the clock runs.
    EXPECT_TRUE(switching.key(keyDown(124, kControl)));
    EXPECT_TRUE(switching.posted.isEmpty());
    platform.clock().runPending();
    EXPECT_EQ(switching.posted, QList<DesktopDirection>{DesktopSide::right});
    // Released without modifiers, and still swallowed because its press was.
    EXPECT_TRUE(switching.key(keyUp(124)));
    // Other modifiers are someone else's.
    EXPECT_FALSE(switching.key(keyDown(123, kControl | kOption)));
    // Without the permission the feature is off.
    platform.desktop().setTrusted(false);
    InstantSpaces::refresh();
    // The setting is still on, but refresh() found the permission gone, so the key passes and the
    // count below stays at 1.
    EXPECT_FALSE(switching.key(keyDown(123, kControl)));
    platform.clock().runPending();
    EXPECT_EQ(switching.posted.size(), 1);
}

TEST_F(InstantSpacesTest, FailingSourcesAreLoggedKeepTheFeatureOffAndAreTriedAgain) {
    // The key source alone fails, yet suppression and the trackpads must stay off too: the feature
    // comes on whole or not at all.
    switching.keySourceFails = true;
    setOn(true);
    InstantSpaces::refresh();
    EXPECT_EQ(test::logCount(kFailed), 1);
    EXPECT_EQ(test::logCount(kReady), 0);
    EXPECT_FALSE(native::moduleState().keysEnabled);
    EXPECT_FALSE(native::moduleState().suppress);
    EXPECT_EQ(switching.touchStarts, 0);

    switching.keySourceFails = false;
    InstantSpaces::refresh();
    EXPECT_EQ(test::logCount(kReady), 1);
    EXPECT_TRUE(native::moduleState().keysEnabled);
    // Installed once: later refreshes log nothing more.
    InstantSpaces::refresh();
    // One failure and one success; the third refresh adds no line.
    EXPECT_EQ(test::logCount(kReady) + test::logCount(kFailed), 2);
}

TEST_F(InstantSpacesTest, ManyRefreshesWithFailingSourcesLeaveOneWakeObserver) {
    switching.trackpads = 1;
    switching.keySourceFails = true;
    setOn(true);
    for (int i = 0; i < 5; ++i) InstantSpaces::refresh();
    switching.keySourceFails = false;
    InstantSpaces::refresh();
    ASSERT_EQ(switching.touchStarts, 1);
    // Each wake observer starts the trackpads again.
    platform.notifications(NotificationCenterKind::Workspace).post(WorkspaceNotification::didWake);
    platform.clock().runPending();
    // The first start plus one from a single wake observer. If each of the six refreshes had left
    // an observer, this would be 7.
    EXPECT_EQ(switching.touchStarts, 2);
    EXPECT_TRUE(switching.touching());
}

TEST_F(InstantSpacesTest, TrackpadSwipeSwitchesOnceTheWayNaturalScrollingSays) {
    // Set before refresh(), which is where the touch stream is started.
    switching.trackpads = 1;
    setOn(true);
    InstantSpaces::refresh();
    ASSERT_TRUE(switching.touching());
    // The system's swipe is held back while our recogniser runs.
    EXPECT_TRUE(native::moduleState().suppress);
    // With natural scrolling, fingers moving right bring the left desktop; with it off they bring
    // the right one. Only a Boolean false counts as off. The threshold is 0.04 from 0.52: 0.56 is
    // just enough and 0.559, at 0.039, is not.
    const struct {
        const char* name;
        QVariant natural;
        double to;
        QList<DesktopDirection> posted;
    } cases[] = {
        {"unset: fingers left bring the right desktop", QVariant(), 0.4, {DesktopSide::right}},
        {"on", QVariant(true), 0.6, {DesktopSide::left}},
        {"not a Boolean counts as on", QVariant(0), 0.6, {DesktopSide::left}},
        {"off", QVariant(false), 0.6, {DesktopSide::right}},
        {"off, to the left", QVariant(false), 0.45, {DesktopSide::left}},
        // 0.04 from where the swipe became one (0.52).
        {"exactly far enough", QVariant(false), 0.56, {DesktopSide::right}},
        {"not far enough", QVariant(false), 0.559, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither a refresh nor a notification follows, so the new value has to be picked up by
        // the swipe itself.
        setNaturalScrolling(c.natural);
        switching.posted.clear();
        swipeTo(c.to);
        // As vectors: Qt's comparison of two empty lists of integers hands
        // memcmp a null pointer.
        EXPECT_EQ(std::vector<DesktopDirection>(switching.posted.cbegin(), switching.posted.cend()),
                  std::vector<DesktopDirection>(c.posted.cbegin(), c.posted.cend()));
    }
    // One switch per gesture, however far the fingers go.
    switching.posted.clear();
    // Displacements of 0.08, 0.18 and 0.38 all pass the threshold within one touch, and still a
    // single switch is posted.
    for (double at : {0.5, 0.52, 0.6, 0.7, 0.9}) {
        switching.touch(TouchFrame{7, 0, QList<Point>(4, Point{at, 0.5})});
    }
    platform.clock().runPending();
    EXPECT_EQ(switching.posted.size(), 1);
    // A two-finger scroll never reaches the recogniser.
    switching.touch(TouchFrame{7, 0, {}});
    switching.posted.clear();
    // The travel is as long as that of a valid swipe, so the finger count is what keeps it out.
    for (double at : {0.5, 0.52, 0.6, 0.7}) {
        switching.touch(TouchFrame{7, 0, QList<Point>(2, Point{at, 0.5})});
    }
    platform.clock().runPending();
    EXPECT_TRUE(switching.posted.isEmpty());

    setOn(false);
    InstantSpaces::refresh();
    // Switching off must undo both halves: left on, suppression would hold back the system's swipe
    // with nothing to replace it.
    EXPECT_FALSE(switching.touching());
    EXPECT_FALSE(native::moduleState().suppress);
}
