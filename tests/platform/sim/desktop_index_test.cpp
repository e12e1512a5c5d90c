/*
 * Puts the simulated desktop through long runs of changes and compares its answers with simpler
 * ones worked out from the stacking order. A repeatable dice picks the changes, so a failure comes
 * back on the next run. One test checks the lists after each change on a single thread; another
 * lets several threads read while the main thread changes windows and desktops. A short test in
 * between covers the recording of accessibility writes.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "app/spaces.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// A fixed pseudo-random sequence, so every run makes the same changes.
class Dice {
  public:
    int roll(int sides) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The upper half is
        // used because the low bits of such a sequence repeat after few steps. From 7 the next
        // state is 3429651764, its upper half is 52332, and a roll of 5 sides gives 2. `sides`
        // must be above zero.
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) % std::uint32_t(sides));
    }

  private:
    std::uint32_t state_ = 7;
};

// Two screens with two desktops each, or one shared set.
void addScreens(sim::Desktop& d) {
    // The screens stand side by side, the second starting at x = 1440. Tests below roll desktop
    // numbers from 1 to 4, so they depend on this making four desktops.
    for (std::uint32_t i = 0; i < 2; ++i) {
        sim::ScreenSetup screen;
        screen.uuid = QStringLiteral("SCREEN-%1").arg(i);
        screen.frame = Rect(1440 * i, 0, 1440, 900);
        const std::uint32_t display = d.addScreen(screen);
        for (int k = 0; k < 2; ++k) {
            sim::DesktopSetup desk;
            desk.uuid = QStringLiteral("DESK-%1-%2").arg(i).arg(k);
            d.addDesktop(display, desk);
        }
    }
}

class DesktopIndex : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    // A reference into `platform`, which therefore has to be declared first.
    sim::Desktop& d = platform.desktop();
    QHash<AXElement, std::int64_t> desktopOf;  // what each added window was put on

    // Every list the desktop answers agrees with one walk of the stacking
    // order (and, for desktops by number, of the windows in creation order).
    void expectListsAgree(const QList<std::int32_t>& pids) {
        const QList<AXElement> z = d.zOrder();
        for (std::int32_t pid : pids) {
            QList<AXElement> mine;
            for (const AXElement& e : z) {
                if (e.ownerPid() == pid) mine.append(e);
            }
            // A failed ASSERT leaves this helper but not the test that called it, so the caller
            // has to check for the failure itself.
            ASSERT_EQ(d.windowsOf(pid), mine) << "pid " << pid;
        }
        const QList<WindowInfo> list = platform.windowServer().windowList(false);
        ASSERT_EQ(list.size(), z.size());
        for (qsizetype i = 0; i < z.size(); ++i) {
            ASSERT_EQ(list[i].number, *d.windowNumber(z[i]));
            ASSERT_EQ(list[i].ownerPid, z[i].ownerPid());
            ASSERT_EQ(list[i].onScreen, d.isOnScreen(z[i]));
        }
        // Ids grow as windows are created, so sorting by id turns the stacking order into creation
        // order.
        QList<AXElement> created = z;
        std::sort(created.begin(), created.end(),
                  [](const AXElement& a, const AXElement& b) { return a.id() < b.id(); });
        for (std::uint32_t n = 500; n < 503; ++n) {
            QVariantList expected;
            for (const AXElement& e : created) {
                // Several windows may carry one number, and each contributes its desktop, repeats
                // included; windows put on desktop 0 are left out. If number 501 went first to a
                // window on desktop 3 and later to one on desktop 1, the answer must be 3, 1.
                if (d.windowNumber(e) == n && desktopOf.value(e) != 0)
                    expected.append(qlonglong(desktopOf.value(e)));
            }
            ASSERT_EQ(d.spacesForWindows({n}).toList(), expected) << "number " << n;
        }
    }
};

}  // namespace

TEST_F(DesktopIndex, ListsFollowTheStackingOrderThroughEveryKindOfChange) {
    addScreens(d);
    QList<std::int32_t> pids;
    for (int i = 0; i < 4; ++i) pids.append(d.launch({}));
    Dice dice;
    for (int step = 0; step < 800; ++step) {
        const QList<AXElement> all = d.zOrder();
        // While there are no windows this is a null element, so raising, closing and focusing must
        // also leave the lists in agreement when given one.
        const AXElement any = all.isEmpty() ? AXElement() : all[dice.roll(int(all.size()))];
        const qsizetype app = dice.roll(int(pids.size()));
        switch (dice.roll(8)) {
            // Adding has two of the eight faces, which lets windows build up despite those that
            // are closed or end with their app.
            case 0:
            case 1: {
                sim::WindowSetup w;
                // Some windows share a number, as after a number is reused.
                if (dice.roll(3) == 0) w.number = 500 + dice.roll(3);
                // 1 to 4 are real desktops and 0 stands for none, which `expectListsAgree` leaves
                // out by number.
                w.desktop = dice.roll(5);
                w.minimized = dice.roll(6) == 0;
                desktopOf.insert(d.addWindow(pids[app], w), *w.desktop);
                break;
            }
            case 2:
                d.raiseWindow(any);
                break;
            case 3:
                d.activate(pids[app]);
                break;
            case 4:
                d.closeWindow(any);
                break;
            case 5:
                d.focusWindow(any);
                break;
            case 6:
                d.terminate(pids[app]);
                // The new app takes the slot of the ended one, so later rolls do not pick a dead
                // pid and the list stays at four.
                pids[app] = d.launch({});
                break;
            case 7: {
                // Started again under its running pid: the windows stay its own.
                sim::AppSetup again;
                again.pid = pids[app];
                d.launch(again);
                break;
            }
        }
        expectListsAgree(pids);
        // Stops at the first disagreement, before further steps bury the change that caused it.
        if (HasFatalFailure()) return;
    }
}

TEST_F(DesktopIndex, WritesAreRecordedOnlyWhenAskedFor) {
    const std::int32_t pid = d.launch({});
    const AXElement w = d.addWindow(pid, {});
    platform.ax().setAttribute(w, QStringLiteral("AXMinimized"), true);
    // The attribute was written before recording was switched on, so it leaves no entry; the raise
    // that follows is the single one expected.
    EXPECT_TRUE(d.axCalls.isEmpty());
    d.recordWrites(true);
    platform.ax().performAction(w, QStringLiteral("AXRaise"));
    ASSERT_EQ(d.axCalls.size(), 1);
    EXPECT_EQ(d.axCalls.first().name, QStringLiteral("AXRaise"));
}

// Readers on other threads (the desktop snapshot, the window list, the
// displays, accessibility reads) while the main thread changes windows and
// desktops. Meant for ThreadSanitizer as much as for the checks it makes.
TEST(DesktopThreads, ReadersOnOtherThreadsSeeWholeStatesWhileTheMainThreadChangesThem) {
    sim::SimPlatform platform;
    sim::Desktop& d = platform.desktop();
    addScreens(d);
    const std::int32_t pid = d.launch({});
    std::atomic<bool> done{false};
    // Readers count bad results instead of asserting, and the main thread checks the total once
    // they have ended.
    std::atomic<int> badReads{0};
    auto reader = [&] {
        int passes = 0;
        // At least one pass is made even if the main thread finishes before this reader gets to
        // run.
        while (!done.load() || passes < 1) {
            ++passes;
            const Spaces::Snapshot snapshot = Spaces::snapshot();
            // Both displays always show one of their desktops.
            if (snapshot.current.size() != 2 || snapshot.byID.size() != 4) ++badReads;
            QSet<std::uint32_t> numbers;
            for (const WindowInfo& w : platform.windowServer().windowList(false)) {
                // No window here is given a number by hand, so a repeated one would mean the list
                // was read halfway through a change.
                if (numbers.contains(w.number)) ++badReads;
                numbers.insert(w.number);
                Spaces::spaceID(w.number);
            }
            if (platform.displays().screens().size() != 2) ++badReads;
            const auto windows = platform.ax().copyAttribute(platform.ax().application(pid),
                                                             QStringLiteral("AXWindows"));
            for (const AXElement& e :
                 windows.value ? std::get<QList<AXElement>>(*windows.value) : QList<AXElement>()) {
                // The window may have been closed since the list was taken, so the results are not
                // checked; the reads are there to overlap with the changes.
                platform.ax().copyAttribute(e, QStringLiteral("AXTitle"));
                platform.ax().copyAttribute(e, QStringLiteral("AXPosition"));
                platform.ax().windowNumber(e);
            }
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) readers.emplace_back(reader);

    Dice dice;
    QList<AXElement> mine;
    for (int step = 0; step < 3000; ++step) {
        switch (dice.roll(5)) {
            case 0:
                mine.append(d.addWindow(pid, {}));
                break;
            case 1:
                if (!mine.isEmpty())
                    d.moveWindow(mine[dice.roll(int(mine.size()))],
                                 Rect(dice.roll(2000), 40, 300, 200));
                break;
            case 2:
                // The element is taken out of `mine` as it is closed, so later moves and title
                // changes go to windows that are still open.
                if (!mine.isEmpty()) d.closeWindow(mine.takeAt(dice.roll(int(mine.size()))));
                break;
            case 3:
                d.switchToDesktop(1 + dice.roll(4));
                break;
            case 4:
                if (!mine.isEmpty())
                    d.setTitle(mine[dice.roll(int(mine.size()))], QString::number(step));
                break;
        }
        // Runs the work waiting on the simulated clock now and then, so that it too overlaps with
        // the readers.
        if (step % 100 == 0) platform.clock().runPending();
    }
    // Must come before the joins, since the readers loop until they see it. They use this
    // function's locals by reference, so they have to be joined before it returns.
    done = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(badReads.load(), 0);
}
