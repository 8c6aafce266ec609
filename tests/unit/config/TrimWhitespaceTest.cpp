/*
 * Checks that white space, vertical tab and form feed included, goes from both ends while inner
 * blanks stay, and that the control character U+001F is kept.
 */
#include <gtest/gtest.h>

#include "config/TrimWhitespace.h"

TEST(TrimWhitespace, RemovesWideWhiteSpaceAtBothEndsOnly) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"", L""},
        {L"abc", L"abc"},
        {L" \t\r\n\v\f", L""},
        {L" \t\r\n\v\fabc\f\v\n\r\t ", L"abc"},
        {L"  a b\tc  ", L"a b\tc"},
        {L"\x1F" L"a", L"\x1F" L"a"},  // a control character that is not white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimWhitespace(c.text), c.expected);
    }
}
