// Threads: start, cooperative stop, join with a time-out, no kill.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/Thread.h"
#include "platform/Time.h"

namespace {

using plat::Thread;

TEST(ThreadTest, BodyRunsAndJoinReportsItsEnd) {
    Thread thread;
    std::atomic<bool> ran{false};
    ASSERT_TRUE(thread.Start([&] { ran = true; }));
    EXPECT_TRUE(thread.Join(plat::kInfinite));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(thread.Running());
}

TEST(ThreadTest, StopRequestEndsAPollingBody) {
    Thread thread;
    std::atomic<int> rounds{0};
    ASSERT_TRUE(thread.Start([&] {
        // WaitForStop(5) returns false after about 5 ms without a request, so the body counts a
        // round roughly every 5 ms, and it returns true once RequestStop has been called.
        while (!thread.WaitForStop(5)) {
            ++rounds;
        }
    }));
    // The body polls until asked to stop; a busy machine may start it late.
    for (int waited = 0; rounds == 0 && waited < 5000; waited += 5) {
        plat::SleepMs(5);
    }
    EXPECT_GT(rounds, 0);
    EXPECT_TRUE(thread.Running());
    thread.RequestStop();
    EXPECT_TRUE(thread.StopRequested());
    EXPECT_TRUE(thread.Join(10000));
}

TEST(ThreadTest, JoinTimesOutOnASlowBodyWhichKeepsRunningToItsEnd) {
    Thread thread;
    std::atomic<bool> finished{false};
    std::atomic<bool> release{false};
    ASSERT_TRUE(thread.Start([&] {
        // Ignores stop requests on purpose: runs until the test lets it go
        // (or a minute has passed).
        for (int waited = 0; !release && waited < 60000; waited += 5) {
            plat::SleepMs(5);
        }
        finished = true;
    }));
    thread.RequestStop();
    const uint32_t start = plat::TickCount();
    // Join(30) must return false after at least 29 ms (one tick of rounding), and it leaves the
    // body running.
    EXPECT_FALSE(thread.Join(30));
    EXPECT_GE(plat::TickCount() - start, 29u);
    EXPECT_TRUE(thread.Running()) << "a thread is never killed";
    EXPECT_FALSE(finished);
    // Letting the body end is what allows the unbounded Join to return.
    release = true;
    EXPECT_TRUE(thread.Join(plat::kInfinite));
    EXPECT_TRUE(finished);
}

TEST(ThreadTest, DestructorWaitsForTheBodyBeforeItsDataGoes) {
    auto data = std::make_unique<std::atomic<int>>(0);
    {
        Thread thread;
        ASSERT_TRUE(thread.Start([&] {
            plat::SleepMs(100);
            data->store(7);  // would touch freed memory if the destructor did not wait
        }));
    }
    // The Thread's scope ended before this line; 7 shows its destructor did not return until the
    // body's store was done.
    EXPECT_EQ(data->load(), 7);
}

TEST(ThreadTest, StartsAgainAfterItsBodyEndedButNotWhileRunning) {
    Thread thread;
    std::atomic<int> runs{0};
    ASSERT_TRUE(thread.Start([&] {
        ++runs;
        thread.WaitForStop(plat::kInfinite);
    }));
    // Starting while the first body runs must fail without running the second body, so `runs` ends
    // at 2, not 3.
    EXPECT_FALSE(thread.Start([&] { ++runs; })) << "still running";
    thread.RequestStop();
    ASSERT_TRUE(thread.Join(10000));
    ASSERT_TRUE(thread.Start([&] {
        ++runs;
        // This EXPECT runs on the new thread; a stop request left over from the first run would
        // fail it.
        EXPECT_FALSE(thread.StopRequested()) << "a new start clears the old stop request";
    }));
    EXPECT_TRUE(thread.Join(10000));
    EXPECT_EQ(runs, 2);
}

TEST(ThreadTest, JoinFromTheBodyItselfFailsInsteadOfDeadlocking) {
    Thread thread;
    std::atomic<int> selfJoin{-1};
    // The body joins its own thread; the test expects false (0) instead of a hang, and -1 would
    // mean the body never ran.
    ASSERT_TRUE(thread.Start([&] { selfJoin = thread.Join(plat::kInfinite) ? 1 : 0; }));
    EXPECT_TRUE(thread.Join(10000));
    EXPECT_EQ(selfJoin, 0);
}

TEST(ThreadTest, JoinWithoutStartSucceeds) {
    Thread thread;
    // Join(0) on a thread that was never started returns true at once.
    EXPECT_TRUE(thread.Join(0));
    EXPECT_FALSE(thread.Running());
}

}  // namespace
