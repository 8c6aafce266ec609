#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VersionedFiles.h"
#include "prereq/FileSearch.h"
#include "support/TestSupport.h"
#include "sys/FileVersion.h"

namespace {

using Strings = std::vector<WString>;

// Versions as text, in the order the walk met them, and what AnyInRange says of that list for the
// same bounds.
struct Result {
    Strings candidates;
    bool verdict = false;
};

// The bounds go in twice, as text in the search and as the parsed range, both from the same
// arguments so that they cannot disagree. An empty bound leaves that side open. The search is
// expected to leave found at false even when it has collected a version in range: the decision is
// taken afterwards from the candidates.
Result Search(const WString& searchString, const WString& verMin = L"", const WString& verMax = L"",
              bool use64 = false) {
    PrereqSearch search;
    search.SearchType = 0;
    search.SearchString = searchString;
    search.VerMin = verMin;
    search.VerMax = verMax;
    SearchOutcome outcome;
    SearchFileVersion(search, ParseVersionRange(verMin, verMax), use64, outcome);
    EXPECT_FALSE(outcome.found);
    return {outcome.candidates, AnyInRange(verMin, verMax, outcome.candidates)};
}

// As the search prints it: 0.0.0.0 when the file has no readable version.
WString VersionOf(const WString& path) {
    uint32_t ms = 0, ls = 0;
    if (ReadFileVersion(path, ms, ls) != 0) ms = ls = 0;
    VersionNumber version;
    // Both values hold two 16-bit parts, high word first: ms 0x00030001 and ls 0x00020007 give
    // 3.1.2.7. The trip through ParseVersion and FormatVersion yields the short form the search
    // uses, 1.5 for 1.5.0.0.
    ParseVersion(std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." +
                     std::to_wstring(HIWORD(ls)) + L"." + std::to_wstring(LOWORD(ls)),
                 version);
    return FormatVersion(version);
}

// root\a\tool.dll 1.5, root\a\b\tool.dll 2.0, root\c (empty), root\notes.txt without a
// version resource, root\full.dll 3.1.2.7.
class FileSearchTree : public testing::Test {
protected:
    // Folders are made before the files placed in them. The two tool.dll files share a name but
    // not a version, so the list of a search shows how deep the walk went.
    void SetUp() override {
        versioned::MakeFolder(root_ / L"a");
        versioned::MakeFolder(root_ / L"a\\b");
        versioned::MakeFolder(root_ / L"c");
        versioned::Place(L"1_5_0_0", root_ / L"a\\tool.dll");
        versioned::Place(L"2_0_0_0", root_ / L"a\\b\\tool.dll");
        versioned::Place(L"3_1_2_7", root_ / L"full.dll");
        test::WriteBytes(root_ / L"notes.txt", "no version here");
    }
    // Belongs to the fixture object, which gtest creates anew for each test, so no test sees the
    // tree of another.
    test::TempFolder root_{L"fs"};
};

}  // namespace

TEST(FixedDriveRoots, ListsDriveRootsOfFixedDrives) {
    const Strings roots = FixedDriveRoots();
    ASSERT_FALSE(roots.empty());
    for (const WString& root : roots) {
        SCOPED_TRACE(test::WideToUtf8(root));
        EXPECT_EQ(root.size(), 3u);
        EXPECT_EQ(root.substr(1), L":\\");
        EXPECT_EQ(GetDriveTypeW(root.c_str()), static_cast<UINT>(DRIVE_FIXED));
    }
    // The Windows folder lies on this volume, which gives one root that has to be in the list on
    // the machines the test runs on. The comparison is exact, letter case included.
    const WString windowsVolume = versioned::WindowsFolder().substr(0, 3);
    EXPECT_NE(std::find(roots.begin(), roots.end(), windowsVolume), roots.end());
}

// The starting folder is looked at first, then its sub-folders down to the given depth, and the
// walk ends at the first version in range. With "tool.dll?2" and a minimum of 2.0 the root has no
// match, a gives 1.5, which is kept but too low, and a\b gives 2.0, which ends the walk. With a
// maximum of 1.9 the 1.5 already ends it and a\b is not reached.
TEST_F(FileSearchTree, DepthAndRange) {
    const WString root = root_.path();
    struct Case {
        const char* name;
        WString searchString;
        const wchar_t* verMin;
        const wchar_t* verMax;
        Strings candidates;
        bool verdict;
    } cases[] = {
        {"depth 0 does not enter sub-folders", root + L"\\tool.dll", L"", L"", {}, false},
        {"explicit depth 0", root + L"\\tool.dll?0", L"", L"", {}, false},
        {"negative depth", root + L"\\tool.dll?-1", L"", L"", {}, false},
        {"one level down", root + L"\\tool.dll?1", L"", L"", {L"1.5"}, true},
        {"stops at the first version in range", root + L"\\tool.dll?2", L"", L"", {L"1.5"}, true},
        {"out of range is collected and the search goes deeper", root + L"\\tool.dll?2", L"2.0", L"",
         {L"1.5", L"2.0"}, true},
        {"nothing in range anywhere", root + L"\\tool.dll?9", L"3.0", L"", {L"1.5", L"2.0"}, false},
        {"not deep enough for the version in range", root + L"\\tool.dll?1", L"2.0", L"", {L"1.5"}, false},
        {"upper bound", root + L"\\tool.dll?2", L"", L"1.9", {L"1.5"}, true},
        {"above the upper bound", root + L"\\a\\tool.dll", L"1.0", L"1.4", {L"1.5"}, false},
        {"blanks before the depth", root + L"\\a\\tool.dll? 1", L"2.0", L"", {L"1.5", L"2.0"}, true},
        {"no digits after the marker", root + L"\\a\\tool.dll?deep", L"2.0", L"", {L"1.5"}, false},
        {"all four parts of the file version, not the product version", root + L"\\full.dll", L"", L"",
         {L"3.1.2.7"}, true},
        {"missing folder", root + L"\\missing\\tool.dll?3", L"", L"", {}, false},
        {"empty name", root + L"\\?3", L"", L"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Search(c.searchString, c.verMin, c.verMax);
        // The vectors are compared in order, so this also checks that a folder comes before its
        // sub-folders.
        EXPECT_EQ(result.candidates, c.candidates);
        EXPECT_EQ(result.verdict, c.verdict);
    }
}

TEST_F(FileSearchTree, FilesWithoutAVersionAndWildCards) {
    const WString root = root_.path();
    struct Case {
        const char* name;
        WString searchString;
        const wchar_t* verMin;
        Strings candidates;
        bool verdict;
    } cases[] = {
        // Without bounds 0.0.0.0 is in range and ends the search; the list test also accepts it.
        {"no version, no bounds", root + L"\\notes.txt", L"", {L"0.0.0.0"}, true},
        {"no version never meets a bound", root + L"\\notes.txt", L"0.1", {L"0.0.0.0"}, false},
        // The version of the pattern itself is read, which fails.
        {"wild card", root + L"\\*.dll", L"", {L"0.0.0.0"}, true},
        {"wild card one level down", root + L"\\a\\tool.*", L"1.0", {L"0.0.0.0"}, false},
        {"wild card in every folder", root + L"\\t*.dll?2", L"1.0", {L"0.0.0.0", L"0.0.0.0"}, false},
        {"wild card matching nothing", root + L"\\*.exe?2", L"", {}, false},
        // A folder of the name is found too; it has no version.
        {"a folder of that name", root + L"\\a\\b", L"", {L"0.0.0.0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Search(c.searchString, c.verMin);
        EXPECT_EQ(result.candidates, c.candidates);
        EXPECT_EQ(result.verdict, c.verdict);
    }
}

TEST_F(FileSearchTree, SearchStringIsExpandedAfterTheMarkerIsSplitOff) {
    // The last part of the tree's path. The [TempFolder] search below relies on the tree standing
    // directly in the temp folder.
    const WString name = root_.path().substr(root_.path().rfind(L'\\') + 1);
    ASSERT_TRUE(SetEnvironmentVariableW(L"FILE_SEARCH_ROOT", root_.path().c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"FILE_SEARCH_DEPTH", L"?2"));
    // The marker written in the string is split off first, so depth 2 applies to the expanded path
    // and the walk reaches a\b.
    EXPECT_EQ(Search(L"%FILE_SEARCH_ROOT%\\tool.dll?2", L"2.0").candidates, (Strings{L"1.5", L"2.0"}));
    EXPECT_EQ(Search(L"[TempFolder]" + name + L"\\a\\tool.dll").candidates, Strings{L"1.5"});
    // A marker that only the expansion brings in is part of the name.
    EXPECT_EQ(Search(L"%FILE_SEARCH_ROOT%\\tool.dll%FILE_SEARCH_DEPTH%").candidates, Strings{});
    // Passing null removes the variables, so that later tests in this process do not see them.
    SetEnvironmentVariableW(L"FILE_SEARCH_ROOT", nullptr);
    SetEnvironmentVariableW(L"FILE_SEARCH_DEPTH", nullptr);
}

// The name is wrapped in a variable because a "%" keeps the string from being sent to the fixed
// drives. After expansion a plain tool.dll is left, a relative path, which Windows takes from the
// current folder.
TEST_F(FileSearchTree, NameWithoutFolderIsLookedForInTheCurrentFolder) {
    wchar_t current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW((root_ / L"a").c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"FILE_SEARCH_NAME", L"tool.dll"));
    const Result here = Search(L"%FILE_SEARCH_NAME%");
    // From a, the 1.5 found there is below 2.0, so the walk enters b one level down and ends with
    // 2.0.
    const Result below = Search(L"%FILE_SEARCH_NAME%?1", L"2.0");
    // Restored before the expectations and before the fixture goes away: Windows does not remove a
    // folder that is the current one of a process.
    SetCurrentDirectoryW(current);
    SetEnvironmentVariableW(L"FILE_SEARCH_NAME", nullptr);
    EXPECT_EQ(here.candidates, Strings{L"1.5"});
    EXPECT_EQ(below.candidates, (Strings{L"1.5", L"2.0"}));
}

// A bare name on the real drives: the Windows folder holds notepad.exe one level below the
// root of the Windows volume, which is listed before the other fixed drives here.
TEST(FileSearchOnFixedDrives, BareNameIsFoundOneLevelBelowADriveRoot) {
    const WString windows = versioned::WindowsFolder();
    const WString notepad = windows + L"\\notepad.exe";
    if (!test::Exists(notepad)) GTEST_SKIP() << "no notepad.exe in the Windows folder";
    const Strings roots = FixedDriveRoots();
    ASSERT_FALSE(roots.empty());
    // The search takes the first version it meets, so a drive listed earlier could answer with a
    // notepad.exe of its own.
    if (roots.front() != windows.substr(0, 3)) GTEST_SKIP() << "the Windows volume is not the first fixed drive";
    // No bounds are given, so the first file found is in range and ends the search with exactly
    // one candidate.
    const Result result = Search(L"notepad.exe?1");
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0], VersionOf(notepad));
    EXPECT_TRUE(Search(L"notepad.exe").candidates.empty());  // not in any drive root itself
}

// The two system folders of a 64-bit system get different versions of one file name.
class FileSearchViews : public testing::Test {
protected:
    // A skip here leaves name_ empty, which TearDown takes as the sign that no file was placed.
    // The order of the two placements matters: the syswow64 copy is made while redirection is on,
    // and nativeView then turns it off until the function ends. Without it, the path in system32
    // would lead to syswow64 and overwrite the first copy.
    void SetUp() override {
        if (!versioned::Is64BitSystem()) GTEST_SKIP() << "needs a 64-bit system";
        name_ = versioned::UniqueName(L"fsview") + L".dll";
        native_ = versioned::WindowsFolder() + L"\\system32\\" + name_;
        wow64_ = versioned::WindowsFolder() + L"\\syswow64\\" + name_;
        versioned::Place(L"1_5_0_0", wow64_);
        versioned::NativeFileSystem nativeView;
        versioned::Place(L"3_1_2_7", native_);
    }
    // gtest calls this even after SetUp has skipped, hence the test for an empty name.
    void TearDown() override {
        if (name_.empty()) return;
        DeleteFileW(wow64_.c_str());
        // Needed for the delete and the check that follow; with redirection on, both would look in
        // syswow64, where the file is already gone.
        versioned::NativeFileSystem nativeView;
        DeleteFileW(native_.c_str());
        EXPECT_FALSE(test::Exists(native_));
    }
    WString name_, native_, wow64_;
};

TEST_F(FileSearchViews, NativeViewReadsTheRealSystem32) {
    struct Case {
        WString searchString;
        bool use64;
        Strings candidates;
    } cases[] = {
        {native_, false, {L"1.5"}},
        {native_, true, {L"3.1.2.7"}},
        {L"[SystemFolder]" + name_, false, {L"1.5"}},
        {L"[SystemFolder]" + name_, true, {L"3.1.2.7"}},
        {L"[System32Folder]" + name_, true, {L"3.1.2.7"}},
        {L"[System32Folder]" + name_, false, {L"1.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.searchString) + (c.use64 ? " (64-bit view)" : ""));
        EXPECT_EQ(Search(c.searchString, L"", L"", c.use64).candidates, c.candidates);
    }
    // Redirection is back on for this thread after the search.
    EXPECT_EQ(VersionOf(native_), L"1.5");
}

TEST_F(FileSearchViews, NativeSystemFilesHaveTheirVersions) {
    // A 64-bit system DLL read in place with redirection off.
    const Result native = Search(L"[SystemFolder]kernel32.dll", L"", L"", true);
    ASSERT_EQ(native.candidates.size(), 1u);
    EXPECT_NE(native.candidates[0], L"0.0.0.0");
    EXPECT_EQ(Search(L"[SystemFolder]" + name_ + L"?1", L"9.0", L"", true).candidates, Strings{L"3.1.2.7"});
}

// Folder links inside root\a: back to root (two of them, so that a walk through them doubles
// at every turn and collects root\a\tool.dll on each visit until the depth runs out), or to a
// sibling folder that holds a file in range. A depth search from root\a goes through neither.
TEST(FileSearchLinks, ADepthSearchDoesNotDescendThroughFolderLinks) {
    using Link = std::pair<const wchar_t*, const wchar_t*>;
    const struct {
        const char* name;
        std::vector<Link> links;
    } cases[] = {
        {"links that lead back above the folder", {{L"up1", L".."}, {L"up2", L".."}}},
        {"a link to a sibling folder", {{L"side", L"..\\b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder root(L"fsl");
        versioned::MakeFolder(root / L"a");
        versioned::MakeFolder(root / L"b");
        versioned::Place(L"1_5_0_0", root / L"a\\tool.dll");
        versioned::Place(L"2_0_0_0", root / L"b\\tool.dll");
        for (const auto& [link, target] : c.links)
            ASSERT_TRUE(test::MakeFolderLink(root / (std::wstring(L"a\\") + link), target)) << test::WideToUtf8(link);
        const Result result = Search(root / L"a\\tool.dll?6", L"2.0");
        EXPECT_EQ(result.candidates, Strings{L"1.5"});
        EXPECT_FALSE(result.verdict);
    }
}
