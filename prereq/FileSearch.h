#pragma once
#include <cstdint>
#include <vector>

#include "config/PrereqSearch.h"
#include "config/SearchOutcome.h"
#include "platform/core/WString.h"
#include "prereq/VersionRange.h"

// The FileVersion search: the version resource of a file given by SearchString, a path that
// may end with a depth marker ("?2": that many folder levels below the file's folder are
// searched too). A "?" in the first place is no marker.

// The path part (before the marker) holds none of "\", "]", "%", "!": a bare name, looked
// for in the root of every fixed drive.
bool SearchesEveryFixedDrive(const WString& searchString);

// The paths the search tries, in order, markers still attached: each fixed drive root followed
// by the whole search string for a bare name, else the search string alone.
std::vector<WString> FileSearchCandidates(const WString& searchString, const std::vector<WString>& fixedDriveRoots);

// A candidate without its marker, and the depth the marker gives (0 without one or without
// digits after it; leading blanks and a sign are read).
void SplitDepthMarker(const WString& candidate, WString& path, std::int32_t& depth);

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
