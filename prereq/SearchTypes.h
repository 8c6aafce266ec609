#pragma once
#include "config/PrereqSearch.h"
#include "config/Prerequisite.h"
#include "config/SearchOutcome.h"
#include "prereq/VersionRange.h"

// The search types of SearchType, by value.
namespace search_type {
inline constexpr std::int32_t FileVersion = 0;
inline constexpr std::int32_t RegistrySubkeyVersions = 1;
inline constexpr std::int32_t RegistryValueVersion = 2;
inline constexpr std::int32_t InstalledProductVersion = 3;
inline constexpr std::int32_t UpgradeCodeVersions = 4;
inline constexpr std::int32_t RegistryKeyExists = 5;
inline constexpr std::int32_t RegistryKeyAbsent = 6;
inline constexpr std::int32_t RegistryValueExists = 7;
inline constexpr std::int32_t RegistryValueAbsent = 8;
inline constexpr std::int32_t RegistryValueCompare = 9;
inline constexpr std::int32_t CommandSucceeds = 10;
inline constexpr std::int32_t ComponentInstalled = 11;
inline constexpr std::int32_t RegistryValueNameVersions = 12;
inline constexpr std::int32_t PackageVersion = 13;
inline constexpr std::int32_t FolderNameVersions = 14;
}  // namespace search_type

// Options holds "x": registry searches see the 64-bit view, file searches the native file system.
bool Use64BitView(const Prerequisite& prereq);

// Runs the prerequisite's searches and combines their verdicts with its Operator: 0 needs
// every verdict, 1 any verdict, anything else counts as not found. Stops as soon as the answer
// is known, so the search results hold exactly the searches that ran.
bool EvaluateSearches(Prerequisite& prereq);

// One search into a fresh outcome; its verdict is left to SearchVerdict.
void RunSearch(const PrereqSearch& search, const VersionRange& range, bool use64BitView, SearchOutcome& outcome);
bool SearchVerdict(const PrereqSearch& search, const SearchOutcome& outcome);

// Type 10: the package program named by SearchString, run with SearchCmdLine, exits with 0.
// No package file lookup is attached in the chainer, so the program is never found.
void CommandSucceeds(const PrereqSearch& search, SearchOutcome& outcome);
