#pragma once
#include <cstdint>
#include <string_view>

// The seconds a Retry-After value asks for: a count of seconds, or an HTTP date (the
// "Sun, 06 Nov 1994 08:49:37 GMT" form) taken against now (seconds since 1970, UTC); a date
// already past asks for 0. False for anything else, which is then no Retry-After at all.
bool ParseRetryAfter(std::wstring_view text, std::uint64_t nowUnixSeconds, std::uint64_t& seconds);

// Seconds since 1970 of an HTTP date in that form; false when it is not one.
bool ParseHttpDate(std::wstring_view text, std::uint64_t& unixSeconds);
