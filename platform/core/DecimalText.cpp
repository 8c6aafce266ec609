#include "platform/core/DecimalText.h"

WString UnsignedDecimalText(std::uint64_t value) {
    wchar_t digits[24];
    wchar_t* end = digits + 24;
    wchar_t* start = end;
    do {
        *--start = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return WString(start, end);
}

WString DecimalText(std::int64_t value) {
    if (value >= 0) return UnsignedDecimalText(static_cast<std::uint64_t>(value));
    // Negated in unsigned arithmetic, so that the smallest value has a magnitude too.
    return L"-" + UnsignedDecimalText(0 - static_cast<std::uint64_t>(value));
}
