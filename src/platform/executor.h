#pragma once

#include <functional>
#include <memory>

#include "platform/main_loop.h"

namespace ordivo {

// Runs work off the main thread. Results come back through the main loop, so
// a completion always runs on the main thread, on a later turn.
class Executor {
  public:
    virtual ~Executor() = default;
    virtual void run(std::function<void()> work) = 0;

    // Runs `work` in the background and hands its result to `done` on `loop`.
    template <typename T>
    void run(MainLoop& loop, std::function<T()> work, std::function<void(T)> done) {
        run([&loop, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<T>(work());
            loop.post([done = std::move(done), result]() { done(std::move(*result)); });
        });
    }
};

// Qt's global thread pool.
class ThreadPoolExecutor final : public Executor {
  public:
    using Executor::run;
    void run(std::function<void()> work) override;
};

// Runs the work at once on the calling thread (tests). Completions still go
// through the main loop.
class InlineExecutor final : public Executor {
  public:
    using Executor::run;
    void run(std::function<void()> work) override { work(); }
};

}  // namespace ordivo
