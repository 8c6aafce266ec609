#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "config/ParseInteger.h"

TEST(ParseInteger, ReadsTheLeadingNumber) {
    struct Case {
        const wchar_t* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {L"42", 42},
        {L"  42", 42},
        {L"42abc", 42},
        {L"12 34", 12},
        {L"007", 7},
        {L"-7", -7},
        {L" -7", -7},
        {L"+5", 5},
        {L"-+5", -5},  // minus then plus is accepted
        {L"+-5", 0},   // plus then minus is not
        {L"--5", 0},
        {L"- 5", 0},
        {L"\t42", 0},  // only U+0020 is skipped
        {L"\xA0" L"42", 0},
        {L"", 0},
        {L"-", 0},
        {L"abc", 0},
        {L"\xFF11", 0},  // full-width digit one
        {L"2147483647", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"2147483648", INT_MIN},  // wraps in 32 bits
        {L"4294967295", -1},
        {L"4294967296", 0},
        {L"-4294967295", 1},
        {L"99999999999", 1215752191},  // 99999999999 mod 2^32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInteger(c.text), c.expected);
    }
}

// The wide form reads the same text, wrapping only past 64 bits.
TEST(ParseInteger, TheWideFormHoldsSizesPast4GiB) {
    const struct {
        const wchar_t* text;
        std::int64_t expected;
    } cases[] = {
        {L"4294968296", 4294968296},
        {L" -4294967296x", -4294967296},
        {L"9223372036854775807", INT64_MAX},
        {L"18446744073709551616", 0},  // wraps in 64 bits
        {L"-+5", -5},
        {L"big", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ParseInteger64(c.text), c.expected);
    }
}
