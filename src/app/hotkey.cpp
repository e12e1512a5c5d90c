/*
 * Registers global keys with the platform's hot-key service and turns each press into a call on
 * AppState or one of its controllers. registerKeys empties the shared tables, installs dispatch as
 * the handler and then registers the keys group by group. The service hands back only an id, so
 * press offers that id to the feature keys, the workspace digits, the window keys and the switcher
 * in turn, while release matters to the switcher and voice keys. Failed registrations gather in
 * the shared tables until the outermost Pass ends and logs them together.
 */
#include "app/hotkey.h"

#include <QHash>
#include <utility>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/key_names.h"
#include "app/log.h"
#include "app/voice.h"
#include "clipboard/clip_deck_controller.h"
#include "clipboard/lumbra_drop_controller.h"
#include "engine/window_manager.h"
#include "finding/drawer_controller.h"
#include "finding/palette_controller.h"
#include "finding/switcher_controller.h"
#include "focus/focus_controller.h"
#include "platform/platform.h"

namespace ordivo::Hotkey {

namespace {

using Direction = GridNavigation::Direction;

constexpr std::uint32_t kControlOption = HotKeyModifier::control | HotKeyModifier::option;
constexpr std::uint32_t kControlOptionShift = kControlOption | HotKeyModifier::shift;
constexpr std::uint32_t kControlOptionCommand = kControlOption | HotKeyModifier::command;

// Positional key codes.
namespace Key {
constexpr std::uint32_t f = 3, g = 5, v = 9, b = 11, w = 13, r = 15, l = 37, k = 40;
constexpr std::uint32_t tab = 48, escape = 53;
constexpr std::uint32_t left = 123, right = 124, down = 125, up = 126;
}  // namespace Key

// What the keys of those codes print, for the log.
QString keyName(std::uint32_t keyCode) {
    // Built on first use. The codes follow key positions, not digit order: 23 prints 5 and 22
    // prints 6.
    static const QHash<std::uint32_t, QString> names = {
        {18, QStringLiteral("1")},
        {19, QStringLiteral("2")},
        {20, QStringLiteral("3")},
        {21, QStringLiteral("4")},
        {23, QStringLiteral("5")},
        {22, QStringLiteral("6")},
        {26, QStringLiteral("7")},
        {28, QStringLiteral("8")},
        {25, QStringLiteral("9")},
        {Key::f, QStringLiteral("F")},
        {Key::g, QStringLiteral("G")},
        {Key::v, QStringLiteral("V")},
        {Key::b, QStringLiteral("B")},
        {Key::w, QStringLiteral("W")},
        {Key::r, QStringLiteral("R")},
        {Key::l, QStringLiteral("L")},
        {Key::k, QStringLiteral("K")},
        {Key::tab, QStringLiteral("Tab")},
        {Key::escape, QStringLiteral("Esc")},
        {Key::left, QStringLiteral("←")},
        {Key::right, QStringLiteral("→")},
        {Key::down, QStringLiteral("↓")},
        {Key::up, QStringLiteral("↑")},
    };
    // A code missing from the table shows as its decimal number, so a new key still gets a usable
    // caption.
    return names.value(keyCode, QString::number(keyCode));
}

// The key code and modifiers serve registration only; afterwards the id alone selects the action.
// An id must therefore be unique across both tables and the switcher and cancel ids.
struct Entry {
    std::uint32_t id;
    std::uint32_t keyCode;
    std::uint32_t modifiers;
};

// Registered before the switcher keys.
constexpr Entry kFeatureKeys[] = {
    {1, Key::g, kControlOption},          {2, Key::k, kControlOption}, {3, Key::w, kControlOption},
    {4, Key::v, kControlOption},          {5, Key::b, kControlOption}, {6, Key::l, kControlOption},
    {voiceId, Key::down, kControlOption},
};

// Registered after them: the digits 1 to 9, then the strip and window keys.
constexpr Entry kWorkspaceAndWindowKeys[] = {
    {11, 18, kControlOption},
    {12, 19, kControlOption},
    {13, 20, kControlOption},
    {14, 21, kControlOption},
    {15, 23, kControlOption},
    {16, 22, kControlOption},
    {17, 26, kControlOption},
    {18, 28, kControlOption},
    {19, 25, kControlOption},
    {30, Key::left, kControlOption},
    {31, Key::right, kControlOption},
    {32, Key::left, kControlOptionShift},
    {33, Key::right, kControlOptionShift},
    {34, Key::r, kControlOption},
    {35, Key::up, kControlOptionShift},
    {36, Key::down, kControlOptionShift},
    {37, Key::f, kControlOption},
    {50, Key::left, kControlOptionCommand},
    {51, Key::right, kControlOptionCommand},
    {52, Key::up, kControlOptionCommand},
    {53, Key::down, kControlOptionCommand},
};

// A key another client holds, by id and caption.
struct Lost {
    // Lets lostCaptions recognise neighbouring workspace keys without reading the caption.
    std::uint32_t id;
    QString caption;
};

struct Tables {
    // One entry per table key, 7 feature keys and then 21 others, with failed ones left empty so
    // positions still match the tables.
    QList<std::optional<HotKeyRef>> refs;
    // Being non-empty is what marks the switcher as on, even when both entries failed.
    QList<std::optional<HotKeyRef>> switcherRefs;
    std::optional<HotKeyRef> cancelRef;
    // A session without global hot keys says so once, not once per key.
    bool saidUnavailable = false;
    // The keys lost during the registration pass under way (`passes` deep).
    QList<Lost> lost;
    int passes = 0;
};

Tables& tables() {
    static Tables instance;
    return instance;
}

// Safe to repeat: the reference is emptied after use, and a key that never registered is skipped.
void unregister(std::optional<HotKeyRef>& ref) {
    if (ref) Platform::current().hotKeys().unregisterHotKey(*ref);
    ref.reset();
}

bool isWorkspaceKey(std::uint32_t id) {
    return id >= 11 && id <= 19;
}

// The lost keys in registration order; three or more workspace keys in a row
// read as a range ("Ctrl+Alt+1 … Ctrl+Alt+9").
QStringList lostCaptions(const QList<Lost>& lost) {
    QStringList out;
    // With ids 11, 12, 13 and 40 lost, the first round stops at end = 3 and gives one range; the
    // next starts at 40 and gives a single caption.
    for (qsizetype i = 0; i < lost.size();) {
        qsizetype end = i + 1;
        // Each id is compared with the one before it, so a workspace key that did register breaks
        // the run.
        while (end < lost.size() && isWorkspaceKey(lost[i].id) && isWorkspaceKey(lost[end].id) &&
               lost[end].id == lost[end - 1].id + 1)
            ++end;
        if (end - i >= 3) {
            out.append(lost[i].caption + QStringLiteral(" … ") + lost[end - 1].caption);
        } else {
            // A run of two is not shortened: only its first key is taken here, and the second gets
            // its own round.
            end = i + 1;
            out.append(lost[i].caption);
        }
        i = end;
    }
    return out;
}

// One registration pass (start-up, the switcher setting, the switcher's
// cancel key). A window manager usually holds several of the keys at once;
// besides the line per key, the pass ends with one line that names them all.
class Pass {
  public:
    Pass() { ++tables().passes; }
    ~Pass() {
        // An inner pass leaves its losses to the outer one. During registerKeys the switcher keys
        // thus appear in the same closing line as the tables.
        if (--tables().passes > 0) return;
        // Emptied as it is read, so the next pass does not report these keys again.
        const QList<Lost> lost = std::exchange(tables().lost, {});
        if (lost.isEmpty()) return;
        const QString keys = lostCaptions(lost).join(QStringLiteral(", "));
        Log::info(lost.size() == 1
                      ? QStringLiteral("atajos: no se pudo registrar %1 (lo tiene otra app o el "
                                       "gestor de ventanas)")
                            .arg(keys)
                      : QStringLiteral("atajos: no se pudieron registrar %1 (los tiene otra app "
                                       "o el gestor de ventanas)")
                            .arg(keys));
    }
    // A copy would lower the depth on destruction without having raised it.
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
};

void registerAll(const auto& entries) {
    // Failures are appended too, as empty entries.
    for (const Entry& e : entries) tables().refs.append(registerKey(e.id, e.keyCode, e.modifiers));
}

// Control-Option with a letter: the features that open and close panels.
bool pressFeature(AppState& state, std::uint32_t id) {
    switch (id) {
        case 1:
            // Every mode other than off counts as on, so the key switches any of them off.
            state.setMode(state.mode() == AppState::Mode::off ? AppState::Mode::windows
                                                              : AppState::Mode::off);
            // The slot selection is cleared in both directions.
            state.setSelectedSlots({});
            return true;
        case 2:
            if (state.palette().isOpen()) {
                state.palette().close();
            } else {
                state.palette().open();
            }
            return true;
        case 3:
            state.drawer().toggle();
            return true;
        case 4:
            if (state.clipDeck().isOpen()) {
                state.clipDeck().close();
            } else {
                state.clipDeck().open();
            }
            return true;
        case 5:
            state.lumbraDrop().toggle();
            return true;
        case 6:
            state.focus().toggle();
            return true;
        case voiceId:
            VoiceController::shared().press();
            return true;
        default:
            return false;
    }
}

// The strip under the pointer or holding the focused window; nothing without one.
void onShortcutStrip(WindowManager& windows, const std::function<void(const QUuid&)>& act) {
    // With no strip nothing is called, yet pressWindow still reports the key as handled.
    if (const std::optional<QUuid> strip = windows.stripForShortcut()) act(*strip);
}

bool pressWindow(WindowManager& windows, std::uint32_t id) {
    switch (id) {
        case 30:
        case 31:
            onShortcutStrip(
                windows, [&](const QUuid& strip) { windows.stripStep(strip, id == 30 ? -1 : 1); });
            return true;
        case 34:
            onShortcutStrip(windows, [&](const QUuid& strip) { windows.cycleStripWidth(strip); });
            return true;
        case 32:
            windows.moveFocused(Direction::left);
            return true;
        case 33:
            windows.moveFocused(Direction::right);
            return true;
        case 35:
            windows.moveFocused(Direction::up);
            return true;
        case 36:
            windows.moveFocused(Direction::down);
            return true;
        case 37:
            windows.freeFocused();
            return true;
        case 50:
            windows.swapFocused(Direction::left);
            return true;
        case 51:
            windows.swapFocused(Direction::right);
            return true;
        case 52:
            windows.swapFocused(Direction::up);
            return true;
        case 53:
            windows.swapFocused(Direction::down);
            return true;
        default:
            return false;
    }
}

void press(std::uint32_t id) {
    // A key can arrive while there is no shared state; it is then dropped.
    if (!AppState::hasShared()) return;
    AppState& state = AppState::shared();
    // This covers every press, the voice and switcher keys included. release does not repeat the
    // check.
    if (!state.axTrusted()) return;
    if (pressFeature(state, id)) return;
    if (id >= 11 && id <= 19) {
        // Ids 11 to 19 become workspaces 1 to 9.
        state.switchWorkspace(int(id) - 10);
        return;
    }
    if (pressWindow(state.windows(), id)) return;
    SwitcherController& switcher = state.switcher();
    if (id == switcherForwardId || id == switcherBackwardId) {
        // The argument is true for the backward key.
        switcher.step(id == switcherBackwardId);
    } else if (id == cancelId && switcher.active()) {
        switcher.finish(false);
    }
}

// A held voice key ends the dictation it started; a tap leaves it running
// until the next press.
void release(std::uint32_t id) {
    // Both directions share one path, as the release does not depend on which way the step went.
    if (id == switcherForwardId || id == switcherBackwardId) {
        if (AppState::hasShared()) AppState::shared().switcher().keyReleased();
        return;
    }
    if (id != voiceId) return;
    VoiceController& voice = VoiceController::shared();
    // Only a running dictation can be ended here, and only past the threshold: released 0.30 s
    // after the press it goes on, after 0.40 s it finishes.
    if (voice.listening() && Platform::current().loop().now() - voice.pressedAt() > kVoiceHold) {
        voice.finish();
    }
}

}  // namespace

void registerKeys() {
    // Must come before the Pass: resetting later would zero its depth, and the nested pass in
    // setSwitcher would then report on its own. The old references are dropped without being
    // unregistered.
    tables() = Tables();
    const Pass pass;
    HotKeys& keys = Platform::current().hotKeys();
    // Set before the first registration, so no registered key is without a handler.
    keys.setHandler([](std::uint32_t id, bool released) { dispatch(id, released); });
    registerAll(kFeatureKeys);
    // Its place between the two tables fixes where the switcher keys stand in the line of lost
    // keys.
    setSwitcher(Platform::current().defaults().get(Keys::altTab));
    registerAll(kWorkspaceAndWindowKeys);
}

std::optional<HotKeyRef> registerKey(std::uint32_t id, std::uint32_t keyCode,
                                     std::uint32_t modifiers) {
    const HotKeyRegistration result =
        Platform::current().hotKeys().registerHotKey(id, keyCode, modifiers);
    // A status of ok without a reference is treated as a failure.
    if (result.status == HotKeyStatus::ok && result.ref) return result.ref;
    if (result.status == HotKeyStatus::unavailable) {
        // Returns before the lost list is touched, so a session without hot keys gets this single
        // line and no list of names.
        if (!std::exchange(tables().saidUnavailable, true))
            Log::info(QStringLiteral("atajos: este escritorio no ofrece atajos globales"));
        return std::nullopt;
    }
    Log::info(QStringLiteral("atajo %1 no se pudo registrar (%2): otra app lo tiene")
                  .arg(id)
                  .arg(result.status));
    // Outside a pass nothing would empty the list, and the key would turn up in a later, unrelated
    // report.
    if (tables().passes > 0)
        tables().lost.append({id, KeyNames::caption(modifiers, keyName(keyCode))});
    return std::nullopt;
}

void setSwitcher(bool on) {
    QList<std::optional<HotKeyRef>>& refs = tables().switcherRefs;
    // Turning on again after both keys failed does not retry them, since two empty entries still
    // count as on; it takes off and then on.
    if (on == !refs.isEmpty()) return;
    const Pass pass;
    if (!on) {
        for (std::optional<HotKeyRef>& ref : refs) unregister(ref);
        refs.clear();
        return;
    }
    // Braced initialisers run left to right, so the forward key is registered first.
    refs = {
        registerKey(switcherForwardId, Key::tab, HotKeyModifier::option),
        registerKey(switcherBackwardId, Key::tab, HotKeyModifier::option | HotKeyModifier::shift)};
}

void registerCancel() {
    const Pass pass;
    // The earlier registration goes first, so the key is not requested while this program still
    // holds it.
    unregister(tables().cancelRef);
    // A failure leaves this empty, and unregisterCancel then has nothing to do.
    tables().cancelRef = registerKey(cancelId, Key::escape, HotKeyModifier::option);
}

void unregisterCancel() {
    unregister(tables().cancelRef);
}

const QList<std::optional<HotKeyRef>>& refs() {
    return tables().refs;
}

// A view of the live list, which setSwitcher and registerKeys change in place.
const QList<std::optional<HotKeyRef>>& switcherRefs() {
    return tables().switcherRefs;
}

const std::optional<HotKeyRef>& cancelRef() {
    return tables().cancelRef;
}

void dispatch(std::uint32_t id, bool released) {
    if (released) {
        release(id);
    } else {
        press(id);
    }
}

}  // namespace ordivo::Hotkey
