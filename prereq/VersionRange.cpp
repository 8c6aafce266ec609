/*
 * Tests versions against a lower and an upper bound read from text. InRange and AnyInRange each
 * decide which bounds count as unset and pass those as null to the shared WithinBounds, which
 * skips them.
 */
#include "prereq/VersionRange.h"

namespace {

bool AllPartsEqual(const VersionNumber& version, std::int32_t value) {
    for (std::int32_t part : version.parts)
        if (part != value) return false;
    return true;
}

bool IsUnsetForInRange(const VersionNumber& bound) { return AllPartsEqual(bound, 0) || AllPartsEqual(bound, 65535); }

bool WithinBounds(const VersionNumber& version, const VersionNumber* lower, const VersionNumber* upper) {
    if (lower && CompareVersions(version, *lower) < 0) return false;
    if (upper && CompareVersions(version, *upper) > 0) return false;
    return true;
}

}  // namespace

// The results of ParseVersion can be ignored: a failure leaves all zeros, which both tests take as
// an unset bound. A VerMin of "abc" thus means no lower limit.
VersionRange ParseVersionRange(const WString& verMin, const WString& verMax) {
    VersionRange range;
    ParseVersion(verMin, range.lower);
    ParseVersion(verMax, range.upper);
    return range;
}

bool InRange(const VersionRange& range, const VersionNumber& version) {
    const bool lowerSet = !IsUnsetForInRange(range.lower);
    const bool upperSet = !IsUnsetForInRange(range.upper);
    return WithinBounds(version, lowerSet ? &range.lower : nullptr, upperSet ? &range.upper : nullptr);
}

bool AnyInRange(const WString& verMin, const WString& verMax, const std::vector<WString>& candidates) {
    if (candidates.empty()) return false;
    const VersionRange range = ParseVersionRange(verMin, verMax);
    const bool lowerSet = !IsAllZero(range.lower);
    const bool upperSet = !IsAllZero(range.upper);
    // Returns before any candidate is parsed, so even text without digits counts here.
    if (!lowerSet && !upperSet) return true;

    for (const WString& text : candidates) {
        VersionNumber candidate;
        ParseVersion(text, candidate);
        if (IsAllZero(candidate)) continue;
        if (WithinBounds(candidate, lowerSet ? &range.lower : nullptr, upperSet ? &range.upper : nullptr)) return true;
    }
    return false;
}
