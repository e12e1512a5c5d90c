#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "platform/executor.h"
#include "platform/qt_main_loop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/virtual_main_loop.h"

using ordivo::TimerHandle;
using ordivo::sim::VirtualMainLoop;

TEST(VirtualMainLoop, RunsInDueOrderThenSchedulingOrder) {
    VirtualMainLoop loop;
    std::vector<int> order;
    loop.after(2.0, [&] { order.push_back(3); });
    loop.after(1.0, [&] { order.push_back(1); });
    loop.after(1.0, [&] { order.push_back(2); });
    loop.post([&] { order.push_back(0); });
    EXPECT_TRUE(order.empty()) << "nothing runs before the clock is advanced";
    loop.advance(1.5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(loop.now(), 1.5);
    loop.advance(0.5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(VirtualMainLoop, WorkScheduledWhileAdvancingRunsAtItsOwnTime) {
    VirtualMainLoop loop;
    std::vector<std::pair<double, int>> seen;
    loop.after(1.0, [&] {
        seen.emplace_back(loop.now(), 1);
        loop.after(0.5, [&] { seen.emplace_back(loop.now(), 2); });
        loop.post([&] { seen.emplace_back(loop.now(), 3); });
        loop.after(5.0, [&] { seen.emplace_back(loop.now(), 4); });
    });
    loop.advance(2.0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(1.0, 1));
    EXPECT_EQ(seen[1], std::make_pair(1.0, 3));
    EXPECT_EQ(seen[2], std::make_pair(1.5, 2));
    EXPECT_EQ(loop.pendingCount(), 1);
}

TEST(VirtualMainLoop, CancellingAndRepeating) {
    VirtualMainLoop loop;
    int once = 0, repeats = 0;
    TimerHandle cancelled = loop.after(1.0, [&] { ++once; });
    TimerHandle repeating;
    repeating = loop.every(1.0, [&] {
        if (++repeats == 3) repeating.cancel();  // a timer may stop itself
    });
    EXPECT_TRUE(cancelled.active());
    cancelled.cancel();
    cancelled.cancel();  // idempotent
    EXPECT_FALSE(cancelled.active());
    loop.advance(10);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeats, 3);
    EXPECT_FALSE(repeating.active());

    TimerHandle oneShot = loop.after(1, [] {});
    loop.advance(1);
    EXPECT_FALSE(oneShot.active()) << "a one-shot that ran is no longer active";
    EXPECT_FALSE(TimerHandle().active());
}

TEST(VirtualMainLoop, DateFollowsTheVirtualClock) {
    VirtualMainLoop loop(1000.0);
    loop.advance(2.5);
    EXPECT_DOUBLE_EQ(loop.dateNow(), 1002.5);
}

TEST(VirtualMainLoop, ExecutorHandsResultsBackThroughTheLoop) {
    VirtualMainLoop loop;
    ordivo::InlineExecutor executor;
    int result = 0;
    executor.run<int>(
        loop, [] { return 42; }, [&](int v) { result = v; });
    EXPECT_EQ(result, 0) << "the completion waits for the main loop";
    loop.runPending();
    EXPECT_EQ(result, 42);
}

TEST(QtMainLoop, PostAfterEveryAndCancelOnTheEventLoop) {
    ordivo::QtMainLoop loop;
    ordivo::ThreadPoolExecutor executor;
    std::vector<int> order;
    int ticks = 0;
    loop.post([&] { order.push_back(1); });
    TimerHandle cancelled = loop.after(0.01, [&] { order.push_back(99); });
    cancelled.cancel();
    loop.after(0.02, [&] { order.push_back(2); });
    TimerHandle repeating;
    repeating = loop.every(0.005, [&] {
        if (++ticks == 3) repeating.cancel();
    });
    bool backgroundDone = false;
    executor.run<int>(
        loop, [] { return 7; }, [&](int v) { backgroundDone = v == 7; });

    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && !(order.size() >= 2 && ticks >= 3 && backgroundDone))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(backgroundDone);
}

// The platform shuts its executor down before its services and loop go. A
// job still running then may still be reaching for them: shutting down
// waits for it, and its result is dropped instead of posted into the loop
// (under the address sanitizer a post into the freed loop fails this test).
// A job that holds its own data is left to end on its own, and one queued
// after the shutdown never runs.
TEST(ThreadPoolExecutor, ShutdownWaitsForTheJobsThatReachThePlatformAndDropsTheirResults) {
    auto loop = std::make_unique<ordivo::sim::VirtualMainLoop>();
    auto executor = std::make_unique<ordivo::ThreadPoolExecutor>();
    std::latch started(2);
    std::latch release(1);
    std::latch ownRelease(1);
    std::atomic<bool> finished = false;
    bool completed = false;
    executor->run<int>(
        *loop,
        [&] {
            started.count_down();
            release.wait();
            finished = true;
            return 7;
        },
        [&](int) { completed = true; });
    executor->run<int>(
        *loop,
        [&] {
            started.count_down();
            ownRelease.wait();
            return 8;
        },
        [&](int) { completed = true; }, ordivo::Executor::Job::holdsItsOwn);
    started.wait();
    // Let go from another thread while the shutdown gets under way: without
    // its wait it would be over before the job finished.
    {
        const std::jthread releaser([&] { release.count_down(); });
        executor.reset();
        EXPECT_TRUE(finished);
    }
    loop.reset();
    bool ranAfter = false;
    ordivo::ThreadPoolExecutor closed;
    closed.shutdown();
    closed.run([&] { ranAfter = true; });
    ownRelease.count_down();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(ranAfter);
}

// Background work reaches for the current context: a job still running when
// its platform goes finds the platform still installed, with its services.
TEST(ThreadPoolExecutor, AJobRunningWhenItsPlatformGoesStillFindsIt) {
    ordivo::sim::SimPlatform::Options options;
    options.realTime = true;
    auto platform = std::make_unique<ordivo::sim::SimPlatform>(options);
    std::latch started(1);
    std::latch release(1);
    std::atomic<bool> found = false;
    platform->executor().run([&] {
        started.count_down();
        release.wait();
        (void)ordivo::Platform::current().paths().home();
        found = true;
    });
    started.wait();
    {
        const std::jthread releaser([&] { release.count_down(); });
        platform.reset();
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(ordivo::Platform::installed());
}
