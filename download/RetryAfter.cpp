#include "download/RetryAfter.h"

#include "platform/core/AsciiText.h"

namespace {

// The digits of text[0, count) as a number; -1 when one is not a digit.
int Digits(const wchar_t* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return -1;
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

// The index of the three letters at text among names (three letters each, run together), or -1.
int NameIndex(const wchar_t* text, const wchar_t* names) {
    for (int i = 0; names[3 * i]; ++i)
        if (text[0] == names[3 * i] && text[1] == names[3 * i + 1] && text[2] == names[3 * i + 2]) return i;
    return -1;
}

// Days from 1970-01-01 to a date of the Gregorian calendar (years 1970 to 9999).
std::int32_t DaysFromCivil(std::int32_t year, std::int32_t month, std::int32_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int32_t era = year / 400;
    const std::int32_t yearOfEra = year - era * 400;
    const std::int32_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

bool ParseHttpDate(std::wstring_view text, std::uint64_t& unixSeconds) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed positions, every other character as in this pattern.
    static constexpr wchar_t kPattern[] = L"www, dd mmm yyyy hh:mm:ss GMT";
    constexpr size_t kLength = sizeof kPattern / sizeof kPattern[0] - 1;
    if (text.size() != kLength) return false;
    const wchar_t* t = text.data();
    for (size_t i = 0; i < kLength; ++i)
        if ((kPattern[i] < L'a' || kPattern[i] > L'z') && t[i] != kPattern[i]) return false;
    const int month = NameIndex(t + 8, L"JanFebMarAprMayJunJulAugSepOctNovDec") + 1;
    const int day = Digits(t + 5, 2);
    const int year = Digits(t + 12, 4);
    const int hour = Digits(t + 17, 2);
    const int minute = Digits(t + 20, 2);
    const int second = Digits(t + 23, 2);
    if (NameIndex(t, L"MonTueWedThuFriSatSun") < 0 || month == 0 || year < 1970 || day < 1 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    // A day past the month's end is no date; a leap second reads as the second after it.
    const std::int32_t days = DaysFromCivil(year, month, day);
    if (day > 28 && DaysFromCivil(year, month, 1) + day - 1 >= DaysFromCivil(year + month / 12, month % 12 + 1, 1))
        return false;
    unixSeconds = static_cast<std::uint64_t>(days) * 86400 + static_cast<std::uint64_t>(hour * 3600 + minute * 60 + second);
    return true;
}

bool ParseRetryAfter(std::wstring_view text, std::uint64_t nowUnixSeconds, std::uint64_t& seconds) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsSpaceOrTab(text[first])) ++first;
    while (last > first && IsSpaceOrTab(text[last - 1])) --last;
    if (first == last) return false;
    if (text[first] >= L'0' && text[first] <= L'9') {
        std::uint64_t result = 0;
        for (size_t i = first; i < last; ++i) {
            const wchar_t c = text[i];
            if (c < L'0' || c > L'9') return false;
            // Past what anyone would wait, the exact number no longer matters.
            result = result > (UINT64_MAX - 9) / 10 ? UINT64_MAX : result * 10 + static_cast<std::uint64_t>(c - L'0');
        }
        seconds = result;
        return true;
    }
    std::uint64_t when = 0;
    if (!ParseHttpDate(text.substr(first, last - first), when)) return false;
    seconds = when > nowUnixSeconds ? when - nowUnixSeconds : 0;
    return true;
}
