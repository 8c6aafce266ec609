#include "prereq/FolderNameSearch.h"

#include "config/ExpandText.h"
#include "prereq/SubfolderNames.h"
#include "sys/Wow64Redirection.h"

void SearchFolderNameVersions(const PrereqSearch& search, const VersionRange& range, bool use64BitView,
                              SearchOutcome& outcome) {
    WString folder = ExpandText(search.SearchString, use64BitView);
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    // Begins after the expansion, because the shell calls behind folder properties may load DLLs,
    // and lasts until the listing is done.
    const Wow64RedirectionScope redirection(use64BitView);
    for (const WString& name : SubfolderNames(folder)) {
        VersionNumber version;
        ParseVersion(name, version);
        if (InRange(range, version)) outcome.candidates.push_back(name);
    }
}
