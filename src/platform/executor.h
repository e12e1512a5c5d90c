#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/main_loop.h"

namespace ordivo {

// Runs work off the main thread. Results come back through the main loop, so
// a completion always runs on the main thread, on a later turn.
//
// Destroying the executor shuts it down: a job that has not started yet
// never runs, and a job still running keeps running but its result is
// dropped instead of being posted. The platform destroys the executor before
// the loop, so no completion ever reaches a loop that is gone. What the work
// itself touches must outlive it.
class Executor {
  public:
    Executor() = default;
    virtual ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    void run(std::function<void()> work);

    // Runs `work` in the background and hands its result to `done` on `loop`.
    template <typename T>
    void run(MainLoop& loop, std::function<T()> work, std::function<void(T)> done) {
        run([gate = gate_, &loop, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<T>(work());
            gate->post(loop, [done = std::move(done), result]() { done(std::move(*result)); });
        });
    }

  protected:
    // Starts a job on the implementation's threads.
    virtual void start(std::function<void()> job) = 0;

  private:
    // Shared with the jobs, which may outlive the executor.
    struct Gate {
        std::mutex mutex;
        bool open = true;
        bool isOpen();
        // Posts only while open; closing waits for a post in progress.
        void post(MainLoop& loop, std::function<void()> completion);
        void close();
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// Qt's global thread pool.
class ThreadPoolExecutor final : public Executor {
  protected:
    void start(std::function<void()> job) override;
};

// Runs the work at once on the calling thread (tests). Completions still go
// through the main loop.
class InlineExecutor final : public Executor {
  protected:
    void start(std::function<void()> job) override { job(); }
};

}  // namespace ordivo
