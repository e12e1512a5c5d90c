#pragma once

// The trackpad side of instant desktop switching: the reader of trackpad
// frames and the recogniser that turns three- and four-finger horizontal
// swipes into a displacement.

#include <QHash>
#include <QMutex>
#include <cstdint>
#include <functional>

#include "platform/desktop_switching.h"
#include "platform/geometry.h"
#include "platform/main_loop.h"

namespace ordivo {

class SwipeRecognizer final {
  public:
    enum class State { idle, pending, active, ignored };

    std::function<void()> onArm;
    // The horizontal displacement since the swipe became a swipe.
    std::function<void(double)> onChange;

    void handle(const TouchFrame& frame);
    State state() const { return state_; }

  private:
    void arm(const TouchFrame& frame, int n, Point mean);
    // Fingers lifted (idle) or a fifth one down (ignored) end a touch that
    // was being followed; true when it ended.
    bool leaves(int n);
    void pending(int n, Point mean);
    void active(int n, Point mean);

    State state_ = State::idle;
    std::uint64_t device_ = 0;
    int fingerCount_ = 0;
    Point start_;
    double origin_ = 0;
    double lastDX_ = 0;
};

// Reads every trackpad of the session while running and hands the frames
// of three-or-more-finger touches to `onFrame` on the main loop.
class MultitouchMonitor final {
  public:
    static MultitouchMonitor& shared();

    std::function<void(const TouchFrame&)> onFrame;

    // True when at least one device started.
    bool start();
    void stop();

    // Whether a frame of `fingers` fingers from `device` goes on to the main
    // thread: every frame with more than two fingers, and the one frame
    // after such a frame that ends it. Records the count for the device.
    static bool forwards(QHash<std::uint64_t, int>& lastCount, std::uint64_t device, int fingers);

  private:
    void contactCallback(MainLoop& loop, const TouchFrame& frame);

    // Guards `lastCount_`: the frames may come on another thread.
    QMutex lock_;
    QHash<std::uint64_t, int> lastCount_;
};

}  // namespace ordivo
