#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

#include "platform/desktop_switching.h"

namespace ordivo::sim {

// Desktop switching on the simulated desktop: records the switches asked
// for, the combinations taken and the events swallowed; tests press keys,
// make gestures and touch the trackpads through it. Fault switches make
// each service fail.
class SimDesktopSwitching final : public DesktopSwitching {
  public:
    bool postSwitch(DesktopDirection direction) override;
    bool installKeySource(const QString& threadName, KeyHandler handler) override;
    void setKeyCombinations(const QList<KeyCombination>& keys) override;
    bool installGestureSource(const QString& threadName, GestureHandler handler) override;
    bool startTouchFrames(FrameHandler handler) override;
    void stopTouchFrames() override;

    // --- Fault switches and the session's hardware.
    bool switchFails = false;
    bool keySourceFails = false;
    bool gestureSourceFails = false;
    // Trackpads attached; none: the touch frames cannot start.
    int trackpads = 0;

    // --- What happened.
    QList<DesktopDirection> posted;
    QList<KeyCombination> keys;
    // Threads the installed sources run on, gestures first when both are.
    QStringList threads;
    // Key and gesture events that the sources swallowed, in order.
    QList<InputEvent> swallowed;
    int touchStarts = 0;
    bool touching() const { return bool(frames_); }

    // --- Input, as a device makes it.
    // A key down or up; true when the key source swallowed it (only the
    // taken combinations reach the source).
    bool key(const InputEvent& event);
    // A gesture or dock-control event: what the system gets of it (none:
    // swallowed).
    TapResult gesture(const InputEvent& event);
    // A trackpad frame, handed to the reader while it runs.
    void touch(const TouchFrame& frame);

  private:
    KeyHandler keyHandler_;
    GestureHandler gestureHandler_;
    FrameHandler frames_;
    QSet<int> down_;
};

}  // namespace ordivo::sim
