// Local time, tick count and sleeping.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/Time.h"

namespace {

TEST(TimeTest, LocalTimeMatchesTheCLibraryAndHasMilliseconds) {
    const std::time_t before = std::time(nullptr);
    const plat::LocalTime now = plat::GetLocalTime();
    const std::time_t after = std::time(nullptr);
    std::tm expected{};
    localtime_r(&before, &expected);
    // tm_year counts from 1900 and tm_mon from 0, so LocalTime gives the calendar year and a
    // 1-based month.
    EXPECT_EQ(now.year, expected.tm_year + 1900);
    EXPECT_EQ(now.month, expected.tm_mon + 1);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
    EXPECT_GE(now.dayOfWeek, 0);
    EXPECT_LE(now.dayOfWeek, 6);
    // A second between the C library's before and after it.
    const int seconds = now.hour * 3600 + now.minute * 60 + now.second;
    const int expectedSeconds = expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec;
    // Adding 86400 before the modulo keeps the difference non-negative across midnight: now
    // 00:00:00 against 23:59:59 gives (0 - 86399 + 86400) % 86400 = 1.
    EXPECT_LE((seconds - expectedSeconds + 86400) % 86400, after - before);
}

TEST(TimeTest, MillisecondsAdvance) {
    const plat::LocalTime a = plat::GetLocalTime();
    plat::SleepMs(15);
    const plat::LocalTime b = plat::GetLocalTime();
    const long long ta = (a.hour * 3600LL + a.minute * 60 + a.second) * 1000 + a.millisecond;
    const long long tb = (b.hour * 3600LL + b.minute * 60 + b.second) * 1000 + b.millisecond;
    // The 15 ms sleep must show as at least 14 ms, which leaves one millisecond of rounding;
    // adding 86400000 handles a midnight wrap.
    EXPECT_GE((tb - ta + 86400000) % 86400000, 14);
}

TEST(TimeTest, SleepLastsAtLeastItsTimeOnTheTickClock) {
    for (const uint32_t ms : {0u, 1u, 25u}) {
        const uint32_t start = plat::TickCount();
        plat::SleepMs(ms);
        const uint32_t elapsed = plat::TickCount() - start;
        // Allows the tick clock to show one tick less than asked; for 0 ms this check always
        // holds.
        EXPECT_GE(elapsed + 1, ms) << ms;  // one tick of rounding
        EXPECT_LT(elapsed, ms + 1000) << ms;
    }
}

}  // namespace
