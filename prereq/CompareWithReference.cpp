/*
 * Tests a value against a reference whose first character selects the operator. Text operators
 * compare the strings directly; the numeric ones require digits on both sides and never convert to
 * an integer.
 */
#include "prereq/CompareWithReference.h"

namespace {

bool IsDigitsOnly(const WString& text) {
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// Compares two digit strings as numbers of any length, so that values beyond 32 or 64
// bits still compare correctly instead of wrapping.
int CompareDecimal(const WString& left, const WString& right) {
    const size_t leftStart = left.find_first_not_of(L'0');
    const size_t rightStart = right.find_first_not_of(L'0');
    // Leading zeros are dropped, so 007 equals 7, and a text of zeros becomes the empty string.
    const WString a = leftStart == WString::npos ? WString() : left.substr(leftStart);
    const WString b = rightStart == WString::npos ? WString() : right.substr(rightStart);
    // Without leading zeros the longer number is the larger: 10 beats 9, though as text it sorts
    // first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

bool EndsWith(const WString& text, const WString& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool CompareWithReference(const WString& value, const WString& refContent) {
    if (refContent.empty()) return false;
    const WString reference = refContent.substr(1);
    switch (refContent[0]) {
    case L'C': return value.find(reference) != WString::npos;
    case L'D': return value != reference;
    case L'E': return EndsWith(value, reference);
    case L'M': return value == reference;
    // compare clips the length to the value, so a value shorter than the reference is unequal.
    case L'S': return value.compare(0, reference.size(), reference) == 0;
    case L'X': return value.find(reference) == WString::npos;
    case L'G':
    case L'L': {
        if (!IsDigitsOnly(value) || !IsDigitsOnly(reference)) return false;
        const int order = CompareDecimal(value, reference);
        return refContent[0] == L'G' ? order > 0 : order < 0;
    }
    default: return false;
    }
}
