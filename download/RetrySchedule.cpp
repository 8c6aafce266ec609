/*
 * Computes waits without sleeping or keeping state; the caller holds the generator's state and
 * counts the retries.
 */
#include "download/RetrySchedule.h"

std::uint32_t BackoffCeilingMs(std::uint32_t retry) {
    std::uint32_t ceiling = retry_schedule::kBaseMs;
    // Doubling stops at the cap, so a large retry cannot overflow: retry 5 reaches 32000 and is
    // cut to 30000.
    for (std::uint32_t n = 0; n < retry && ceiling < retry_schedule::kCapMs; ++n) ceiling *= 2;
    return ceiling < retry_schedule::kCapMs ? ceiling : retry_schedule::kCapMs;
}

std::uint32_t BackoffWaitMs(std::uint32_t retry, std::uint32_t random) {
    return random % (BackoffCeilingMs(retry) + 1);
}

std::uint32_t NextRandom(std::uint32_t& state) {
    // Zero would stay zero through every shift and xor.
    if (state == 0) state = 0x9E3779B9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

bool BusyWaitMs(bool hasRetryAfter, std::uint64_t retryAfterSeconds, std::uint32_t backoffMs, std::uint64_t& waitMs) {
    if (!hasRetryAfter) {
        waitMs = backoffMs;
        return true;
    }
    if (retryAfterSeconds > retry_schedule::kMaxBusyWaitSeconds) return false;
    waitMs = retryAfterSeconds * 1000;
    return true;
}
