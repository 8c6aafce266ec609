#include "prereq/FileSearch.h"

#include <windows.h>

#include <string>

#include "config/ExpandText.h"
#include "platform/core/DecimalText.h"
#include "platform/core/SystemLibrary.h"
#include "platform/core/UniqueHandle.h"
#include "prereq/FileSearchCandidates.h"
#include "prereq/SubfolderNames.h"
#include "sys/FileVersion.h"
#include "sys/Wow64Redirection.h"

namespace {

constexpr DWORD kDriveStringsChars = 100;

// The four 16-bit halves, most significant first.
WString VersionText(uint32_t versionMs, uint32_t versionLs) {
    return DecimalText(HIWORD(versionMs)) + L"." + DecimalText(LOWORD(versionMs)) + L"." +
           DecimalText(HIWORD(versionLs)) + L"." + DecimalText(LOWORD(versionLs));
}

bool Exists(const WString& pattern) {
    WIN32_FIND_DATAW data;
    FindHandle find(::FindFirstFileW(pattern.c_str(), &data));
    return find.valid();
}

}  // namespace

std::vector<WString> FixedDriveRoots() {
    WString buffer(kDriveStringsChars, L'\0');
    DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    // Many drive letters need more room than the usual buffer; the call says how much.
    if (length > buffer.size()) {
        buffer.assign(length, L'\0');
        length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    std::vector<WString> roots;
    if (length == 0 || length > buffer.size()) return roots;
    for (size_t start = 0; start < length;) {
        const size_t end = buffer.find(L'\0', start);
        if (end == WString::npos || end == start) break;
        WString root = buffer.substr(start, end - start);
        if (::GetDriveTypeW(root.c_str()) == DRIVE_FIXED) roots.push_back(std::move(root));
        start = end + 1;
    }
    return roots;
}

bool SearchFileInFolder(const WString& folder, std::int32_t depth, const WString& name, const VersionRange& range,
                        SearchOutcome& outcome) {
    // An empty name matches nothing anywhere, so the tree below is not walked for it.
    if (name.empty()) return false;
    WString base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';

    const WString path = base + name;
    if (Exists(path)) {
        // With wild cards in the name this read fails, which makes the version 0.0.0.0.
        uint32_t versionMs = 0;
        uint32_t versionLs = 0;
        if (ReadFileVersion(path, versionMs, versionLs) != 0) versionMs = versionLs = 0;
        VersionNumber version;
        ParseVersion(VersionText(versionMs, versionLs), version);
        outcome.candidates.push_back(FormatVersion(version));
        if (InRange(range, version)) return true;
    }

    if (depth <= 0) return false;
    for (const WString& subfolder : SubfolderNames(base, FolderLinks::Skipped))
        if (SearchFileInFolder(base + subfolder, depth - 1, name, range, outcome)) return true;
    return false;
}

void SearchFileVersion(const PrereqSearch& search, const VersionRange& range, bool use64BitView,
                       SearchOutcome& outcome) {
    struct Place {
        WString folder;
        std::int32_t depth;
        WString name;
    };
    // Expanded while redirection is still on: the shell calls behind the folder properties
    // may load DLLs of their own.
    const WString& searchString = search.SearchString;
    const std::vector<WString> driveRoots =
        SearchesEveryFixedDrive(searchString) ? FixedDriveRoots() : std::vector<WString>();
    std::vector<Place> places;
    for (const WString& candidate : FileSearchCandidates(searchString, driveRoots)) {
        WString path;
        std::int32_t depth = 0;
        SplitDepthMarker(candidate, path, depth);
        path = ExpandText(path, use64BitView);
        // Without a "\" the name is looked for relative to the current folder.
        const size_t slash = path.rfind(L'\\');
        const size_t nameStart = slash == WString::npos ? 0 : slash + 1;
        places.push_back({path.substr(0, nameStart), depth, path.substr(nameStart)});
    }
    // With redirection off the loader would look for version.dll in the native system
    // folder and find a 64-bit file; loaded beforehand, the loaded one is used.
    const SystemLibrary versionLibrary(L"version.dll");
    const Wow64RedirectionScope redirection(use64BitView);
    for (const Place& place : places)
        if (SearchFileInFolder(place.folder, place.depth, place.name, range, outcome)) return;
}
