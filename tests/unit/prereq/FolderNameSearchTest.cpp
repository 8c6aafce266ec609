/*
 * Checks the search that reads versions from the names of a folder's direct sub-folders instead of
 * from files. Names outside the range are left out of the candidates, unlike in the file search,
 * which collects them. Most cases go through SearchNames, which sorts the result; one test calls
 * the search directly and passes its candidates on to AnyInRange. The last test puts differently
 * named folders under the two system folders to see which of them a view lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VersionedFiles.h"
#include "prereq/FolderNameSearch.h"
#include "support/TestSupport.h"

namespace {

using Strings = std::vector<WString>;

// The bounds reach the search just as the parsed range; VerMin and VerMax of the search stay
// unset. The sort is by text, so expected lists have to be written in that order, with "tmp" after
// the digits.
Strings SearchNames(const WString& searchString, const WString& verMin, const WString& verMax, bool use64 = false) {
    PrereqSearch search;
    search.SearchType = 14;
    search.SearchString = searchString;
    SearchOutcome outcome;
    SearchFolderNameVersions(search, ParseVersionRange(verMin, verMax), use64, outcome);
    EXPECT_FALSE(outcome.found);
    std::sort(outcome.candidates.begin(), outcome.candidates.end());  // listing order is the file system's
    return outcome.candidates;
}

}  // namespace

// For 1.5 to 3.0, 1.0 is too low and 4.0 too high, while "2.5 beta" counts by its leading number.
// The name tmp drops out as soon as there is a lower bound.
TEST(FolderNameVersions, SubfolderNamesWithinTheRange) {
    test::TempFolder root(L"fnv");
    for (const wchar_t* folder : {L"1.0", L"2.0", L"tmp", L"2.5 beta", L"4.0"}) versioned::MakeFolder(root / folder);
    // Its name lies within most of the ranges below, so it would show up if files were listed too.
    test::WriteBytes(root / L"2.2", "a file, not a folder");
    ASSERT_TRUE(SetEnvironmentVariableW(L"FOLDER_NAME_ROOT", root.path().c_str()));
    struct Case {
        const char* name;
        WString searchString;
        const wchar_t* verMin;
        const wchar_t* verMax;
        Strings names;
    } cases[] = {
        {"range 1.5 to 3.0", root.path(), L"1.5", L"3.0", {L"2.0", L"2.5 beta"}},
        {"final backslash", root.path() + L"\\", L"1.5", L"3.0", {L"2.0", L"2.5 beta"}},
        {"bounds inclusive", root.path(), L"2.0", L"4.0", {L"2.0", L"2.5 beta", L"4.0"}},
        // Without bounds every folder is within range, whatever its name.
        {"no bounds", root.path(), L"", L"", {L"1.0", L"2.0", L"2.5 beta", L"4.0", L"tmp"}},
        {"expanded", L"%FOLDER_NAME_ROOT%", L"3.0", L"", {L"4.0"}},
        {"missing folder", root.path() + L"\\missing", L"", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchNames(c.searchString, c.verMin, c.verMax), c.names);
    }
    SetEnvironmentVariableW(L"FOLDER_NAME_ROOT", nullptr);
}

TEST(FolderNameVersions, OnlyTheThreeFoldersOfTheExample) {
    test::TempFolder root(L"fnv");
    for (const wchar_t* folder : {L"1.0", L"2.0", L"tmp"}) versioned::MakeFolder(root / folder);
    PrereqSearch search;
    search.SearchType = 14;
    search.SearchString = root.path();
    search.VerMin = L"1.5";
    search.VerMax = L"3.0";
    SearchOutcome outcome;
    SearchFolderNameVersions(search, ParseVersionRange(search.VerMin, search.VerMax), false, outcome);
    // Needs no sorting, since a single name is left.
    EXPECT_EQ(outcome.candidates, Strings{L"2.0"});
    EXPECT_TRUE(AnyInRange(search.VerMin, search.VerMax, outcome.candidates));
}

TEST(FolderNameVersions, NativeViewListsTheRealSystem32) {
    if (!versioned::Is64BitSystem()) GTEST_SKIP() << "needs a 64-bit system";
    const WString name = versioned::UniqueName(L"fnview");
    const WString native = versioned::WindowsFolder() + L"\\system32\\" + name;
    const WString wow64 = versioned::WindowsFolder() + L"\\syswow64\\" + name;
    versioned::MakeFolder(wow64);
    versioned::MakeFolder(wow64 + L"\\1.0");
    {
        // Redirection is off just inside this block. The searches below must start with it on, or
        // the redirected case would read the real system32 as well.
        versioned::NativeFileSystem nativeView;
        versioned::MakeFolder(native);
        versioned::MakeFolder(native + L"\\4.0");
    }
    // No bounds are given, so the complete listing comes back and 1.0 or 4.0 tells which folder
    // was read. The results are kept and compared after both trees have been removed.
    const Strings redirected = SearchNames(L"[SystemFolder]" + name, L"", L"", false);
    const Strings nativeNames = SearchNames(L"[SystemFolder]" + name, L"", L"", true);
    const Strings system32 = SearchNames(L"[System32Folder]" + name, L"", L"", true);
    test::RemoveTree(wow64);
    {
        versioned::NativeFileSystem nativeView;
        // Has to run in the native view; redirected, the same path would mean the syswow64 folder
        // removed above.
        test::RemoveTree(native);
        EXPECT_FALSE(test::Exists(native));
    }
    EXPECT_FALSE(test::Exists(wow64));
    EXPECT_EQ(redirected, Strings{L"1.0"});
    EXPECT_EQ(nativeNames, Strings{L"4.0"});
    EXPECT_EQ(system32, Strings{L"4.0"});
}
