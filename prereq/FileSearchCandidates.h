#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/WString.h"

// The SearchString of a FileVersion search is a path that may end with a depth marker ("?2":
// that many folder levels below the file's folder are searched too). A "?" in the first place
// is no marker.

// The path part (before the marker) holds none of "\", "]", "%", "!": a bare name, looked
// for in the root of every fixed drive.
bool SearchesEveryFixedDrive(const WString& searchString);

// The paths the search tries, in order, markers still attached: each fixed drive root followed
// by the whole search string for a bare name, else the search string alone.
std::vector<WString> FileSearchCandidates(const WString& searchString, const std::vector<WString>& fixedDriveRoots);

// A candidate without its marker, and the depth the marker gives (0 without one or without
// digits after it; leading blanks and a sign are read).
void SplitDepthMarker(const WString& candidate, WString& path, std::int32_t& depth);
