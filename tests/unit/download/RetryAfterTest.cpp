// A busy server's Retry-After, in seconds and as an HTTP date, and what is no value at all.
#include <gtest/gtest.h>

#include "download/RetryAfter.h"

namespace {
// Sun, 06 Nov 1994 08:49:37 GMT
constexpr std::uint64_t kNov1994 = 784111777;
}  // namespace

TEST(RetryAfter, ReadsSecondsAndDates) {
    const struct {
        const wchar_t* text;
        std::uint64_t seconds;
    } cases[] = {
        {L"30", 30},
        {L"0", 0},
        {L" \t120 ", 120},
        {L"007", 7},
        {L"99999999999999999999999", UINT64_MAX},  // saturates: still beyond any cap
        {L"Sun, 06 Nov 1994 08:49:37 GMT", 0},            // now
        {L"Sun, 06 Nov 1994 08:50:07 GMT", 30},
        {L"Mon, 07 Nov 1994 08:49:37 GMT", 86400},
        {L"Sat, 05 Nov 1994 08:49:37 GMT", 0},  // past: at once
        {L"Thu, 01 Mar 1996 00:00:00 GMT", 41526623},  // across a leap day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.text).size() << " chars, expect " << c.seconds);
        std::uint64_t seconds = 12345;
        ASSERT_TRUE(ParseRetryAfter(c.text, kNov1994, seconds));
        EXPECT_EQ(seconds, c.seconds);
    }
}

TEST(RetryAfter, MalformedValuesAreNoRetryAfter) {
    const wchar_t* cases[] = {
        L"",
        L"   ",
        L"-5",
        L"+5",
        L"5 s",
        L"1.5",
        L"0x10",
        L"Sun, 06 Nov 1994 08:49:37 UTC",
        L"Sun, 06 Nov 1994 08:49:37",
        L"Sun, 6 Nov 1994 08:49:37 GMT",
        L"sun, 06 Nov 1994 08:49:37 GMT",
        L"Sun, 06 nov 1994 08:49:37 GMT",
        L"Sun, 31 Nov 1994 08:49:37 GMT",
        L"Sun, 29 Feb 1995 08:49:37 GMT",
        L"Sun, 00 Nov 1994 08:49:37 GMT",
        L"Sun, 06 Nov 1994 24:00:00 GMT",
        L"Sun, 06 Nov 1994 08:60:00 GMT",
        L"Sun, 06 Nov 1969 08:49:37 GMT",
        L"Sunday, 06-Nov-94 08:49:37 GMT",
        L"Sun Nov  6 08:49:37 1994",
        L"Sun, 06 Nov 1994 08:49:37 GMT trailing",
    };
    for (const wchar_t* text : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&text - cases));
        std::uint64_t seconds = 12345;
        EXPECT_FALSE(ParseRetryAfter(text, kNov1994, seconds));
        EXPECT_EQ(seconds, 12345u);
    }
}

TEST(RetryAfter, DatesAreSecondsSince1970) {
    const struct {
        const wchar_t* text;
        std::uint64_t unix;
    } cases[] = {
        {L"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {L"Sun, 06 Nov 1994 08:49:37 GMT", kNov1994},
        {L"Tue, 29 Feb 2000 12:00:00 GMT", 951825600},
        {L"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
        {L"Sat, 31 Dec 2016 23:59:60 GMT", 1483228800},  // a leap second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unix);
        std::uint64_t unix = 0;
        ASSERT_TRUE(ParseHttpDate(c.text, unix));
        EXPECT_EQ(unix, c.unix);
    }
}
