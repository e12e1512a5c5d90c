#pragma once

#include <functional>
#include <memory>

namespace ordivo {

// A handle on scheduled work. Cancelling is idempotent; a handle that was
// never scheduled (default-constructed) is inactive. Copies share the state.
class TimerHandle {
  public:
    TimerHandle() = default;
    void cancel();
    // True while the work is still due (a one-shot that ran is inactive).
    bool active() const;

    struct State {
        bool cancelled = false;
        bool done = false;
        std::function<void()> onCancel;  // lets an implementation free its timer
    };
    explicit TimerHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    const std::shared_ptr<State>& state() const { return state_; }

  private:
    std::shared_ptr<State> state_;
};

// The application's single main loop. Every delay of the system goes through
// it so that tests run on a virtual clock instead of sleeping.
class MainLoop {
  public:
    virtual ~MainLoop() = default;

    // Monotonic seconds since an arbitrary start.
    virtual double now() const = 0;
    // Wall-clock time as seconds since 2001-01-01 00:00:00 UTC.
    virtual double dateNow() const = 0;

    // Runs `work` on a later turn of the loop, after what is already queued.
    // Safe to call from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` once, `seconds` from now (never before the next turn).
    virtual TimerHandle after(double seconds, std::function<void()> work) = 0;
    // Runs `work` every `seconds` until the handle is cancelled.
    virtual TimerHandle every(double seconds, std::function<void()> work) = 0;
};

}  // namespace ordivo
