#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// What one response is taken as, beside its bytes.
struct HttpOffer {
    // In: the bytes already in the partial file; out: the offset the response continues at.
    std::uint64_t resumeOffset = 0;
    std::uint64_t total = 0;  // the resource's announced size, 0 when unknown
    // In: the partial file's validator, sent with the range; out: the response's own (its
    // strong ETag, else its Last-Modified; empty when it has none).
    WString validator;
    // The body is the resource (200 or a 206 at the offset asked for), not a page about it.
    bool isResource = false;
    // A server too busy to answer (503, 429), with its Retry-After as sent (empty when absent).
    bool busy = false;
    WString retryAfter;
};

// The parts of a response that decide what its body is.
struct HttpResponseHead {
    std::uint32_t status = 0;
    WString contentLength;  // as sent; empty when absent
    WString contentRange;
};

// A "Content-Range: bytes FIRST-LAST/TOTAL" value (TOTAL may be "*", giving 0).
struct ContentRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t total = 0;
};
bool ParseContentRange(const WString& text, ContentRange& range);
// A header's decimal value: digits only, at most 64 bits; false for anything else.
bool ParseDecimal64(const WString& text, std::uint64_t& value);

// What a status means: 0 means read the body (offer says what it is), kHttpRestart asks for
// the resource again from its start, kHttpAuthentication for credentials, anything else ends
// the request.
inline constexpr std::uint32_t kHttpRestart = 0xFFFFFFFD;
// Marked apart from the codes that end the request.
inline constexpr std::uint32_t kHttpAuthentication = 0xFFFFFFFF;
std::uint32_t StatusOutcome(const HttpResponseHead& head, HttpOffer& offer);
