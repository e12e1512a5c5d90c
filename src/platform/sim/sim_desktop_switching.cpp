/*
 * Stands in for the system's desktop switching: requests are written to public lists, and input
 * made by a test runs through the installed handlers. A source must be installed before key or
 * gesture can swallow anything, and keys also need their combinations set.
 */
#include "platform/sim/sim_desktop_switching.h"

#include <algorithm>

namespace ordivo::sim {

bool SimDesktopSwitching::postSwitch(DesktopDirection direction) {
    if (switchFails) return false;
    posted.append(direction);
    return true;
}

bool SimDesktopSwitching::installKeySource(const QString& threadName, KeyHandler handler) {
    // A second install succeeds but keeps the first handler and adds no thread, even with the
    // fault switch on.
    if (keyHandler_) return true;
    if (keySourceFails) return false;
    keyHandler_ = std::move(handler);
    threads.append(threadName);
    return true;
}

void SimDesktopSwitching::setKeyCombinations(const QList<KeyCombination>& combinations) {
    keys = combinations;
}

bool SimDesktopSwitching::installGestureSource(const QString& threadName, GestureHandler handler) {
    if (gestureHandler_) return true;
    if (gestureSourceFails) return false;
    gestureHandler_ = std::move(handler);
    threads.append(threadName);
    return true;
}

bool SimDesktopSwitching::startTouchFrames(FrameHandler handler) {
    // Counts failed starts too.
    ++touchStarts;
    if (trackpads <= 0) return false;
    frames_ = std::move(handler);
    return true;
}

void SimDesktopSwitching::stopTouchFrames() {
    frames_ = nullptr;
}

bool SimDesktopSwitching::key(const InputEvent& event) {
    if (!keyHandler_) return false;
    const bool release = event.type == EventType::KeyUp;
    // A key whose press the source swallowed stays with it until released,
    // even when its combination is no longer taken.
    const bool taken =
        (release && down_.remove(event.keyCode)) ||
        std::any_of(keys.cbegin(), keys.cend(), [&](const KeyCombination& k) {
            // A release matches on the key code alone, since the modifiers may have been let go
            // first.
            return k.keyCode == event.keyCode &&
                   (release || k.modifierFlags == (event.modifierFlags & combinationFlags));
        });
    if (!taken || !keyHandler_(event)) return false;
    // Only a press the handler swallowed is remembered, so its release reaches the handler even
    // after the combinations change.
    if (!release) down_.insert(event.keyCode);
    swallowed.append(event);
    return true;
}

TapResult SimDesktopSwitching::gesture(const InputEvent& event) {
    // Without a source the event passes through unchanged.
    if (!gestureHandler_) return event;
    TapResult result = gestureHandler_(event);
    if (!result) swallowed.append(event);
    return result;
}

void SimDesktopSwitching::touch(const TouchFrame& frame) {
    if (frames_) frames_(frame);
}

}  // namespace ordivo::sim
