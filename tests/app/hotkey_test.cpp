// The global hot keys, pressed on the simulated keyboard.
#include "app/hotkey.h"
#include "app/defaults_keys.h"
#include "app/voice.h"
#include "app_state_fixture.h"
#include "clipboard/lumbra_drop_controller.h"
#include "finding/switcher_controller.h"

namespace ordivo::test {
namespace {

// Flags as they arrive with a key event. Taking or registering a hot key uses the separate
// HotKeyModifier values, so the two kinds must not be mixed.
constexpr std::uint64_t kControlOption = ModifierFlag::control | ModifierFlag::option;

// Key codes name a physical key and not a character, so they follow no numeric or alphabetic
// order.
constexpr int kB = 11, kG = 5, kR = 15, kTab = 48, kEscape = 53, kOptionKey = 58, kLeft = 123,
              kRight = 124, kDown = 125;

class HotkeyTest : public AppStateTest {
  protected:
    // The voice controller outlives every test; each starts and ends without
    // a dictation.
    void SetUp() override { endDictation(); }
    // The dictation ends before the base fixture is taken down, so the shared controller carries
    // nothing over into the next test.
    void TearDown() override {
        endDictation();
        AppStateTest::TearDown();
    }
    static void endDictation() {
        if (VoiceController::shared().listening()) VoiceController::shared().finish();
    }

    // Runs what the key event queued without moving the clock on, so a test that needs a held key
    // advances the time itself between press and release.
    void press(int keyCode, std::uint64_t flags = kControlOption) {
        desk.injectKey(keyCode, true, flags);
        platform.clock().runPending();
    }
    void release(int keyCode, std::uint64_t flags = kControlOption) {
        desk.injectKey(keyCode, false, flags);
        platform.clock().runPending();
    }
    // No simulated time passes between the two halves, which makes this the shortest possible
    // hold.
    void tap(int keyCode, std::uint64_t flags = kControlOption) {
        press(keyCode, flags);
        release(keyCode, flags);
    }

    // A count and not a yes or no, so a key registered twice shows up as 2.
    int registered(std::uint32_t id) const { return desk.registeredHotKeys().count(id); }

    // Nine empty workspaces, the first active.
    WorkspaceLibrary nineWorkspaces() { return seed(QList<QStringList>(9)); }
};

TEST_F(HotkeyTest, DigitsSwitchToTheirWorkspace) {
    const WorkspaceLibrary library = nineWorkspaces();
    launchState();
    // Number 1 last: it is active at launch.
    const struct {
        // Codes 23 and 22 belong to 5 and 6 in that order, and 26, 28, 25 to 7, 8, 9; the table
        // spells out each pair because the number cannot be computed from the code.
        int keyCode;
        int number;
    } cases[] = {{19, 2}, {20, 3}, {21, 4}, {23, 5}, {22, 6}, {26, 7}, {28, 8}, {25, 9}, {18, 1}};
    for (const auto& c : cases) {
        tap(c.keyCode);
        advance(1);
        // The library was copied before the launch, so this compares stored ids: number 1 is
        // items[0].
        EXPECT_EQ(state->library().activeID, library.items[c.number - 1].id) << c.number;
    }
}

TEST_F(HotkeyTest, BTogglesTheLumbraDropPanel) {
    launchState();
    tap(kB);
    EXPECT_TRUE(state->lumbraDrop().isOpen());
    tap(kB);
    EXPECT_FALSE(state->lumbraDrop().isOpen());
}

TEST_F(HotkeyTest, GTogglesTheOverlayOffAndClearsTheSelection) {
    launchState();
    const struct {
        AppState::Mode from;
        AppState::Mode to;
    } cases[] = {
        {AppState::Mode::off, AppState::Mode::windows},
        {AppState::Mode::windows, AppState::Mode::off},
        {AppState::Mode::grid, AppState::Mode::off},
    };
    // From off the key opens the windows mode; from either open mode it goes back to off and never
    // steps from grid to windows.
    for (const auto& c : cases) {
        state->setMode(c.from);
        // Set after the mode, so that only the key press can be what empties it. The id belongs to
        // no slot, and the selection must be cleared all the same.
        state->setSelectedSlots({QUuid::createUuid()});
        tap(kG);
        EXPECT_EQ(state->mode(), c.to) << AppState::caseName(c.from).toStdString();
        EXPECT_TRUE(state->selectedSlots().isEmpty());
    }
}

TEST_F(HotkeyTest, ArrowStepsTheStripUnderThePointer) {
    const QStringList apps = {QStringLiteral("com.example.a"), QStringLiteral("com.example.b"),
                              QStringLiteral("com.example.c")};
    WorkspaceLibrary library = seed({apps});
    Slot strip = Slot::fresh(Rect(0, 0, 1, 1));
    strip.apps = apps;
    strip.mode = SlotMode::strip;
    // Replaces the seeded slots by one strip that fills the screen and holds all three
    // applications. It is saved before launchState so that the state starts from it.
    library.items[0].screens[0].slots = {strip};
    WorkspaceStore::save(library);
    for (const QString& app : apps) launch(app, app.right(1));
    launchState();
    advance(10);
    // The middle of the screen lies inside the strip, which is what makes it the strip the arrow
    // keys step.
    desk.injectMouse(EventType::MouseMoved, Point(960, 540));
    // Gives the steps a known start: the right arrow then goes from index 0 to 1 and the left
    // arrow back to 0.
    state->windows().activate(strip.id, 0);
    advance(1);

    tap(kRight);
    advance(1);
    EXPECT_EQ(state->windows().active.value(strip.id), 1);
    tap(kLeft);
    advance(1);
    EXPECT_EQ(state->windows().active.value(strip.id), 0);
}

// The window keys on a 2 × 2 grid with one application's window in each
// quarter (0 top left, 1 top right, 2 bottom left, 3 bottom right): ⌃⌥⇧ and
// an arrow moves the focused window to the neighbouring quarter, ⌃⌥⌘ and an
// arrow swaps it with that quarter's window, ⌃⌥F frees it.
struct WindowKey {
    // Labels the case in the test output. The press itself is made from keyCode and flags.
    std::uint32_t id;
    int keyCode;
    std::uint64_t flags;
    int from;
    std::optional<int> to;  // none: in no slot
    // Where the window that stood in `to` ends up: none when it stays.
    std::optional<int> neighbourTo;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowKey. Without it a failing case would be shown as raw bytes.
void PrintTo(const WindowKey& key, std::ostream* out) {
    *out << "id " << key.id;
}

class WindowKeyTest : public HotkeyTest, public ::testing::WithParamInterface<WindowKey> {};

constexpr int kF = 3, kUp = 126;
constexpr std::uint64_t kMove = kControlOption | ModifierFlag::shift;
constexpr std::uint64_t kSwap = kControlOption | ModifierFlag::command;

TEST_P(WindowKeyTest, MovesSwapsOrFreesTheFocusedWindow) {
    const WindowKey& key = GetParam();
    const QStringList apps = {QStringLiteral("com.example.a"), QStringLiteral("com.example.b"),
                              QStringLiteral("com.example.c"), QStringLiteral("com.example.d")};
    WorkspaceLibrary library = seed(QList<QStringList>(1));
    QList<QUuid> quarters;
    for (int i = 0; i < apps.size(); ++i) {
        // The remainder picks the column and the quotient the row: i = 2 gives (0, 0.5), the
        // bottom left quarter, as y grows downwards in slot rectangles.
        Slot slot = Slot::fresh(Rect(0.5 * (i % 2), 0.5 * (i / 2), 0.5, 0.5));
        slot.apps = {apps[i]};
        library.items[0].screens[0].slots.append(slot);
        quarters.append(slot.id);
    }
    WorkspaceStore::save(library);
    QList<AXElement> windows;
    // Launched in the order of the slots, so windows[i], apps[i] and quarters[i] belong together
    // and one index serves for all three.
    for (const QString& app : apps) windows.append(desk.windowsOf(launch(app, app)).constFirst());
    launchState();
    advance(10);
    WindowManager& engine = state->windows();
    // Looks the window up afresh at each call, because a key press changes its slot. None means
    // that it stands in no slot; a slot that is not one of the four would give -1.
    const auto quarterOf = [&](int window) -> std::optional<int> {
        const std::optional<QUuid> slot = engine.slotOf(engine.makeWin(windows[window]));
        if (!slot) return std::nullopt;
        return int(quarters.indexOf(*slot));
    };
    // The table's from and to mean something only if each window starts in its own quarter, so the
    // test stops here otherwise.
    for (int i = 0; i < apps.size(); ++i) ASSERT_EQ(quarterOf(i), i);

    desk.focusWindow(windows[key.from]);
    advance(1);
    tap(key.keyCode, key.flags);
    advance(1);
    EXPECT_EQ(quarterOf(key.from), key.to);
    if (key.to) {
        // A move leaves the neighbour where it was: after 3 to 2, window 2 is still in quarter 2
        // and shares it. A swap sends it to the place left free: after 1 to 0, window 0 is in
        // quarter 1.
        EXPECT_EQ(quarterOf(*key.to), key.neighbourTo.value_or(*key.to));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowKeyTest,
    ::testing::Values(WindowKey{32, kLeft, kMove, 3, 2, std::nullopt},
                      WindowKey{33, kRight, kMove, 0, 1, std::nullopt},
                      WindowKey{35, kUp, kMove, 2, 0, std::nullopt},
                      WindowKey{36, kDown, kMove, 1, 3, std::nullopt},
                      WindowKey{37, kF, kControlOption, 0, std::nullopt, std::nullopt},
                      WindowKey{50, kLeft, kSwap, 1, 0, 1}, WindowKey{51, kRight, kSwap, 2, 3, 2},
                      WindowKey{52, kUp, kSwap, 3, 1, 3}, WindowKey{53, kDown, kSwap, 0, 2, 0}));

TEST_F(HotkeyTest, StripKeysDoNothingWithoutAStrip) {
    const std::int32_t editor = launch(QStringLiteral("com.example.editor"), QStringLiteral("a"));
    seed({{QStringLiteral("com.example.editor")}});
    launchState();
    const Rect before = frameOf(editor);
    // The same spot as in the strip test, so the pointer's position cannot be the reason why
    // nothing moves.
    desk.injectMouse(EventType::MouseMoved, Point(960, 540));
    for (const int key : {kRight, kLeft, kR}) tap(key);
    advance(1);
    EXPECT_EQ(frameOf(editor), before);
}

TEST_F(HotkeyTest, ATakenCombinationIsLoggedAndTheRestStillWork) {
    const WorkspaceLibrary library = nineWorkspaces();
    // Has to come before launchState, which makes the registration pass that is to fail.
    desk.takeHotKey(kG, HotKeyModifier::control | HotKeyModifier::option);
    launchState();

    EXPECT_EQ(logCount(QStringLiteral("atajo 1 no se pudo registrar (-9878): otra app lo tiene")),
              1);
    // The space after the word keeps the summary lines, which begin with \"atajos:\", out of the
    // count.
    EXPECT_EQ(logCount(QStringLiteral("atajo ")), 1);
    // In registration order; the switcher keys come right after the feature keys.
    EXPECT_EQ(desk.registeredHotKeys(),
              (QList<std::uint32_t>{2,  3,  4,  5,  6,  7,  40, 41, 11, 12, 13, 14, 15, 16, 17,
                                    18, 19, 30, 31, 32, 33, 34, 35, 36, 37, 50, 51, 52, 53}));
    // 29 ids are registered. Without the two switcher keys, 40 and 41, which have their own list,
    // 27 remain; the failed key keeps an empty entry at the front, which makes 28.
    ASSERT_EQ(Hotkey::refs().size(), 28);
    EXPECT_FALSE(Hotkey::refs()[0].has_value());
    EXPECT_TRUE(Hotkey::refs()[1].has_value());

    tap(kG);
    EXPECT_EQ(state->mode(), AppState::Mode::off);  // the other application has it
    // Code 20 is the digit 3, hence items[2]: a lost key does not shift the others.
    tap(20);
    advance(1);
    EXPECT_EQ(state->library().activeID, library.items[2].id);
}

// The lines that name the keys a registration pass lost.
QStringList lostKeyLines() {
    // The text stops before the ending, so it finds both the singular \"pudo\" and the plural
    // \"pudieron\".
    return logLines().filter(QStringLiteral("atajos: no se pud"));
}

TEST_F(HotkeyTest, EachPassNamesTheKeysItLostOnce) {
    constexpr std::uint32_t controlOption = HotKeyModifier::control | HotKeyModifier::option;
    // Indexed by digit - 1. The codes for 5 and 6 are 23 and 22, so the order here matters.
    const std::uint32_t digitCodes[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    const struct {
        const char* name;
        QList<int> digits;
        QList<std::pair<std::uint32_t, std::uint32_t>> keys;  // key code, modifiers
        QString line;                                         // empty: no line at all
    } cases[] = {
        {"nothing taken", {}, {}, QString()},
        {"one key",
         {},
         {{kG, controlOption}},
         QStringLiteral("atajos: no se pudo registrar Ctrl+Alt+G (lo tiene otra app o el gestor "
                        "de ventanas)")},
        {"what a window manager holds",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {{48, HotKeyModifier::option},
          {kLeft, controlOption},
          {kRight, controlOption | HotKeyModifier::shift}},
         QStringLiteral("atajos: no se pudieron registrar Alt+Tab, Ctrl+Alt+1 … Ctrl+Alt+9, "
                        "Ctrl+Alt+←, Ctrl+Alt+Shift+→ (los tiene otra app o el gestor de "
                        "ventanas)")},
        {"short runs stay apart",
         {1, 2, 4, 5, 6, 9},
         {},
         QStringLiteral("atajos: no se pudieron registrar Ctrl+Alt+1, Ctrl+Alt+2, Ctrl+Alt+4 … "
                        "Ctrl+Alt+6, Ctrl+Alt+9 (los tiene otra app o el gestor de ventanas)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own platform with its own taken keys and log, so neither a key nor a
        // line from an earlier case can reach the next.
        sim::SimPlatform fresh;
        for (const int d : c.digits) fresh.desktop().takeHotKey(digitCodes[d - 1], controlOption);
        for (const auto& [code, modifiers] : c.keys) fresh.desktop().takeHotKey(code, modifiers);
        Hotkey::registerKeys();
        // Three or more neighbouring digits are drawn together and shorter runs are not: 1, 2, 4,
        // 5, 6, 9 becomes 1, 2, 4 … 6, 9. The names follow the registration order, so Alt+Tab
        // stands before the digits although it was taken after them.
        EXPECT_EQ(lostKeyLines(), c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }

    // A later pass says only what it lost itself.
    desk.takeHotKey(48, HotKeyModifier::option | HotKeyModifier::shift);
    // Taken from the start, yet the launch does not report it, as the cancel key is not part of
    // that pass. The line about it appears with registerCancel below.
    desk.takeHotKey(kEscape, HotKeyModifier::option);
    launchState();
    EXPECT_EQ(lostKeyLines(),
              QStringList{QStringLiteral("atajos: no se pudo registrar Alt+Shift+Tab (lo tiene "
                                         "otra app o el gestor de ventanas)")});
    Hotkey::registerCancel();
    ASSERT_EQ(lostKeyLines().size(), 2);
    EXPECT_EQ(lostKeyLines().last(),
              QStringLiteral("atajos: no se pudo registrar Alt+Esc (lo tiene otra app o el gestor "
                             "de ventanas)"));
}

TEST_F(HotkeyTest, WithoutThePermissionAPressDoesNothing) {
    const WorkspaceLibrary library = nineWorkspaces();
    desk.setTrusted(false);
    launchState();
    tap(kG);
    tap(19);
    // The voice key is pressed and not released, so a dictation that had started would still be
    // running at the check.
    press(kDown);
    advance(1);
    EXPECT_EQ(state->mode(), AppState::Mode::off);
    EXPECT_EQ(state->library().activeID, library.items[0].id);
    EXPECT_FALSE(VoiceController::shared().listening());
}

TEST_F(HotkeyTest, OnlyAHeldVoiceKeyEndsTheDictationOnRelease) {
    launchState();
    VoiceController& voice = VoiceController::shared();
    // The two rows enclose the limit: a release after 0.3 leaves the dictation running, one after
    // 0.5 ends it.
    const struct {
        double hold;
        bool listeningAfter;
    } cases[] = {{0.3, true}, {0.5, false}};
    for (const auto& c : cases) {
        press(kDown);
        EXPECT_TRUE(voice.listening());
        advance(c.hold);
        release(kDown);
        EXPECT_EQ(voice.listening(), c.listeningAfter) << c.hold;
        if (c.listeningAfter) {
            tap(kDown);  // the next press ends it
            EXPECT_FALSE(voice.listening());
        }
    }
}

TEST_F(HotkeyTest, AltTabSettingAddsAndRemovesTheSwitcherKeysOnce) {
    launchState();
    Defaults& defaults = platform.defaults();
    const struct {
        const char* step;
        // The steps build on each other, since each finds the setting as the one before left it;
        // their order is part of the test.
        std::function<void()> change;
        int registeredAfter;
    } cases[] = {
        {"on by default", [] {}, 1},
        {"off", [&] { defaults.set(Keys::altTab, false); }, 0},
        {"off again, another key changes", [&] { defaults.set(QStringLiteral("x"), 1); }, 0},
        {"on", [&] { defaults.set(Keys::altTab, true); }, 1},
        {"on again, another key changes", [&] { defaults.set(QStringLiteral("x"), 2); }, 1},
        {"not a Bool counts as on", [&] { defaults.set(QStringLiteral("altTab"), 3); }, 1},
    };
    for (const auto& c : cases) {
        c.change();
        // Runs what is due now without moving the time on, so the keys must follow the setting at
        // once.
        advance(0);
        EXPECT_EQ(registered(Hotkey::switcherForwardId), c.registeredAfter) << c.step;
        EXPECT_EQ(registered(Hotkey::switcherBackwardId), c.registeredAfter) << c.step;
        // Forward and backward make two entries. Together with the counts above, this shows that
        // an unrelated change neither adds the keys a second time nor leaves old entries behind.
        EXPECT_EQ(Hotkey::switcherRefs().size(), 2 * c.registeredAfter) << c.step;
    }
    EXPECT_EQ(logCount(QStringLiteral("atajo ")), 0);
}

TEST_F(HotkeyTest, OptionEscapeCancelsOnlyAnOpenSwitcher) {
    launch(QStringLiteral("org.example.Editor"), QStringLiteral("main.c"));
    launchState();
    SwitcherController& switcher = state->switcher();
    // Called directly, because the cancel key is not registered while the switcher is closed and a
    // simulated press would not get here.
    Hotkey::dispatch(Hotkey::cancelId, false);
    EXPECT_FALSE(switcher.active());
    EXPECT_EQ(registered(Hotkey::cancelId), 0);

    // Alt held: the switcher opens and stays.
    desk.injectKey(kOptionKey, true, ModifierFlag::option);
    tap(kTab, ModifierFlag::option);
    ASSERT_TRUE(switcher.active());
    // The key is held only while the switcher is open: opening registers it, and cancelling below
    // gives it back.
    EXPECT_EQ(registered(Hotkey::cancelId), 1);
    Hotkey::registerCancel();  // drops the earlier key
    EXPECT_EQ(registered(Hotkey::cancelId), 1);
    tap(kEscape, ModifierFlag::option);
    EXPECT_FALSE(switcher.active());
    EXPECT_EQ(registered(Hotkey::cancelId), 0);
    EXPECT_FALSE(Hotkey::cancelRef().has_value());
    EXPECT_EQ(logCount(QStringLiteral("atajo ")), 0);
}

}  // namespace
}  // namespace ordivo::test
