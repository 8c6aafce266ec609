#include "config/VersionNumber.h"

#include "platform/core/DecimalText.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

constexpr std::int32_t kMaxPart = 2147483647;
constexpr std::int32_t kNoVersionPart = 65535;

}  // namespace

bool ParseVersion(const WString& text, VersionNumber& version) {
    version = VersionNumber{};
    size_t pos = 0;
    const size_t length = text.size();
    auto skipToDigit = [&] {
        while (pos < length && !IsDigit(text[pos])) ++pos;
    };

    skipToDigit();
    if (pos == length) return false;

    std::int32_t count = 0;
    while (pos < length && count < 4) {
        std::int32_t value = 0;
        for (; pos < length && IsDigit(text[pos]); ++pos) {
            const std::int32_t digit = text[pos] - L'0';
            // Tested before multiplying, because signed overflow is undefined. With value
            // 214748364, digit 7 still fits the limit, while digit 8 lowers the bound to 214748363
            // and is refused.
            if (value > (kMaxPart - digit) / 10) {
                version = VersionNumber{};
                return false;
            }
            value = value * 10 + digit;
        }
        version.parts[count++] = value;
        skipToDigit();
    }
    // Anything left after the fourth group is a fifth group, whatever it holds.
    version.count = pos < length ? 5 : count;
    return true;
}

WString FormatVersion(const VersionNumber& version) {
    int last = -1;
    for (int k = 3; k >= 0; --k) {
        const std::int32_t part = version.parts[k];
        if (part != 0 && part != kNoVersionPart) {
            last = k;
            break;
        }
    }
    if (last < 0) return L"0.0.0.0";
    // A version with only a major part still prints two, as in "5.0".
    if (last < 1) last = 1;

    WString text;
    for (int k = 0; k <= last; ++k) {
        if (k > 0) text += L'.';
        text += DecimalText(version.parts[k]);
    }
    return text;
}

int CompareVersions(const VersionNumber& left, const VersionNumber& right) {
    for (size_t k = 0; k < 4; ++k) {
        if (left.parts[k] < right.parts[k]) return -1;
        if (left.parts[k] > right.parts[k]) return 1;
    }
    return 0;
}

bool IsAllZero(const VersionNumber& version) {
    for (std::int32_t part : version.parts)
        if (part != 0) return false;
    return true;
}
