/*
 * Feeds made-up key and swipe events to the native desktop switching module, through a simulated
 * platform or straight into its key callback, and checks which are swallowed and which presses are
 * reported. Key tests install a handler, then configure two combinations; gesture tests install
 * the tap, then turn suppression on or off. What the module remembers between events sits in
 * moduleState(), so the order of events within a case matters. A SimPlatform is built before the
 * module is touched.
 */
#include "engine/native/desktop_switch.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/sim_platform.h"
#include "support/modifier_flags.h"

using namespace ordivo;
using namespace ordivo::native;

namespace {

using test::kCapsLock;
using test::kControl;
using test::kShift;

// A std::vector: Qt's comparison of two empty lists of integers hands
// memcmp a null pointer.
std::vector<DSDirection> reported;
// Handed to the module as a plain function pointer, so it cannot capture anything and has to write
// to the file-level vector. Key tests clear that vector first, or presses from an earlier case
// would be counted again.
void report(DSDirection d) {
    reported.push_back(d);
}

// Flags and repeat have defaults so that a release can be written as {false, 124}: the module has
// to recognise a release by its key code, without the modifiers of the press.
struct Key {
    bool down;
    int code;
    std::uint64_t flags = 0;
    bool repeat = false;
};

InputEvent keyEvent(const Key& k) {
    InputEvent e;
    e.type = k.down ? EventType::KeyDown : EventType::KeyUp;
    e.keyCode = k.code;
    e.modifierFlags = k.flags;
    e.isRepeat = k.repeat;
    return e;
}

// In the tables below phase 1 starts a swipe, 2 continues it, and 4 or 8 ends it. A sourcePid
// other than 0 marks an event posted by a process, which is let through even while suppressing.
InputEvent swipe(std::int64_t phase, std::int32_t sourcePid = 0) {
    InputEvent e;
    e.type = EventType::DockControl;
    e.integerFields = {{GestureField::kind, kDockSwipeKind},
                       {GestureField::motion, kHorizontalMotion},
                       {GestureField::phase, phase}};
    e.sourcePid = sourcePid;
    return e;
}

// Carries no fields at all, so whether it is swallowed depends on a swipe being tracked at that
// moment.
InputEvent gesture() {
    InputEvent e;
    e.type = EventType::Gesture;
    return e;
}

}  // namespace

TEST(DesktopSwitchKeys, SwallowsTheConfiguredKeysAndReportsEachPressOnce) {
    const struct {
        const char* name;
        bool enabled;
        std::int32_t code0, code1;
        QList<Key> keys;
        QList<bool> swallowed;
        std::vector<DSDirection> reported;
    } cases[] = {
        {"a held key repeats: swallowed each time, reported once",
         true,
         123,
         124,
         {{true, 124, kControl},
          {true, 124, kControl, true},
          {true, 124, kControl, true},
          {false, 124}},
         {true, true, true, true},
         {1}},
        {"caps lock plays no part; other modifiers do",
         true,
         123,
         124,
         {{true, 123, kControl | kCapsLock},
          {false, 123},
          {true, 123, kControl | kShift},
          {false, 123}},
         {true, true, false, false},
         {0}},
        {"disabled keys pass",
         false,
         123,
         124,
         {{true, 123, kControl}, {false, 123}},
         {false, false},
         {}},
        {"no key never matches",
         true,
         -1,
         -1,
         {{true, 0, kControl}, {true, -1, kControl}},
         {false, false},
         {}},
        {"a release without its press passes", true, 123, 124, {{false, 123}}, {false}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimPlatform platform;
        reported.clear();
        ASSERT_TRUE(ds_keys_install(&report));
        // Caps lock is part of the second combination on purpose: the first case presses 124 with
        // control alone and still matches, so the flag is ignored on the configured side as well
        // as in the event. A reported 0 stands for the first combination and 1 for the second.
        ds_keys_configure(c.enabled, c.code0, kControl, c.code1, kControl | kCapsLock);
        QList<bool> swallowed;
        for (const Key& k : c.keys) swallowed.append(key_tap_callback(moduleState(), keyEvent(k)));
        EXPECT_EQ(swallowed, c.swallowed);
        EXPECT_EQ(reported, c.reported);
    }
}

TEST(DesktopSwitchKeys, ReleaseAfterTurningOffIsSwallowedWhenThePressWas) {
    sim::SimPlatform platform;
    sim::SimDesktopSwitching& switching = platform.switching();
    reported.clear();
    ASSERT_TRUE(ds_keys_install(&report));
    ds_keys_configure(true, 123, kControl, 124, kControl);
    EXPECT_EQ(switching.keys, QList<KeyCombination>({{123, kControl}, {124, kControl}}));
    EXPECT_TRUE(switching.key(keyEvent({true, 123, kControl})));
    ds_keys_configure(false, 123, kControl, 124, kControl);
    EXPECT_TRUE(switching.keys.isEmpty());
    // The press was swallowed, so its release must be too, even though the keys are now off;
    // otherwise applications would see a release without a press. The next press of the same key
    // passes.
    EXPECT_TRUE(switching.key(keyEvent({false, 123})));
    EXPECT_FALSE(switching.key(keyEvent({true, 123, kControl})));
    EXPECT_EQ(reported, std::vector<DSDirection>{0});
    // Installed once: a second handler is not taken.
    EXPECT_TRUE(ds_keys_install(nullptr));
    // Code -1 leaves the second combination unset. The press below adds another 0 to the vector,
    // which shows that the first handler is still the one called.
    ds_keys_configure(true, 123, kControl, -1, 0);
    EXPECT_TRUE(switching.key(keyEvent({true, 123, kControl})));
    EXPECT_EQ(reported, std::vector<DSDirection>({0, 0}));
}

TEST(DesktopSwitchGestures, SwallowsRealDesktopSwipesOnlyWhileSuppressing) {
    const struct {
        const char* name;
        bool suppress;
        QList<InputEvent> events;
        QList<bool> passed;
    } cases[] = {
        {"suppression off passes everything",
         false,
         {swipe(1), gesture(), swipe(2), swipe(4)},
         {true, true, true, true}},
        {"a whole swipe is swallowed",
         true,
         {swipe(1), gesture(), swipe(2), swipe(4), gesture()},
         {false, false, false, false, true}},
        {"a cancelled swipe too", true, {swipe(1), swipe(2), swipe(8)}, {false, false, false}},
        {"an end without its start passes",
         true,
         {swipe(2), swipe(4), swipe(8)},
         {true, true, true}},
        {"posted by a process", true, {swipe(1, 42), swipe(2, 42)}, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimPlatform platform;
        ASSERT_TRUE(ds_tap_install());
        ds_tap_set_suppress(c.suppress);
        QList<bool> passed;
        for (const InputEvent& e : c.events) {
            // The tap hands back the event to let it through and nothing to swallow it, hence
            // has_value().
            passed.append(platform.switching().gesture(e).has_value());
        }
        EXPECT_EQ(passed, c.passed);
        // Holds for each row: a swipe ended by 4 or 8 stops the tracking, and the other rows never
        // start it.
        EXPECT_FALSE(moduleState().tracking);
    }
}

TEST(DesktopSwitchGestures, TurningSuppressionOffForgetsTheSwipe) {
    sim::SimPlatform platform;
    ASSERT_TRUE(ds_tap_install());
    ds_tap_set_suppress(true);
    EXPECT_FALSE(platform.switching().gesture(swipe(1)));
    EXPECT_TRUE(moduleState().tracking);
    // Switching off in mid-swipe must clear the tracking, so the rest of that swipe reaches the
    // system.
    ds_tap_set_suppress(false);
    EXPECT_FALSE(moduleState().tracking);
    EXPECT_TRUE(platform.switching().gesture(swipe(2)));
}

TEST(DesktopSwitchPost, AsksTheSessionAndReportsItsAnswer) {
    sim::SimPlatform platform;
    EXPECT_TRUE(ds_post_switch(DesktopSide::left));
    platform.switching().switchFails = true;
    EXPECT_FALSE(ds_post_switch(DesktopSide::right));
    // The refused request to the right leaves no entry, so the list still holds just the first
    // switch.
    EXPECT_EQ(platform.switching().posted, QList<DesktopDirection>{DesktopSide::left});
}
