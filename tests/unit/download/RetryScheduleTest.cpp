// When the attempt loop tries again: the back-off's ceilings and draws, and a busy server's wait.
#include <gtest/gtest.h>

#include <set>

#include "download/RetrySchedule.h"

TEST(RetrySchedule, CeilingsDoubleFromTheBaseUpToTheCap) {
    const struct {
        std::uint32_t retry;
        std::uint32_t ceiling;
    } cases[] = {{0, 1000}, {1, 2000}, {4, 16000}, {5, 30000}, {6, 30000}, {40, 30000}, {0xFFFFFFFF, 30000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retry);
        EXPECT_EQ(BackoffCeilingMs(c.retry), c.ceiling);
    }
}

// Full jitter: any wait from 0 up to the ceiling itself, never beyond.
TEST(RetrySchedule, DrawsCoverZeroToTheCeiling) {
    for (std::uint32_t retry : {0u, 3u, 9u}) {
        SCOPED_TRACE(retry);
        const std::uint32_t ceiling = BackoffCeilingMs(retry);
        EXPECT_EQ(BackoffWaitMs(retry, 0), 0u);
        EXPECT_EQ(BackoffWaitMs(retry, ceiling), ceiling);
        EXPECT_EQ(BackoffWaitMs(retry, 0xFFFFFFFF), 0xFFFFFFFFu % (ceiling + 1));
        std::uint32_t state = 12345;
        for (int i = 0; i < 1000; ++i) EXPECT_LE(BackoffWaitMs(retry, NextRandom(state)), ceiling);
    }
}

// Clients started together must not wait alike: different seeds give different sequences, and a
// zero seed does not stick at zero.
TEST(RetrySchedule, TheGeneratorSpreadsItsDraws) {
    std::uint32_t zero = 0;
    EXPECT_NE(NextRandom(zero), 0u);
    std::set<std::uint32_t> waits;
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        std::uint32_t state = seed;
        waits.insert(BackoffWaitMs(5, NextRandom(state)));
    }
    EXPECT_GT(waits.size(), 40u);
}

TEST(RetrySchedule, ABusyServerIsGivenTheWaitItAskedForUpToTheCap) {
    const struct {
        const char* name;
        bool hasRetryAfter;
        std::uint64_t seconds;
        bool retried;
        std::uint64_t waitMs;
    } cases[] = {
        {"no Retry-After: the back-off", false, 0, true, 777},
        {"seconds", true, 5, true, 5000},
        {"now", true, 0, true, 0},
        {"at the cap", true, retry_schedule::kMaxBusyWaitSeconds, true, retry_schedule::kMaxBusyWaitSeconds * 1000},
        {"past the cap: not asked sooner", true, retry_schedule::kMaxBusyWaitSeconds + 1, false, 0},
        {"huge", true, UINT64_MAX, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t wait = 0;
        EXPECT_EQ(BusyWaitMs(c.hasRetryAfter, c.seconds, 777, wait), c.retried);
        if (c.retried) {
            EXPECT_EQ(wait, c.waitMs);
        }
    }
}
