// Critical sections, events and the periodic timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/PeriodicTimer.h"
#include "platform/Time.h"

namespace {

using plat::CriticalSection;
using plat::Event;
using plat::PeriodicTimer;

// Waits for a state another thread brings about, for a minute at most.
template <typename Condition>
void WaitUntil(Condition condition) {
    // Counts polling rounds rather than elapsed time: up to 60000 rounds of a 1 ms sleep, longer
    // if sleeps overrun. It returns silently when the condition never comes true, so the caller's
    // next EXPECT has to catch that case.
    for (int waited = 0; !condition() && waited < 60000; waited += 1) {
        plat::SleepMs(1);
    }
}

TEST(CriticalSectionTest, HolderMayEnterAgainAndOthersWaitUntilFullyLeft) {
    CriticalSection section;
    section.Enter();
    // The section is now held twice by this thread, so another thread needs two Leave calls before
    // it can get in.
    section.Enter();  // nested: must not deadlock
    std::atomic<bool> otherGotIt{false};
    std::thread other([&] {
        // The lock's constructor blocks here until the section is fully released, and the lock
        // leaves the section when the lambda ends.
        plat::CriticalSectionLock lock(section);
        otherGotIt = true;
    });
    section.Leave();
    // The 50 ms gives the other thread time to try to enter; the next check can only show that it
    // did not get in during that time.
    plat::SleepMs(50);
    EXPECT_FALSE(otherGotIt) << "entered twice, left once: still held";
    // The second Leave releases the section, so the other thread can take it and join can return.
    section.Leave();
    other.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(CriticalSectionTest, SerialisesReadModifyWrite) {
    CriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Four threads add 20000 each, 4 x 20000 = 80000; any lost update from an unserialised
            // increment would leave the final count lower.
            for (int i = 0; i < 20000; ++i) {
                plat::CriticalSectionLock lock(section);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 80000);
}

// One table row: the event's mode and initial state, and what two successive zero-timeout waits
// must return.
struct EventCase {
    const char* name;
    Event::Mode mode;
    bool initial;
    bool firstWait;
    bool secondWait;
};

class EventModeTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventModeTest, WaitsFollowTheResetMode) {
    const EventCase& c = GetParam();
    Event event(c.mode, c.initial);
    // Wait(0) only polls; a successful wait on an auto-reset event clears it, which is why
    // AutoSetReleasesOne expects false on the second poll.
    EXPECT_EQ(event.Wait(0), c.firstWait);
    EXPECT_EQ(event.Wait(0), c.secondWait);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EventModeTest,
    ::testing::Values(EventCase{"ManualSetStaysSet", Event::Mode::ManualReset, true, true, true},
                      EventCase{"AutoSetReleasesOne", Event::Mode::AutoReset, true, true, false},
                      EventCase{"ManualClear", Event::Mode::ManualReset, false, false, false},
                      EventCase{"AutoClear", Event::Mode::AutoReset, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventTest, ResetClearsAManualEvent) {
    Event event(Event::Mode::ManualReset, true);
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, TimedWaitGivesUpAfterItsTime) {
    Event event(Event::Mode::ManualReset);
    const uint32_t start = plat::TickCount();
    EXPECT_FALSE(event.Wait(60));
    // TickCount is uint32_t, so the unsigned subtraction stays right across a wrap; 59 instead of
    // 60 allows one tick of rounding.
    EXPECT_GE(plat::TickCount() - start, 59u);
}

TEST(EventTest, InfiniteWaitEndsWhenAnotherThreadSets) {
    Event event(Event::Mode::AutoReset);
    std::thread setter([&] {
        plat::SleepMs(30);
        event.Set();
    });
    EXPECT_TRUE(event.Wait(plat::kInfinite));
    setter.join();
    EXPECT_FALSE(event.IsSet()) << "auto-reset event clears when it releases its waiter";
}

TEST(EventTest, ManualEventReleasesEveryWaiterAutoEventOnlyOne) {
    for (const auto mode : {Event::Mode::ManualReset, Event::Mode::AutoReset}) {
        Event event(mode);
        std::atomic<int> started{0};
        std::atomic<int> released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i) {
            waiters.emplace_back([&] {
                ++started;
                if (event.Wait(2000)) {
                    ++released;
                }
            });
        }
        // `started` is raised before Wait is called, so the extra 50 ms gives all three threads
        // time to block inside Wait before Set.
        WaitUntil([&] { return started == 3; });
        plat::SleepMs(50);
        event.Set();
        for (auto& waiter : waiters) {
            waiter.join();
        }
        // A manual-reset event stays set and releases all 3 waiters; an auto-reset one releases
        // only 1, and the other two end through their 2000 ms timeout.
        EXPECT_EQ(released, mode == Event::Mode::ManualReset ? 3 : 1);
    }
}

TEST(PeriodicTimerTest, TicksAtItsPeriodUntilStopped) {
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(timer.Start(20, [&] { ++ticks; }));
    EXPECT_TRUE(timer.Running());
    // A second Start on a running timer returns false and leaves the first callback running.
    EXPECT_FALSE(timer.Start(20, [] {})) << "already running";
    // A busy machine may make ticks late, never early.
    WaitUntil([&] { return ticks >= 5; });
    timer.Stop();
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    const int atStop = ticks;
    EXPECT_GE(atStop, 5);
    // Ticks are never early, so a 20 ms period allows at most elapsed / 20 + 1 ticks, e.g. 130 ms
    // allows 7.
    EXPECT_LE(atStop, elapsedMs / 20 + 1) << elapsedMs << " ms";
    plat::SleepMs(60);
    // 60 ms is three periods, so any tick after Stop would have raised the count.
    EXPECT_EQ(ticks, atStop) << "no tick after Stop() returned";
    EXPECT_FALSE(timer.Running());
}

TEST(PeriodicTimerTest, StopWaitsForARunningTick) {
    PeriodicTimer timer;
    std::atomic<bool> inTick{false};
    std::atomic<bool> tickDone{false};
    ASSERT_TRUE(timer.Start(5, [&] {
        // Only the first tick sleeps; once tickDone is set, later ticks return at once.
        if (tickDone) {
            return;
        }
        inTick = true;
        plat::SleepMs(150);
        tickDone = true;
    }));
    while (!inTick) {
        plat::SleepMs(1);
    }
    timer.Stop();
    // tickDone is set only at the end of the 150 ms sleep, so true here means Stop waited for the
    // tick in progress.
    EXPECT_TRUE(tickDone) << "Stop() returned while the tick still ran";
}

TEST(PeriodicTimerTest, TickMayStopItsTimerAndTheTimerStartsAgain) {
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    ASSERT_TRUE(timer.Start(5, [&] {
        ++ticks;
        // Stop is called from inside the tick itself; the test expects it to return, and no
        // further tick to follow.
        timer.Stop();
    }));
    WaitUntil([&] { return ticks >= 1; });
    // 80 ms is 16 periods; a count still at 1 shows the self-stop took effect.
    plat::SleepMs(80);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Running());
    std::atomic<int> again{0};
    // Start after a self-stop must succeed and tick with the new callback.
    ASSERT_TRUE(timer.Start(5, [&] { ++again; }));
    WaitUntil([&] { return again >= 1; });
    timer.Stop();
    EXPECT_GE(again, 1);
}

TEST(PeriodicTimerTest, RefusesAZeroPeriod) {
    PeriodicTimer timer;
    EXPECT_FALSE(timer.Start(0, [] {}));
    EXPECT_FALSE(timer.Running());
}

}  // namespace
