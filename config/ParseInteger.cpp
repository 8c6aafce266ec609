#include "config/ParseInteger.h"

std::int64_t ParseInteger64(const WString& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    bool negative = i < text.size() && text[i] == L'-';
    if (negative) ++i;
    if (i < text.size() && text[i] == L'+') ++i;
    // Unsigned arithmetic wraps by definition; the signed form would be undefined on overflow.
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10u + static_cast<std::uint64_t>(text[i] - L'0');
    if (negative) value = 0u - value;
    return static_cast<std::int64_t>(value);
}

// The low 32 bits of the wide value are exactly the 32-bit wrap-around.
std::int32_t ParseInteger(const WString& text) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ParseInteger64(text))));
}
