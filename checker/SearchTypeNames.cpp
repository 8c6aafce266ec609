/*
 * Maps a SearchType number to its name through an array whose position is the number.
 */
#include "checker/SearchTypeNames.h"

#include <iterator>

namespace {

// Indexed by the type value; the same order as the search_type constants.
constexpr const wchar_t* kNames[] = {
    L"FileVersion",          L"RegistrySubkeyVersions", L"RegistryValueVersion", L"InstalledProductVersion",
    L"UpgradeCodeVersions",  L"RegistryKeyExists",      L"RegistryKeyAbsent",    L"RegistryValueExists",
    L"RegistryValueAbsent",  L"RegistryValueCompare",   L"CommandSucceeds",      L"ComponentInstalled",
    L"RegistryValueNameVersions", L"PackageVersion",    L"FolderNameVersions",
};

}  // namespace

const wchar_t* SearchTypeName(std::int32_t type) {
    // With 15 names, 0 to 14 are valid; negative values are refused before indexing.
    if (type < 0 || type >= static_cast<std::int32_t>(std::size(kNames))) return nullptr;
    return kNames[type];
}

// These ranges are positions in kNames, so both have to change together: 13 is PackageVersion and
// has a range, 9 is RegistryValueCompare and has none.
bool UsesVersionRange(std::int32_t type) { return (type >= 0 && type <= 4) || (type >= 12 && type <= 14); }
