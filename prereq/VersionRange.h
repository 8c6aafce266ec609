#pragma once
#include <vector>

#include "platform/core/WString.h"
#include "config/VersionNumber.h"

// The bounds of one search, made afresh for each search from its VerMin and VerMax.
struct VersionRange {
    VersionNumber lower;
    VersionNumber upper;
};

VersionRange ParseVersionRange(const WString& verMin, const WString& verMax);

// Single-version test. A bound whose four parts are all 0, or all 65535, is unset;
// set bounds are inclusive.
bool InRange(const VersionRange& range, const VersionNumber& version);

// List test over candidate texts. Differs from InRange on purpose: only an all-zero bound
// is unset (65535.65535.65535.65535 is a real bound), candidates that parse to all zeros
// are skipped, an empty list is false, and with both bounds unset any candidate counts.
bool AnyInRange(const WString& verMin, const WString& verMax, const std::vector<WString>& candidates);
