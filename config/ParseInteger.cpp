#include "config/ParseInteger.h"

std::int32_t ParseInteger(const WString& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    bool negative = i < text.size() && text[i] == L'-';
    if (negative) ++i;
    if (i < text.size() && text[i] == L'+') ++i;
    // Unsigned arithmetic wraps by definition; the signed form would be undefined on overflow.
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - L'0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}
