#pragma once
#include <cstdint>

// When the attempt loop tries again. Thousands of machines often start one package in the
// same minute against one server or proxy: attempts that follow one another at once make an
// overloaded server's trouble feed itself. Every retry therefore waits a random time between
// 0 and min(cap, base * 2^n) ("full jitter", which spreads a crowd of clients that all failed
// at the same moment), and a server that names its own wait is given exactly that.
namespace retry_schedule {
// 1 s keeps a lone client's first retry after a brief hiccup nearly as quick as before; 30 s
// is about the silence limit of one attempt, so no single wait outlasts an attempt. With the
// least retry count of 6 the ceilings are 1, 2, 4, 8, 16 and 30 s: a dead host costs at most
// 61 s more than before, about 30 s on average.
inline constexpr std::uint32_t kBaseMs = 1000;
inline constexpr std::uint32_t kCapMs = 30000;
// A busy server's own wait (Retry-After) is honoured up to this; one that asks for longer is
// given up rather than asked again sooner than it said.
inline constexpr std::uint32_t kMaxBusyWaitSeconds = 120;
// Busy answers waited on in one attempt loop before the answer stands as it is.
inline constexpr int kMaxBusyWaits = 3;
// All waits of one attempt loop together; a wait that would go beyond it ends the loop.
inline constexpr std::uint64_t kMaxWaitingMs = 300000;
}  // namespace retry_schedule

// The ceiling of the wait before retry n (0 for the first retry).
std::uint32_t BackoffCeilingMs(std::uint32_t retry);
// The wait before retry n, drawn from random: uniform in [0, ceiling].
std::uint32_t BackoffWaitMs(std::uint32_t retry, std::uint32_t random);
// A small generator for the draws (xorshift); state must start non-zero.
std::uint32_t NextRandom(std::uint32_t& state);

// The wait before asking a busy server (503, 429) again: its Retry-After when it gave one that
// can be read, else the back-off. False when it asks for more than the cap: not asked again.
bool BusyWaitMs(bool hasRetryAfter, std::uint64_t retryAfterSeconds, std::uint32_t backoffMs, std::uint64_t& waitMs);
