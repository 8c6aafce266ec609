#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// What a package search asks for, and the rule that decides whether an installed package fits.
// The name is always compared, so an empty wanted name matches no named package; publisher and
// architecture only when wanted. All comparisons are exact and case-sensitive.
struct PackageQuery {
    WString name;
    WString publisher;
    WString architecture;
};

// The identity of one installed package as the deployment service reports it.
struct PackageFacts {
    WString name;
    WString publisher;
    std::int32_t architecture = -1;  // the service's number
};

// "x86", "arm", "x64", "neutral", "arm64"; empty for any other number.
WString PackageArchitectureName(std::int32_t architecture);

// A package whose architecture has no name never matches a wanted architecture.
bool PackageMatches(const PackageQuery& query, const PackageFacts& package);
