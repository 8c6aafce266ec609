// Telling a trickling connection from a slow but steady one, fed with bytes and time.
#include <gtest/gtest.h>

#include "download/TrickleGuard.h"

namespace {

struct Feeding {
    std::uint64_t bytesPerRead;
    std::uint64_t msBetweenReads;
    int reads;
};

// Feeds the guard as a link would and says after how many reads it gave up (0: never).
int ReadsUntilGivenUp(TrickleGuard& guard, const Feeding& feeding, std::uint64_t& now) {
    for (int read = 1; read <= feeding.reads; ++read) {
        now += feeding.msBetweenReads;
        guard.Feed(feeding.bytesPerRead, now);
        if (guard.GiveUp()) return read;
    }
    return 0;
}

}  // namespace

TEST(TrickleGuard, CutsTricklesAndKeepsSteadyLinks) {
    const struct {
        const char* name;
        Feeding feeding;
        int givenUpAtRead;
    } cases[] = {
        {"a byte every 20 s: cut at the first read past the window", {1, 20000, 100}, 2},
        {"a byte every 100 ms: cut after one window", {1, 100, 100000}, 300},
        {"20 KB/s in 8 KiB reads: never", {8192, 400, 10000}, 0},
        {"34 bytes every second: just enough", {35, 1000, 1000}, 0},
        {"one read of 1 KiB per window: enough", {trickle::kMinBytes, trickle::kWindowMs, 50}, 0},
        {"one read just short of it per window", {trickle::kMinBytes - 1, trickle::kWindowMs, 50}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrickleGuard guard;
        std::uint64_t now = 5000;
        guard.Start(now);
        EXPECT_EQ(ReadsUntilGivenUp(guard, c.feeding, now), c.givenUpAtRead);
    }
}

// A link that was fast and then slows to a trickle is cut within two windows of the change.
TEST(TrickleGuard, ALinkThatSlowsDownIsCutSoonAfter) {
    TrickleGuard guard;
    std::uint64_t now = 0;
    guard.Start(now);
    ASSERT_EQ(ReadsUntilGivenUp(guard, {51200, 100, 1000}, now), 0);
    const std::uint64_t slowedAt = now;
    ASSERT_NE(ReadsUntilGivenUp(guard, {1, 1000, 1000}, now), 0);
    EXPECT_LE(now - slowedAt, 2 * trickle::kWindowMs);
}

// A reconnection that brought fewer than the minimum (a byte, then a stall) was not worth it, so
// that such a server runs out of the fruitless reconnections.
TEST(TrickleGuard, AConnectionIsFruitfulOnlyWithTheMinimum) {
    TrickleGuard guard;
    guard.Start(0);
    EXPECT_FALSE(guard.Fruitful());
    guard.Feed(1, 10);
    EXPECT_FALSE(guard.Fruitful());
    guard.Feed(trickle::kMinBytes - 1, 20);
    EXPECT_TRUE(guard.Fruitful());
    guard.Start(30);
    EXPECT_FALSE(guard.Fruitful());
    EXPECT_FALSE(guard.GiveUp());
}

// Time the user spent paused is not held against the link.
TEST(TrickleGuard, APauseRestartsTheWindow) {
    TrickleGuard guard;
    guard.Start(0);
    guard.Feed(10, 100);
    guard.RestartWindow(10 * trickle::kWindowMs);
    guard.Feed(trickle::kMinBytes, 10 * trickle::kWindowMs + 100);
    guard.Feed(1, 11 * trickle::kWindowMs + 200);
    EXPECT_FALSE(guard.GiveUp());
}
