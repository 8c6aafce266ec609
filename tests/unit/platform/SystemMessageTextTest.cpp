/*
 * Looks up one code that has a system text and several that have none. Without a text the code is
 * written as a signed 32-bit number: 0xE0000022 is 3758096418, and minus 4294967296 that gives
 * -536870878.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/core/SystemMessageText.h"

TEST(SystemMessageText, GivesTheSystemTextWithItsLineBreak) {
    std::wstring text = SystemMessageText(ERROR_ACCESS_DENIED);
    ASSERT_GT(text.size(), 1u);
    EXPECT_EQ(text.back(), L'\n');
    EXPECT_NE(text.find_first_not_of(L"\r\n"), std::wstring::npos);
}

TEST(SystemMessageText, FallsBackToTheSignedDecimalCode) {
    struct Case {
        uint32_t code;
        const wchar_t* expected;
    } cases[] = {
        {12029, L"12029"},  // WinINet's texts are not in the system table
        {0xE0000022u, L"-536870878"},
        {0xE0000008u, L"-536870904"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SystemMessageText(c.code), c.expected);
    }
}
