#include <gtest/gtest.h>

#include <vector>

#include "prereq/FileSearchCandidates.h"
#include "support/TestSupport.h"

namespace {

using Strings = std::vector<WString>;

}  // namespace

TEST(FileSearchCandidates, BareNamesGoToEveryFixedDrive) {
    const Strings roots = {L"C:\\", L"Z:\\"};
    struct Case {
        const wchar_t* searchString;
        Strings candidates;
    } cases[] = {
        {L"tool.dll?1", {L"C:\\tool.dll?1", L"Z:\\tool.dll?1"}},
        {L"tool.dll", {L"C:\\tool.dll", L"Z:\\tool.dll"}},
        {L"?3", {L"C:\\?3", L"Z:\\?3"}},  // a "?" in the first place is no marker
        {L"tool.dll?1\\x", {L"C:\\tool.dll?1\\x", L"Z:\\tool.dll?1\\x"}},  // only the path part counts
        {L"", {L"C:\\", L"Z:\\"}},
        {L"dir\\tool.dll?1", {L"dir\\tool.dll?1"}},
        {L"[SystemFolder]msvcr100.dll", {L"[SystemFolder]msvcr100.dll"}},
        {L"a]b", {L"a]b"}},
        {L"%V%tool.dll", {L"%V%tool.dll"}},
        {L"!key!tool.dll", {L"!key!tool.dll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.searchString));
        EXPECT_EQ(FileSearchCandidates(c.searchString, roots), c.candidates);
        EXPECT_EQ(SearchesEveryFixedDrive(c.searchString), c.candidates.size() == 2);
    }
    EXPECT_TRUE(FileSearchCandidates(L"tool.dll", {}).empty());
}

TEST(SplitDepthMarker, PathAndDepth) {
    struct Case {
        const wchar_t* candidate;
        const wchar_t* path;
        std::int32_t depth;
    } cases[] = {
        {L"C:\\bin\\tool.dll?2", L"C:\\bin\\tool.dll", 2},
        {L"C:\\bin\\tool.dll", L"C:\\bin\\tool.dll", 0},
        {L"C:\\bin\\tool.dll?", L"C:\\bin\\tool.dll", 0},
        {L"C:\\bin\\tool.dll?x", L"C:\\bin\\tool.dll", 0},
        {L"tool.dll?  3", L"tool.dll", 3},
        {L"tool.dll?12abc", L"tool.dll", 12},
        {L"tool.dll?-1", L"tool.dll", -1},
        {L"tool.dll?2?5", L"tool.dll", 2},
        {L"?3", L"?3", 0},
        {L"??3", L"?", 3},
        {L"C:\\?3", L"C:\\", 3},
        {L"", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.candidate));
        WString path;
        std::int32_t depth = -99;
        SplitDepthMarker(c.candidate, path, depth);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(depth, c.depth);
    }
}
