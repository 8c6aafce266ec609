#include "prereq/ProductSearch.h"

#include <iterator>
#include <utility>
#include <vector>

#include "config/TrimWhitespace.h"
#include "prereq/MsiLibrary.h"
#include "prereq/MsixFinder.h"

namespace {

// A product code in braces and its terminator.
constexpr DWORD kProductCodeChars = 39;

// Calls twice at most: once for the size, once for the text. For "1.2.3" the first answer is
// ERROR_MORE_DATA with length 5, so the second call gets 6 characters.
void CollectProductVersion(const MsiLibrary& msi, const wchar_t* productCode, SearchOutcome& outcome) {
    // A real buffer with a length of 0: a null buffer would be taken as a size query that succeeds.
    std::vector<wchar_t> buffer(1, L'\0');
    DWORD length = 0;
    UINT answer = msi.getProductInfo(productCode, L"VersionString", buffer.data(), &length);
    if (answer == ERROR_MORE_DATA) {
        // The reported length leaves out the terminator, but the length passed in must count it.
        buffer.assign(static_cast<size_t>(length) + 1, L'\0');
        length = static_cast<DWORD>(buffer.size());
        answer = msi.getProductInfo(productCode, L"VersionString", buffer.data(), &length);
    }
    if (answer != ERROR_SUCCESS) return;
    // The bound keeps the copied length inside the buffer and short of its last character.
    outcome.candidates.emplace_back(buffer.data(), length < buffer.size() ? length : buffer.size() - 1);
}

}  // namespace

void SearchInstalledProductVersion(const WString& productCode, SearchOutcome& outcome) {
    const MsiLibrary& msi = Msi();
    if (!msi.getProductInfo) return;
    CollectProductVersion(msi, productCode.c_str(), outcome);
}

void SearchUpgradeCodeVersions(const WString& upgradeCode, SearchOutcome& outcome) {
    const MsiLibrary& msi = Msi();
    if (!msi.enumRelatedProducts || !msi.getProductInfo) return;
    wchar_t productCode[kProductCodeChars];
    // The index must start at 0 and rise by one per call. Any answer but success ends the loop,
    // whether the list is exhausted or the upgrade code is malformed.
    for (DWORD index = 0;; ++index) {
        productCode[0] = L'\0';
        if (msi.enumRelatedProducts(upgradeCode.c_str(), 0, index, productCode) != ERROR_SUCCESS) break;
        productCode[kProductCodeChars - 1] = L'\0';
        CollectProductVersion(msi, productCode, outcome);
    }
}

void SearchComponentInstalled(const WString& componentCode, SearchOutcome& outcome) {
    const MsiLibrary& msi = Msi();
    if (!msi.locateComponent) return;
    std::vector<wchar_t> buffer(1, L'\0');
    DWORD length = 0;
    INSTALLSTATE state = msi.locateComponent(componentCode.c_str(), buffer.data(), &length);
    // The path itself is not used; the second call is made because the real install state is
    // returned only when the buffer is large enough.
    if (state == INSTALLSTATE_MOREDATA) {
        buffer.assign(static_cast<size_t>(length) + 1, L'\0');
        length = static_cast<DWORD>(buffer.size());
        state = msi.locateComponent(componentCode.c_str(), buffer.data(), &length);
    }
    outcome.found = state == INSTALLSTATE_LOCAL || state == INSTALLSTATE_SOURCE;
}

PackageSearchParts SplitPackageSearchString(const WString& searchString) {
    PackageSearchParts result;
    WString* const targets[] = {&result.name, &result.architecture, &result.publisher};
    size_t next = 0;
    size_t position = 0;
    while (next < std::size(targets)) {
        position = searchString.find_first_not_of(L'?', position);
        if (position == WString::npos) break;
        size_t end = searchString.find(L'?', position);
        if (end == WString::npos) end = searchString.size();
        *targets[next++] = TrimWhitespace(searchString.substr(position, end - position));
        // Leaves the position on the delimiter, or at the end of the text, where the next
        // find_first_not_of skips it or ends the loop.
        position = end;
    }
    return result;
}

void SearchPackageVersion(const WString& searchString, SearchOutcome& outcome, bool isWindows10OrLater) {
    if (!isWindows10OrLater) return;
    const PackageSearchParts parts = SplitPackageSearchString(searchString);
    // Find takes the publisher before the architecture, the reverse of their order in the search
    // string.
    WString version = MsixFinder::Find(parts.name, parts.publisher, parts.architecture);
    if (!version.empty()) outcome.candidates.push_back(std::move(version));
}
