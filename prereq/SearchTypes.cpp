#include "prereq/SearchTypes.h"

#include "config/ExpandText.h"
#include "prereq/CompareWithReference.h"
#include "prereq/FileSearch.h"
#include "prereq/FolderNameSearch.h"
#include "prereq/ProductSearch.h"
#include "prereq/RegistrySearch.h"
#include "sys/ProcessExecution.h"
#include "sys/WindowsVersion.h"

// The match is case-sensitive and accepts the letter anywhere in Options; "X" does not count.
bool Use64BitView(const Prerequisite& prereq) { return prereq.Options.find(L'x') != WString::npos; }

namespace {

// The package's files are not looked up by name in the chainer: the path is always empty.
WString SearchPackageFile(const PrereqSearch&) { return WString(); }

// Types whose candidates are tested against VerMin and VerMax. The first comparison relies on
// values 0 to 4 being consecutive; 12 to 14 are named singly because 5 to 11 are judged otherwise.
bool IsVersionListType(std::int32_t type) {
    return (type >= search_type::FileVersion && type <= search_type::UpgradeCodeVersions) ||
           type == search_type::RegistryValueNameVersions || type == search_type::PackageVersion ||
           type == search_type::FolderNameVersions;
}

}  // namespace

void CommandSucceeds(const PrereqSearch& search, SearchOutcome& outcome) {
    WString program = SearchPackageFile(search);
    // Nothing to start: handing an empty path to the shell could open anything.
    if (program.empty()) return;
    WString arguments = ExpandText(search.SearchCmdLine, false);
    bool hidden = search.RefContent == L"WND_HIDE";
    DWORD exitCode = 1;
    outcome.found = ShellOpenAndWait(program, arguments, WString(), hidden, &exitCode) && exitCode == 0;
}

// Only the file and folder name searches receive the parsed range; for the other version types the
// bounds come into play later, in SearchVerdict.
void RunSearch(const PrereqSearch& search, const VersionRange& range, bool use64BitView, SearchOutcome& outcome) {
    const WString& text = search.SearchString;
    switch (search.SearchType) {
        case search_type::FileVersion: SearchFileVersion(search, range, use64BitView, outcome); break;
        case search_type::RegistrySubkeyVersions: SearchRegistrySubkeyVersions(text, use64BitView, outcome); break;
        case search_type::RegistryValueVersion: SearchRegistryValueVersion(text, use64BitView, outcome); break;
        case search_type::InstalledProductVersion: SearchInstalledProductVersion(text, outcome); break;
        case search_type::UpgradeCodeVersions: SearchUpgradeCodeVersions(text, outcome); break;
        case search_type::RegistryKeyExists: SearchRegistryKeyExists(text, use64BitView, outcome); break;
        case search_type::RegistryKeyAbsent: SearchRegistryKeyAbsent(text, use64BitView, outcome); break;
        case search_type::RegistryValueExists: SearchRegistryValueExists(text, use64BitView, outcome); break;
        case search_type::RegistryValueAbsent: SearchRegistryValueAbsent(text, use64BitView, outcome); break;
        case search_type::RegistryValueCompare: SearchRegistryValueCompare(text, use64BitView, outcome); break;
        case search_type::CommandSucceeds: CommandSucceeds(search, outcome); break;
        case search_type::ComponentInstalled: SearchComponentInstalled(text, outcome); break;
        case search_type::RegistryValueNameVersions: SearchRegistryValueNameVersions(text, use64BitView, outcome); break;
        case search_type::PackageVersion: SearchPackageVersion(text, outcome); break;
        case search_type::FolderNameVersions: SearchFolderNameVersions(search, range, use64BitView, outcome); break;
        default: break;  // an unknown type looks at nothing
    }
}

bool SearchVerdict(const PrereqSearch& search, const SearchOutcome& outcome) {
    if (IsVersionListType(search.SearchType)) return AnyInRange(search.VerMin, search.VerMax, outcome.candidates);
    if (search.SearchType == search_type::RegistryValueCompare)
        return outcome.found && CompareWithReference(outcome.value, search.RefContent);
    // Covers 5 to 11. Type 9 lies in that span, so its text comparison has to be handled before
    // this test.
    if (search.SearchType >= search_type::RegistryKeyExists && search.SearchType <= search_type::ComponentInstalled)
        return outcome.found;
    // A type outside 0 to 14 passes although nothing was looked up: it never blocks Operator 0 and
    // satisfies Operator 1 at once.
    return true;
}

bool EvaluateSearches(Prerequisite& prereq) {
    prereq.SearchResults.clear();
    // Also the answer for an empty search list: true for Operator 0, false for any other.
    const bool start = prereq.Operator == 0;
    bool result = start;
    const bool use64 = Use64BitView(prereq);
    for (const PrereqSearch& search : prereq.Searches) {
        SearchOutcome outcome;
        RunSearch(search, ParseVersionRange(search.VerMin, search.VerMax), use64, outcome);
        outcome.verdict = SearchVerdict(search, outcome);
        if (prereq.Operator == 0)
            result = result && outcome.verdict;
        else if (prereq.Operator == 1)
            result = result || outcome.verdict;
        // Stored before the stop test so that the deciding search is recorded too. With Operator 1
        // and verdicts false, true, true, two results are kept and the answer is true.
        prereq.SearchResults.push_back(outcome);
        // The result can leave its start value only once. With an Operator other than 0 or 1 it
        // never does, so every search runs and the answer stays false.
        if (result != start) break;
    }
    return result;
}
