#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "config/VersionNumber.h"

namespace {

using Parts = std::array<std::int32_t, 4>;

VersionNumber Version(Parts parts) {
    VersionNumber version;
    version.parts = parts;
    return version;
}

}  // namespace

TEST(ParseVersion, ReadsDigitRunsWhateverSeparatesThem) {
    struct Case {
        const wchar_t* text;
        bool ok;
        Parts parts;
        std::int32_t count;
    } cases[] = {
        {L"", false, {0, 0, 0, 0}, 0},
        {L"none", false, {0, 0, 0, 0}, 0},
        {L"10.0.19041", true, {10, 0, 19041, 0}, 3},
        {L"release 2 build 7", true, {2, 7, 0, 0}, 2},
        {L"1.2.3.4", true, {1, 2, 3, 4}, 4},
        {L"1.2.3.4.5", true, {1, 2, 3, 4}, 5},
        {L"1.2.3.4.", true, {1, 2, 3, 4}, 4},  // a trailing separator is no fifth group
        {L"1.2.3.4 beta", true, {1, 2, 3, 4}, 4},
        {L"1-2", true, {1, 2, 0, 0}, 2},
        {L"1..2", true, {1, 2, 0, 0}, 2},
        {L"1 / 2", true, {1, 2, 0, 0}, 2},
        {L"3a4", true, {3, 4, 0, 0}, 2},
        {L"v-5", true, {5, 0, 0, 0}, 1},  // a minus sign is a separator, not a sign
        {L"007.010", true, {7, 10, 0, 0}, 2},
        {L"0", true, {0, 0, 0, 0}, 1},
        {L"2147483647", true, {2147483647, 0, 0, 0}, 1},
        {L"2147483648", false, {0, 0, 0, 0}, 0},
        {L"1.99999999999", false, {0, 0, 0, 0}, 0},
        {L"1.2.3.99999999999", false, {0, 0, 0, 0}, 0},
        {L"1.2.3.4.99999999999", true, {1, 2, 3, 4}, 5},  // the ignored rest may be anything
        {L"\x0661.2", true, {2, 0, 0, 0}, 1},             // only ASCII digits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text: \"" << c.text << "\"");
        VersionNumber version = Version({9, 9, 9, 9});
        version.count = 9;
        EXPECT_EQ(ParseVersion(c.text, version), c.ok);
        EXPECT_EQ(version.parts, c.parts);
        EXPECT_EQ(version.count, c.count);
    }
}

TEST(FormatVersion, DropsTrailingZeroAndNoVersionPartsButKeepsTwo) {
    struct Case {
        Parts parts;
        const wchar_t* text;
    } cases[] = {
        {{0, 0, 0, 0}, L"0.0.0.0"},
        {{65535, 65535, 65535, 65535}, L"0.0.0.0"},
        {{0, 65535, 0, 65535}, L"0.0.0.0"},
        {{7, 0, 0, 0}, L"7.0"},
        {{1, 2, 3, 0}, L"1.2.3"},
        {{1, 2, 0, 3}, L"1.2.0.3"},
        {{1, 65535, 0, 0}, L"1.65535"},
        {{1, 2, 65535, 65535}, L"1.2"},
        {{0, 5, 0, 0}, L"0.5"},
        {{0, 0, 0, 4}, L"0.0.0.4"},
        {{-1, 0, 0, 0}, L"-1.0"},
        {{2147483647, 1, 2, 3}, L"2147483647.1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parts: " << c.parts[0] << "," << c.parts[1] << "," << c.parts[2] << ","
                                        << c.parts[3]);
        EXPECT_EQ(FormatVersion(Version(c.parts)), c.text);
    }
}

TEST(FormatVersion, PrintsWhatParseVersionReads) {
    for (const wchar_t* text : {L"1.0", L"10.0.19041", L"4.8.3761.1", L"2147483647.0.0.1"}) {
        SCOPED_TRACE(testing::Message() << "text: " << text);
        VersionNumber version;
        ASSERT_TRUE(ParseVersion(text, version));
        EXPECT_EQ(FormatVersion(version), text);
    }
}

TEST(CompareVersions, ComparesPartsInOrderAsSignedNumbers) {
    struct Case {
        Parts left, right;
        int sign;
    } cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},
        {{1, 2, 3, 4}, {1, 2, 3, 5}, -1},
        {{2, 0, 0, 0}, {1, 9, 9, 9}, 1},
        {{1, 10, 0, 0}, {1, 9, 0, 0}, 1},  // numbers, not text
        {{-1, 0, 0, 0}, {0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left[0] << "." << c.left[1] << "." << c.left[2] << "." << c.left[3]
                                        << " vs " << c.right[0] << "." << c.right[1] << "." << c.right[2] << "."
                                        << c.right[3]);
        const int order = CompareVersions(Version(c.left), Version(c.right));
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
    }
}
