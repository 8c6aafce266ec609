/*
 * Decides whether an installed package fits a query, comparing architectures as names by
 * translating the package's number first.
 */
#include "platform/winrt/PackageQuery.h"

#include "platform/winrt/DeploymentInterfaces.h"

WString PackageArchitectureName(std::int32_t architecture) {
    switch (architecture) {
    case deployment::ArchitectureX86: return L"x86";
    case deployment::ArchitectureArm: return L"arm";
    case deployment::ArchitectureX64: return L"x64";
    case deployment::ArchitectureNeutral: return L"neutral";
    case deployment::ArchitectureArm64: return L"arm64";
    default: return WString();
    }
}

bool PackageMatches(const PackageQuery& query, const PackageFacts& package) {
    if (package.name != query.name) return false;
    if (!query.publisher.empty() && package.publisher != query.publisher) return false;
    // Number 9 becomes "x64", which fits a wanted "x64" but not "X64"; an unnamed number becomes
    // empty text, which differs from every wanted name.
    if (!query.architecture.empty() && PackageArchitectureName(package.architecture) != query.architecture)
        return false;
    return true;
}
