#pragma once
#include <array>
#include <cstdint>

#include "platform/core/WString.h"

// A version read from any text by its digit runs: major, minor, build, revision.
// The parts live in an array rather than named fields because some C libraries define
// "major" and "minor" as macros.
struct VersionNumber {
    std::array<std::int32_t, 4> parts{};
    // Digit groups the text held: 0 to 4, or 5 when there were more than four.
    // Informational only; comparisons look at the four parts.
    std::int32_t count = 0;
};

// Never fails loudly: a text without digits, or with a digit run above 2147483647 in the
// first four groups, gives false and an all-zero version.
bool ParseVersion(const WString& text, VersionNumber& version);

// At least two parts; trailing parts that are 0 or 65535 are left off; "0.0.0.0" when
// every part is 0 or 65535.
WString FormatVersion(const VersionNumber& version);

// Part by part from major to revision, as signed numbers: negative, zero or positive.
int CompareVersions(const VersionNumber& left, const VersionNumber& right);

bool IsAllZero(const VersionNumber& version);
