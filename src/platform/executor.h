#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/main_loop.h"

namespace ordivo {

// Runs work off the main thread. Results come back through the main loop, so
// a completion always runs on the main thread, on a later turn.
//
// Shutting the executor down (`shutdown`, or destroying it) ends it: a job
// that has not started yet never runs, and the result of a job still running
// is dropped instead of being posted. Shutting down waits for the jobs still
// running, which may reach for the platform's services, unless a job was
// started as one that touches nothing but what it holds (`Job::holdsItsOwn`):
// one waiting on another program or the network is left to end on its own.
// The platform shuts its executor down before its context is uninstalled and
// before its services and loop go, so no job outlives what it touches.
class Executor {
  public:
    Executor() = default;
    virtual ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // What a job may touch. `reachesPlatform` jobs are waited for at shutdown.
    enum class Job { reachesPlatform, holdsItsOwn };

    void run(std::function<void()> work, Job job = Job::reachesPlatform);

    // Runs `work` in the background and hands its result to `done` on `loop`.
    template <typename T>
    void run(MainLoop& loop, std::function<T()> work, std::function<void(T)> done,
             Job job = Job::reachesPlatform) {
        run(
            [gate = gate_, &loop, work = std::move(work), done = std::move(done)]() mutable {
                auto result = std::make_shared<T>(work());
                gate->post(loop, [done = std::move(done), result]() { done(std::move(*result)); });
            },
            job);
    }

    // Ends the executor, waiting for the running jobs that reach for the
    // platform. Called again, does nothing.
    void shutdown();

  protected:
    // Starts a job on the implementation's threads.
    virtual void start(std::function<void()> job) = 0;

  private:
    // Shared with the jobs, which may outlive the executor.
    struct Gate {
        std::mutex mutex;
        std::condition_variable idle;
        bool open = true;
        // Jobs running that are waited for at closing.
        int running = 0;
        // Counts the job in while open; false once closed.
        bool enter(Job job);
        void leave(Job job);
        // Posts only while open; closing waits for a post in progress.
        void post(MainLoop& loop, std::function<void()> completion);
        // Closes, then waits for the counted jobs still running.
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
