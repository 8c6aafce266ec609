// A busy server's Retry-After and the wait the attempt loop takes from it. Fields: the header's
// text, then four bytes of the clock and four of the draw.
#include "download/RetryAfter.h"
#include "download/RetrySchedule.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString text = input.Text();
    std::uint64_t now = 0;
    std::uint32_t random = 0;
    for (int i = 0; i < 4; ++i) now = now << 8 | input.Byte();
    for (int i = 0; i < 4; ++i) random = random << 8 | input.Byte();
    now *= 1000;  // up to the year 138,000: past every date the parser takes

    std::uint64_t seconds = 0;
    const bool parsed = ParseRetryAfter(text, now, seconds);
    std::uint64_t when = 0;
    // A date asks for no more than the time from now to it.
    if (parsed && ParseHttpDate(text, when)) FUZZ_CHECK(seconds == (when > now ? when - now : 0));
    if (!parsed) FUZZ_CHECK(seconds == 0);

    const std::uint32_t retry = random >> 27;
    const std::uint32_t backoff = BackoffWaitMs(retry, random);
    FUZZ_CHECK(backoff <= BackoffCeilingMs(retry) && BackoffCeilingMs(retry) <= retry_schedule::kCapMs);
    std::uint64_t wait = 0;
    if (BusyWaitMs(parsed, seconds, backoff, wait)) {
        // Never sooner than the server asked, never longer than the cap.
        if (parsed) FUZZ_CHECK(wait == seconds * 1000);
        FUZZ_CHECK(wait <= std::uint64_t{retry_schedule::kMaxBusyWaitSeconds} * 1000 || !parsed);
    } else {
        FUZZ_CHECK(parsed && seconds > retry_schedule::kMaxBusyWaitSeconds);
    }
    return 0;
}
