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
        // Beyond ASCII: what the Windows C runtime calls white space goes, at both ends only.
        {L"\xA0\x1680\x2000\x2005\x200A" L"a\x3000" L"b\x2028\x2029\x202F\x205F\x3000", L"a\x3000" L"b"},
        {L"\x2001\x2002\x2003\x2004" L"a" L"\x2006\x2007\x2008\x2009", L"a"},
        // Look alike but are not: next line, zero-width space, the byte-order mark.
        {L"\x85" L"a\x200B", L"\x85" L"a\x200B"},
        {L"\xFEFF" L"a", L"\xFEFF" L"a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimWhitespace(c.text), c.expected);
    }
}
