#pragma once
#include <cstdint>
#include <vector>

#include "config/PrereqSearch.h"
#include "config/SearchOutcome.h"
#include "platform/core/WString.h"
#include "prereq/VersionRange.h"

// The FileVersion search: the version resource of a file given by SearchString (its
// candidates and depth markers: prereq/FileSearchCandidates.h).

// The roots (such as C:\) of the fixed drives, in the order the system lists them.
std::vector<WString> FixedDriveRoots();

// Looks for name (wild cards allowed) in folder and, while depth is above 0, in its
// sub-folders (never through a folder link), appending the version of every file found to
// candidates as FormatVersion prints it ("0.0.0.0" for a file without a readable version).
// Stops and answers true at the first version within range.
bool SearchFileInFolder(const WString& folder, std::int32_t depth, const WString& name, const VersionRange& range,
                        SearchOutcome& outcome);

// Fills candidates; use64BitView sees the native file system and makes "[SystemFolder]" the
// native system folder. Missing files and folders only leave candidates empty.
void SearchFileVersion(const PrereqSearch& search, const VersionRange& range, bool use64BitView,
                       SearchOutcome& outcome);
