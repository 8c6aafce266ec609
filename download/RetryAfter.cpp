#include "download/RetryAfter.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Digits at text[at, at + count) as a number.
bool Digits(const WString& text, size_t at, size_t count, std::uint32_t& value) {
    if (at + count > text.size()) return false;
    std::uint32_t result = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        result = result * 10 + static_cast<std::uint32_t>(text[i] - L'0');
    }
    value = result;
    return true;
}

// The index of text[at, at + 3) in a table of three-letter names, or -1.
int NameIndex(const WString& text, size_t at, const wchar_t* const* names, int count) {
    if (at + 3 > text.size()) return -1;
    for (int i = 0; i < count; ++i)
        if (text.compare(at, 3, names[i]) == 0) return i;
    return -1;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, std::uint32_t month, std::uint32_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month) {
    static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool ParseHttpDate(const WString& text, std::uint64_t& unixSeconds) {
    static constexpr const wchar_t* kWeekdays[] = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};
    static constexpr const wchar_t* kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    constexpr size_t kLength = 29;
    if (text.size() != kLength || NameIndex(text, 0, kWeekdays, 7) < 0 || text.compare(3, 2, L", ") != 0 ||
        text[7] != L' ' || text[11] != L' ' || text[16] != L' ' || text[19] != L':' || text[22] != L':' ||
        text.compare(25, 4, L" GMT") != 0)
        return false;
    const int monthIndex = NameIndex(text, 8, kMonths, 12);
    std::uint32_t day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (monthIndex < 0 || !Digits(text, 5, 2, day) || !Digits(text, 12, 4, year) || !Digits(text, 17, 2, hour) ||
        !Digits(text, 20, 2, minute) || !Digits(text, 23, 2, second))
        return false;
    const auto month = static_cast<std::uint32_t>(monthIndex + 1);
    // A leap second reads as the second after it.
    if (year < 1970 || day == 0 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
        return false;
    const std::int64_t days = DaysFromCivil(year, month, day);
    unixSeconds = static_cast<std::uint64_t>(days) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

bool ParseRetryAfter(const WString& text, std::uint64_t nowUnixSeconds, std::uint64_t& seconds) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    if (first == last) return false;
    const WString value = text.substr(first, last - first);
    if (value[0] >= L'0' && value[0] <= L'9') {
        std::uint64_t result = 0;
        for (wchar_t c : value) {
            if (c < L'0' || c > L'9') return false;
            // Past what anyone would wait, the exact number no longer matters.
            result = result > (UINT64_MAX - 9) / 10 ? UINT64_MAX : result * 10 + static_cast<std::uint64_t>(c - L'0');
        }
        seconds = result;
        return true;
    }
    std::uint64_t when = 0;
    if (!ParseHttpDate(value, when)) return false;
    seconds = when > nowUnixSeconds ? when - nowUnixSeconds : 0;
    return true;
}
