#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <latch>
#include <memory>
#include <vector>

#include "platform/executor.h"
#include "platform/qt_main_loop.h"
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

// The platform destroys the executor, then the loop. A job still running
// then must neither post into the destroyed loop nor hand its result back;
// under the address sanitizer a post into the freed loop fails this test.
TEST(ThreadPoolExecutor, AJobStillRunningAtShutdownDropsItsCompletion) {
    auto loop = std::make_unique<ordivo::sim::VirtualMainLoop>();
    auto executor = std::make_unique<ordivo::ThreadPoolExecutor>();
    std::latch started(1);
    std::latch release(1);
    bool completed = false;
    executor->run<int>(
        *loop,
        [&] {
            started.count_down();
            release.wait();
            return 7;
        },
        [&](int) { completed = true; });
    started.wait();
    executor.reset();
    loop.reset();
    release.count_down();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(completed);
}
