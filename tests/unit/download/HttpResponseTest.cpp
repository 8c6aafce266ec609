// What a response's status, Content-Range and Content-Length make of its body: the resource to
// continue the partial file with, the resource from its start, a page that is never the file,
// or a request from the start again.
#include <gtest/gtest.h>

#include "download/DownloadCodes.h"
#include "download/HttpResponse.h"
#include "support/TestSupport.h"

// Runs two tables of literal header values through ParseContentRange and StatusOutcome, with no
// server or connection involved. The first table checks the parser alone. The second hands the raw
// Content-Length and Content-Range text to StatusOutcome in an HttpResponseHead and reads the
// decision from two places: the returned code and the HttpOffer, which carries the requested
// offset in and the accepted offset out. Rows share no state, and each runs under its own trace so
// that a failure names its row.
TEST(HttpResponse, ContentRangesAreReadInSixtyFourBits) {
    const struct {
        const wchar_t* text;
        bool valid;
        // A total given as "*" is expected as 0.
        ContentRange range;
    } cases[] = {
        {L"bytes 700-2999/3000", true, {700, 2999, 3000}},
        {L"bytes 4294967796-4294968295/4294968296", true, {4294967796u, 4294968295u, 4294968296u}},
        {L"bytes 0-9/*", true, {0, 9, 0}},
        {L"bytes 10-9/20", false, {}},    // ends before it starts
        {L"bytes 0-20/20", false, {}},    // past the total
        {L"bytes */3000", false, {}},     // what a 416 says
        {L"bytes 1-2", false, {}},
        {L"items 0-1/2", false, {}},
        {L"bytes -1-2/3", false, {}},
        {L"bytes 0-18446744073709551616/*", false, {}},  // more than 64 bits
        {L"bytes 1-2/3x", false, {}},
        {L"bytes 1-2/", false, {}},
        {L"bytes 1-/3", false, {}},
        {L"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.text));
        ContentRange range{1, 2, 3};
        EXPECT_EQ(ParseContentRange(c.text, range), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(range.first, c.range.first);
        EXPECT_EQ(range.last, c.range.last);
        EXPECT_EQ(range.total, c.range.total);
    }
}

TEST(HttpResponse, OnlyTheResourceAtTheOffsetAskedForContinuesThePartialFile) {
    constexpr std::uint32_t kRead = 0;
    const struct {
        const char* name;
        DWORD status;
        const wchar_t* length;
        const wchar_t* range;
        std::uint64_t offsetIn;
        std::uint32_t outcome;
        std::uint64_t offsetOut;
        std::uint64_t total;
        bool isResource;
    } cases[] = {
        {"200", 200, L"3000", L"", 0, kRead, 0, 3000, true},
        {"200 past 4 GiB", 200, L"4294968296", L"", 0, kRead, 0, 4294968296u, true},
        {"200 to a range: from the start", 200, L"3000", L"", 700, kRead, 0, 3000, true},
        // Nothing says a partial file as long as the resource holds its bytes: it comes again.
        {"200 to a complete partial file", 200, L"3000", L"", 3000, kRead, 0, 3000, true},
        {"200 to a longer partial file", 200, L"3000", L"", 5000, kRead, 0, 3000, true},
        {"206 at the offset", 206, L"2300", L"bytes 700-2999/3000", 700, kRead, 700, 3000, true},
        {"206 without Content-Length", 206, L"", L"bytes 700-2999/3000", 700, kRead, 700, 3000, true},
        {"206 past 4 GiB", 206, L"500", L"bytes 4294967796-4294968295/4294968296", 4294967796u, kRead,
         4294967796u, 4294968296u, true},
        {"206 of unknown total", 206, L"", L"bytes 700-2999/*", 700, kRead, 700, 0, true},
        {"206 elsewhere", 206, L"3000", L"bytes 0-2999/3000", 700, kHttpRestart, 700, 0, false},
        {"206 without Content-Range", 206, L"2300", L"", 700, kHttpRestart, 700, 0, false},
        {"206 whose length contradicts its range", 206, L"100", L"bytes 700-2999/3000", 700, kHttpRestart, 700,
         0, false},
        {"206 unasked, not at 0", 206, L"2300", L"bytes 700-2999/3000", 0, kRead, 0, 2300, false},
        {"416 to a range", 416, L"40", L"bytes */3000", 3000, kHttpRestart, 3000, 0, false},
        {"416 unasked", 416, L"40", L"", 0, kRead, 0, 40, false},
        {"503", 503, L"40", L"", 0, kRead, 0, 40, false},
        {"503 to a range", 503, L"40", L"", 700, kRead, 0, 40, false},
        {"302 not followed", 302, L"0", L"", 0, kRead, 0, 0, false},
        {"308 not followed", 308, L"40", L"", 0, kRead, 0, 40, false},
        {"bad Content-Length", 200, L"12x", L"", 0, kRead, 0, 0, true},
        {"404", 404, L"40", L"", 0, download_code::NotFound, 0, 0, false},
        {"304", 304, L"", L"", 0, download_code::NotModified, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponseHead head{c.status, c.length, c.range};
        HttpOffer offer;
        offer.resumeOffset = c.offsetIn;
        offer.isResource = !c.isResource;
        EXPECT_EQ(StatusOutcome(head, offer), c.outcome);
        EXPECT_EQ(offer.resumeOffset, c.offsetOut);
        if (c.outcome == kRead) {
            EXPECT_EQ(offer.total, c.total);
        }
        EXPECT_EQ(offer.isResource, c.isResource);
    }
}
