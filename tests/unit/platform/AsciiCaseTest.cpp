#include <gtest/gtest.h>

#include "platform/core/AsciiCase.h"
#include "support/TestSupport.h"

// Only A to Z fold: letters beyond ASCII stay apart whatever the locale, and the neighbours of
// the two alphabets ("@", "[", "`", "{") are no letters.
TEST(AsciiCase, OnlyTheAsciiLettersFold) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
    } cases[] = {
        {L"TRUE", L"true", true},   {L"HkLm", L"HKLM", true},    {L"true", L"tru", false},
        {L"", L"", true},           {L"@[", L"`{", false},       {L"\u00C9", L"\u00E9", false},
        {L"\u212A", L"k", false},   {L"\u0130", L"i", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.a));
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal);
    }
}

TEST(AsciiCase, PrefixesCompareWithoutCase) {
    EXPECT_TRUE(StartsWithNoCase(L"HTTP://host/x", L"http://"));
    EXPECT_TRUE(StartsWithNoCase(L"file:", L"FILE:"));
    EXPECT_TRUE(StartsWithNoCase(L"x", L""));
    EXPECT_FALSE(StartsWithNoCase(L"http:/", L"http://"));
    EXPECT_FALSE(StartsWithNoCase(L"https://", L"http://"));
}
