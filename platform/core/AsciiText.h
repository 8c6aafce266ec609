#pragma once

// Character classes of the ASCII texts the configuration holds (codes, pins, digests), the same
// whatever the locale or code page.

constexpr bool IsSpaceOrTab(wchar_t c) { return c == L' ' || c == L'\t'; }

constexpr bool IsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}
