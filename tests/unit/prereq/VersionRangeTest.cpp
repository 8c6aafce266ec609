/*
 * Checks how a version is judged against a lower and an upper bound, first for one parsed version
 * and then for a list of candidate texts. InRange works on parsed values, so its tests turn bounds
 * and versions into numbers first, while AnyInRange is handed the raw text of both. In the tables
 * a row is one call with its expected verdict, and the trace message names the row that failed.
 * The last test puts the two functions side by side on a bound that they treat differently.
 */
#include <gtest/gtest.h>

#include <vector>

#include "prereq/VersionRange.h"

namespace {

// Does not check that the text parsed, so a mistyped version in a table shows up as a wrong
// verdict and not as a failure here.
VersionNumber Parsed(const wchar_t* text) {
    VersionNumber version;
    ParseVersion(text, version);
    return version;
}

}  // namespace

TEST(InRange, BothBoundsInclusiveAndTwoKindsOfUnsetBound) {
    struct Case {
        const wchar_t* verMin;
        const wchar_t* verMax;
        const wchar_t* version;
        bool inRange;
    } cases[] = {
        {L"", L"", L"0.0.0.1", true},
        {L"0.0.0.0", L"0.0.0.0", L"123.4", true},
        {L"65535.65535.65535.65535", L"65535.65535.65535.65535", L"123.4", true},
        {L"65535.65535.65535.65535", L"", L"1.0", true},  // all 65535 is unset for this test
        {L"0.65535", L"", L"0.1", false},                 // a mixture is a set bound
        {L"1.0", L"", L"0.9.9.9", false},
        {L"1.0", L"", L"1.0.0.0", true},
        {L"1.0", L"", L"1.0.0.1", true},
        {L"", L"2.5", L"2.5.0.0", true},
        {L"", L"2.5", L"2.5.0.1", false},
        {L"", L"2.5", L"2.4.99999", true},
        {L"1.2", L"1.4", L"1.3.7", true},
        {L"1.2", L"1.4", L"1.10", false},  // parts compare as numbers
        {L"1.2", L"1.4", L"1.1.999", false},
        {L"3.0", L"2.0", L"2.5", false},  // crossed bounds accept nothing
        {L"abc", L"", L"0.0.0.0", true},  // an unparsable bound is zero, so unset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.verMin << ", " << c.verMax << "] " << c.version);
        EXPECT_EQ(InRange(ParseVersionRange(c.verMin, c.verMax), Parsed(c.version)), c.inRange);
    }
}

// With signed parts the leading -1 is below the bound's leading 0, which decides before the 5s
// matter. Compared as unsigned, -1 would be the largest value and the version would pass.
TEST(InRange, ComparesSignedParts) {
    VersionRange range = ParseVersionRange(L"0.0.0.1", L"");
    VersionNumber negative;
    negative.parts = {-1, 5, 5, 5};
    EXPECT_FALSE(InRange(range, negative));
}

TEST(AnyInRange, SkipsZeroCandidatesAndAcceptsTheFirstInRange) {
    struct Case {
        const wchar_t* verMin;
        const wchar_t* verMax;
        std::vector<WString> candidates;
        bool accepted;
    } cases[] = {
        {L"1.0", L"", {L"0", L"abc", L"1.5"}, true},
        {L"1.0", L"", {L"0", L"abc"}, false},
        {L"", L"", {L"abc"}, true},         // no bounds: any candidate counts, whatever its text
        {L"", L"", {}, false},              // but there must be one
        {L"1.0", L"2.0", {}, false},
        {L"1.0", L"2.0", {L"2.0.0.1", L"0.9", L"2.0"}, true},
        {L"1.0", L"2.0", {L"2.0.0.1", L"0.9"}, false},
        {L"", L"2.0", {L"0.0.0.0", L"0.1"}, true},  // 0.0.0.0 is skipped, 0.1 is below the upper bound
        {L"", L"2.0", {L"0.0.0.0"}, false},
        {L"", L"2.0", {L"99999999999"}, false},  // an unparsable number is skipped
        {L"none", L"n/a", {L"abc"}, true},        // unparsable bounds are unset
        {L"4.0", L"", {L"4.0.30319", L"2.0.50727"}, true},
        {L"v4.0", L"", {L"v2.0.50727"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.verMin << ", " << c.verMax << "] over " << c.candidates.size()
                                        << " candidates");
        EXPECT_EQ(AnyInRange(c.verMin, c.verMax, c.candidates), c.accepted);
    }
}

TEST(AnyInRange, TreatsAll65535AsARealBoundUnlikeInRange) {
    const wchar_t* high = L"65535.65535.65535.65535";
    EXPECT_TRUE(InRange(ParseVersionRange(high, L""), Parsed(L"1.0")));
    EXPECT_FALSE(AnyInRange(high, L"", {L"1.0"}));
    EXPECT_TRUE(AnyInRange(high, L"", {L"65535.65535.65535.65535"}));
    // As an upper bound the value cannot tell the two readings apart, since 1.0 lies below it
    // whether it is set or not.
    EXPECT_TRUE(AnyInRange(L"", high, {L"1.0"}));
}
