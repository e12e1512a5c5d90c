#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/main_loop.h"

namespace ordivo {

class Executor;

// Writes a store's whole file at most once per interval while its changes
// stream in, off the main thread. A change asks for a save; the save runs
// `interval` seconds after the first change not yet saved, with everything
// changed until then. The main thread only takes a snapshot of the data
// (implicitly shared Qt values copy in constant time); the encoding and the
// atomic write run on the executor. Writes land in the order they were
// asked for: a write that starts after a newer one has landed is dropped, so
// the file always ends with the newest snapshot.
//
// The owner calls `flush` when it goes and when the application quits: the
// executor drops a job that has not started when it shuts down, and a
// change still waiting for its interval would be lost.
class DeferredSave {
  public:
    // Encodes and writes one snapshot; made on the main thread, run on the
    // executor or, by `flush`, on the calling thread. It holds its own copy
    // of what it writes, since the owner's data goes on changing meanwhile.
    using Write = std::function<void()>;
    // Takes the snapshot; an empty Write saves nothing this time.
    using Snapshot = std::function<Write()>;

    DeferredSave(MainLoop& loop, Executor& executor, Snapshot snapshot, double interval = 1.0);
    // Flushes: declare it after the data the snapshot reads.
    ~DeferredSave();
    DeferredSave(const DeferredSave&) = delete;
    DeferredSave& operator=(const DeferredSave&) = delete;

    // The data changed: it reaches the file within the interval.
    void request();
    // A save asked for and not yet written is written now, on this thread,
    // after the write in progress if there is one.
    void flush();
    // Whether a change waits for its interval or for its write to land.
    bool pending() const;

  private:
    // Shared with the jobs, which may outlive the owner.
    struct Order {
        std::mutex mutex;
        // The newest request whose write has landed.
        std::uint64_t written = 0;
        // Runs `write` unless a newer one has landed already.
        void land(std::uint64_t number, const Write& write);
    };
    void start();

    MainLoop& loop_;
    Executor& executor_;
    Snapshot snapshot_;
    double interval_;
    TimerHandle timer_;
    std::uint64_t issued_ = 0;
    std::shared_ptr<Order> order_ = std::make_shared<Order>();
};

}  // namespace ordivo
