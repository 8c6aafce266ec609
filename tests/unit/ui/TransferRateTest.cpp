#include <gtest/gtest.h>

#include "ui/TransferRate.h"

TEST(TransferRate, TextsOfSizesAndDurations) {
    const struct {
        std::uint64_t bytes;
        const wchar_t* text;
    } sizes[] = {{0, L"0 B"},          {1023, L"1023 B"},       {1024, L"1.0 KB"},
                 {1536, L"1.5 KB"},    {1048575, L"1023.9 KB"}, {1048576, L"1.0 MB"},
                 {5ull << 30, L"5.0 GB"}, {3ull << 50, L"3072.0 TB"}};
    for (const auto& c : sizes) EXPECT_EQ(ByteCountText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(DurationText(59), L"59 s");
    EXPECT_EQ(DurationText(185), L"3 min 5 s");
    EXPECT_EQ(DurationText(7800), L"2 h 10 min");
}

// The line changes once per window at most; the speed appears after the first window, the time
// left only with a known total; a burst moves the speed by a part only.
TEST(TransferRate, UpdatesPerWindowAndSmoothsTheSpeed) {
    TransferRate rate;
    rate.Start(4 * 1048576, 1000);
    EXPECT_FALSE(rate.Add(100 * 1024, 1100));
    EXPECT_EQ(rate.Text(), L"100.0 KB of 4.0 MB");
    EXPECT_TRUE(rate.Add(156 * 1024, 1250));  // 256 KB in 250 ms: 1 MB/s
    EXPECT_EQ(rate.speed(), 1048576u);
    EXPECT_EQ(rate.Text(), L"256.0 KB of 4.0 MB, 1.0 MB/s, 4 s left");
    EXPECT_FALSE(rate.Add(0, 1300));
    // A window with four times the rate lifts the speed by a third of the difference.
    EXPECT_TRUE(rate.Add(1048576, 1500));
    EXPECT_EQ(rate.speed(), 2u * 1048576);
    // A stalled window lowers it the same way, never to nothing at once.
    EXPECT_TRUE(rate.Add(0, 1750));
    EXPECT_GT(rate.speed(), 0u);
    // A clock that goes back counts as a new window, not as a division by zero.
    EXPECT_FALSE(rate.Add(10, 500));

    TransferRate unknown;
    unknown.Start(0, 0);
    unknown.Add(2048, 500);
    EXPECT_EQ(unknown.Text(), L"2.0 KB, 4.0 KB/s");
}
