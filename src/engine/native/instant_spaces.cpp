#include "engine/native/instant_spaces.h"

#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "app/defaults_keys.h"
#include "app/log.h"
#include "engine/native/desktop_switch.h"
#include "engine/native/swipe_recognizer.h"
#include "platform/desktop_preferences.h"
#include "platform/platform.h"

namespace ordivo::InstantSpaces {

namespace {

using native::DSDirection;

// Control alone, the modifier of the system's own defaults.
constexpr std::uint64_t kControl = 0x40000;
constexpr std::int64_t kLeftArrow = 123;
constexpr std::int64_t kRightArrow = 124;
// How far the fingers go, in pad widths, before a swipe switches.
constexpr double kSwitchDistance = 0.04;

const QString kMoveLeftEntry = QStringLiteral("79");
const QString kMoveRightEntry = QStringLiteral("81");

struct Statics {
    bool tapsInstalled = false;
    bool hasTrackpad = false;
    bool fired = false;
    bool wakeObserved = false;
    bool preferencesObserved = false;
    SwipeRecognizer recognizer;
};

// The feature's state on the current context; a new context starts afresh.
Statics& statics() {
    static std::unique_ptr<Statics> s;
    static std::uint64_t generation = 0;
    const std::uint64_t now = Platform::current().generation();
    if (!s || generation != now) {
        s = std::make_unique<Statics>();
        generation = now;
    }
    return *s;
}

bool setting() {
    return Platform::current().defaults().get(Keys::instantSpaces);
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

bool isMap(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap;
}

// Runs on the key source's thread: the switch itself waits for the main loop.
void keyPressed(DSDirection direction) {
    Platform::current().loop().post([direction] { native::ds_post_switch(direction); });
}

void wake() {
    Statics& s = statics();
    if (s.hasTrackpad) s.hasTrackpad = MultitouchMonitor::shared().start();
    apply(setting());
}

// Once per context, however often the sources fail to install and the
// settings change.
void observeWake() {
    Statics& s = statics();
    if (s.wakeObserved) return;
    s.wakeObserved = true;
    Platform::current()
        .notifications(NotificationCenterKind::Workspace)
        .addObserver(WorkspaceNotification::didWake, [](const Notification&) { wake(); });
}

// Once per context: the desktop's bindings may be read after the feature
// came on, and the user may change them while it runs.
void observePreferences() {
    Statics& s = statics();
    if (s.preferencesObserved) return;
    s.preferencesObserved = true;
    Platform::current().systemPreferences().addObserver([] { refresh(); });
}

void install() {
    Statics& s = statics();
    s.tapsInstalled = native::ds_tap_install() && native::ds_keys_install(&keyPressed);
    s.recognizer.onArm = [] { statics().fired = false; };
    s.recognizer.onChange = [](double dx) { step(dx); };
    MultitouchMonitor::shared().onFrame = [](const TouchFrame& frame) {
        statics().recognizer.handle(frame);
    };
    observeWake();
    observePreferences();
    Log::info(s.tapsInstalled ? QStringLiteral("escritorio instantáneo: taps listos")
                              : QStringLiteral("escritorio instantáneo: taps fallaron"));
}

// A key code the event module can hold, or -1.
std::int32_t moduleKey(std::int64_t key) {
    if (key < std::numeric_limits<std::int32_t>::min() ||
        key > std::numeric_limits<std::int32_t>::max()) {
        return -1;
    }
    return std::int32_t(key);
}

}  // namespace

void refresh() {
    Statics& s = statics();
    const bool on = setting() && Platform::current().ax().isTrusted();
    if (on && !s.tapsInstalled) {
        install();
        if (!s.tapsInstalled) {
            // Without the sources this turns everything off.
            apply(true);
            return;
        }
    }
    if (on) {
        if (!s.hasTrackpad) s.hasTrackpad = MultitouchMonitor::shared().start();
        apply(true);
        return;
    }
    if (s.hasTrackpad) {
        MultitouchMonitor::shared().stop();
        s.hasTrackpad = false;
    }
    apply(false);
}

void apply(bool on) {
    Statics& s = statics();
    if (!on || !s.tapsInstalled) {
        native::ds_tap_set_suppress(false);
        native::ds_keys_configure(false, -1, 0, -1, 0);
        return;
    }
    // The system's swipe is held back only while our own recogniser runs.
    native::ds_tap_set_suppress(s.hasTrackpad);
    const QVariant dict = Platform::current().systemPreferences().value(
        PreferenceNames::symbolicHotKeysDomain, PreferenceNames::symbolicHotKeys);
    const QVariantMap hotKeys = isMap(dict) ? dict.toMap() : QVariantMap();
    const std::optional<Shortcut> left = shortcut(hotKeys.value(kMoveLeftEntry), kLeftArrow);
    const std::optional<Shortcut> right = shortcut(hotKeys.value(kMoveRightEntry), kRightArrow);
    native::ds_keys_configure(left || right, left ? moduleKey(left->key) : -1,
                              left ? left->flags : 0, right ? moduleKey(right->key) : -1,
                              right ? right->flags : 0);
}

std::optional<Shortcut> shortcut(const QVariant& entry, std::int64_t defaultKey) {
    const Shortcut fallback{defaultKey, kControl};
    if (!isMap(entry)) return fallback;
    const QVariantMap map = entry.toMap();
    const QVariant enabled = map.value(QStringLiteral("enabled"));
    if (isNumber(enabled) && !enabled.toBool()) return std::nullopt;
    const QVariant value = map.value(QStringLiteral("value"));
    if (!isMap(value)) return fallback;
    const QVariant parameters = value.toMap().value(QStringLiteral("parameters"));
    if (parameters.typeId() != QMetaType::QVariantList) return fallback;
    const QVariantList list = parameters.toList();
    if (list.size() <= 2 || !std::all_of(list.cbegin(), list.cend(), isNumber)) return fallback;
    return Shortcut{list[1].toLongLong(), list[2].toULongLong()};
}

void step(double dx) {
    Statics& s = statics();
    if (s.fired) return;
    // Natural scrolling (on unless the user turned it off) moves the
    // content with the fingers: fingers going left bring the right desktop.
    const QVariant natural = Platform::current().systemPreferences().value(
        PreferenceNames::globalDomain, PreferenceNames::swipeScrollDirection);
    if (natural.typeId() != QMetaType::Bool || natural.toBool()) dx = -dx;
    if (std::abs(dx) < kSwitchDistance) return;
    s.fired = true;
    native::ds_post_switch(dx > 0 ? DesktopSide::right : DesktopSide::left);
}

}  // namespace ordivo::InstantSpaces
