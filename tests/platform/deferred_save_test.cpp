// A store's coalesced saves: one write per interval while changes come in,
// writes landing in the order they were asked for whatever order the
// executor runs them in, and a flush that writes what still waits.
#include "platform/deferred_save.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <vector>

#include "platform/executor.h"
#include "platform/sim/virtual_main_loop.h"

using ordivo::DeferredSave;
using ordivo::Executor;
using ordivo::sim::VirtualMainLoop;

namespace {

// Keeps the jobs until the test runs them, in any order.
class HeldJobsExecutor final : public Executor {
  public:
    std::vector<std::function<void()>> jobs;

  protected:
    void start(std::function<void()> job) override { jobs.push_back(std::move(job)); }
};

}  // namespace

TEST(DeferredSave, WritesOncePerIntervalInTheOrderAskedAndFlushesWhatWaits) {
    VirtualMainLoop loop;
    HeldJobsExecutor executor;
    QString data = QStringLiteral("a");
    // What reached the "file", in order.
    QStringList landed;
    {
        DeferredSave saver(
            loop, executor,
            [&] { return DeferredSave::Write([&landed, copy = data] { landed.append(copy); }); },
            1.0);

        // Changes within one interval make one write, of the data as it is then.
        saver.request();
        loop.advance(0.5);
        data = QStringLiteral("b");
        saver.request();
        EXPECT_TRUE(executor.jobs.empty());
        loop.advance(0.5);
        ASSERT_EQ(executor.jobs.size(), 1u);
        EXPECT_TRUE(landed.isEmpty());
        EXPECT_TRUE(saver.pending());

        // The older write, run after the newer one, is dropped.
        data = QStringLiteral("c");
        saver.request();
        loop.advance(1);
        ASSERT_EQ(executor.jobs.size(), 2u);
        executor.jobs[1]();
        executor.jobs[0]();
        EXPECT_EQ(landed, QStringList{QStringLiteral("c")});
        EXPECT_FALSE(saver.pending());

        // A write the executor has not run is written by a flush, once.
        data = QStringLiteral("d");
        saver.request();
        loop.advance(1);
        ASSERT_EQ(executor.jobs.size(), 3u);
        saver.flush();
        executor.jobs[2]();
        saver.flush();
        EXPECT_EQ(landed, (QStringList{QStringLiteral("c"), QStringLiteral("d")}));

        // A change still in its interval when the saver goes is written then.
        data = QStringLiteral("e");
        saver.request();
    }
    EXPECT_EQ(landed.last(), QStringLiteral("e"));
    EXPECT_EQ(landed.size(), 3);
    EXPECT_EQ(loop.pendingCount(), 0);
}
