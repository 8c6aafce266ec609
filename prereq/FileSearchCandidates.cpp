#include "prereq/FileSearchCandidates.h"

#include "config/ParseInteger.h"

namespace {

// The first "?" after the first character; npos without a marker.
size_t MarkerPosition(const WString& text) { return text.size() < 2 ? WString::npos : text.find(L'?', 1); }

}  // namespace

bool SearchesEveryFixedDrive(const WString& searchString) {
    // Without a marker the length is npos, so the whole string is tested.
    const WString pathPart = searchString.substr(0, MarkerPosition(searchString));
    return pathPart.find_first_of(L"\\]%!") == WString::npos;
}

std::vector<WString> FileSearchCandidates(const WString& searchString, const std::vector<WString>& fixedDriveRoots) {
    if (!SearchesEveryFixedDrive(searchString)) return {searchString};
    std::vector<WString> candidates;
    for (const WString& root : fixedDriveRoots) candidates.push_back(root + searchString);
    return candidates;
}

void SplitDepthMarker(const WString& candidate, WString& path, std::int32_t& depth) {
    const size_t marker = MarkerPosition(candidate);
    path = candidate.substr(0, marker);
    depth = marker == WString::npos ? 0 : ParseInteger(candidate.substr(marker + 1));
}
