#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/main_loop.h"

namespace ordivo::sim {

// A main loop on a virtual clock. Nothing runs until the test advances time:
// `advance(s)` runs, in order of due time (then of scheduling), everything
// that falls due up to now + s, including work scheduled while it runs.
class VirtualMainLoop final : public MainLoop {
  public:
    // `startDate` is the wall-clock date (seconds since 2001) at virtual time 0.
    explicit VirtualMainLoop(double startDate = 800000000.0);

    double now() const override;
    double dateNow() const override;
    void post(std::function<void()> work) override;
    TimerHandle after(double seconds, std::function<void()> work) override;
    TimerHandle every(double seconds, std::function<void()> work) override;

    // Moves the clock forward, running what falls due.
    void advance(double seconds);
    // Runs everything due now (posted work and zero delays) without moving the clock.
    void runPending() { advance(0); }
    // How many items are scheduled and not cancelled.
    int pendingCount() const;

  private:
    struct Item {
        std::shared_ptr<TimerHandle::State> state;
        std::function<void()> work;
        double interval = -1;  // >= 0 for repeating work
    };
    using Key = std::pair<double, std::uint64_t>;
    TimerHandle schedule(double due, double interval, std::function<void()> work);

    mutable std::recursive_mutex mutex_;
    std::map<Key, Item> queue_;
    std::uint64_t sequence_ = 0;
    double now_ = 0;
    double startDate_;
};

}  // namespace ordivo::sim
