#include <gtest/gtest.h>
#include <windows.h>

#include "IniText.h"
#include "config/Prerequisite.h"

namespace {

// Without a second argument the loader uses its own expansion, so locations loaded here depend on
// the folders and environment variables of the machine if they refer to them.
std::vector<Prerequisite> Load(std::vector<const wchar_t*> lines) {
    return LoadPrerequisites(ParseIni(lines));
}

// An empty name still leaves its comma, so an unnamed entry before Two reads as ",Two". An empty
// list and a single unnamed entry both give an empty text, so telling them apart takes a second
// entry.
WString Names(const std::vector<Prerequisite>& list) {
    WString names;
    for (size_t i = 0; i < list.size(); ++i) names += (i == 0 ? L"" : L",") + list[i].Name;
    return names;
}

// One package prerequisite whose section holds the given extra line.
Prerequisite LoadOneWith(const wchar_t* line) {
    // The extra line goes into [App1] because that section comes last. An empty one becomes a
    // blank line, which the parser skips.
    std::vector<Prerequisite> list = Load({L"[PREREQUISITES]", L"App1=One", L"[App1]", L"SetupFile=one.exe", line});
    if (list.size() != 1) {
        // ASSERT macros return without a value and cannot be used in a function that returns one,
        // so the failure is recorded by hand, and a default record keeps the code from indexing an
        // empty list.
        ADD_FAILURE() << "expected one prerequisite, got " << list.size();
        return Prerequisite();
    }
    return list[0];
}

}  // namespace

TEST(LoadPrerequisites, FillsEveryField) {
    std::vector<Prerequisite> list = Load({
        L"[PREREQUISITES]", L"App1=Runtime 4.8",
        L"[App1]",
        L"VerMin=4.8", L"VerMax=4.9", L"Url=https://example.test/rt.exe",
        L"CommandLine=/full", L"BasicUiCommandLine=/passive", L"NoUiCommandLine=/q",
        L"Options=mx", L"MD5=0123456789abcdef0123456789abcdef", L"ExactSize=1048576",
        L"Folder=Runtime", L"RetValPropName=RT_RESULT", L"ParentPrereq=Parent",
        L"Operator=1", L"WinNTVersions=5.1", L"WinNT64Versions=6.0", L"LanguageList=1033;1031",
        L"SearchType1=2", L"SearchString1=HKLM\\Software\\Vendor\\Version",
        L"VerMin1=1.0", L"VerMax1=2.0", L"RefContent1=ref", L"SearchCmdLine1=/check",
        L"SearchType2=5", L"SearchString2=HKLM\\Software\\Other",
    });
    ASSERT_EQ(list.size(), 1u);
    const Prerequisite& p = list[0];
    EXPECT_EQ(p.Name, L"Runtime 4.8");
    EXPECT_EQ(p.VerMin, L"4.8");
    EXPECT_EQ(p.VerMax, L"4.9");
    EXPECT_EQ(p.Location, L"https://example.test/rt.exe");
    EXPECT_EQ(p.LocationKind, LocationSource::Url);
    EXPECT_EQ(p.CommandLine, L"/full");
    EXPECT_EQ(p.BasicUiCommandLine, L"/passive");
    EXPECT_EQ(p.NoUiCommandLine, L"/q");
    EXPECT_EQ(p.Options, L"mx");
    EXPECT_EQ(p.MD5, L"0123456789abcdef0123456789abcdef");
    EXPECT_EQ(p.ExactSize, 1048576);
    EXPECT_EQ(p.Folder, L"Runtime");
    EXPECT_EQ(p.RetValPropName, L"RT_RESULT");
    EXPECT_EQ(p.ParentPrereq, L"Parent");
    EXPECT_EQ(p.Operator, 1);
    EXPECT_EQ(p.WinNTVersions, L"5.1");
    EXPECT_EQ(p.WinNT64Versions, L"6.0");
    EXPECT_EQ(p.LanguageList, L"1033;1031;");
    EXPECT_FALSE(p.SkipSearches);

    ASSERT_EQ(p.Searches.size(), 2u);
    EXPECT_EQ(p.Searches[0].SearchType, 2);
    EXPECT_EQ(p.Searches[0].SearchString, L"HKLM\\Software\\Vendor\\Version");
    EXPECT_EQ(p.Searches[0].VerMin, L"1.0");
    EXPECT_EQ(p.Searches[0].VerMax, L"2.0");
    EXPECT_EQ(p.Searches[0].RefContent, L"ref");
    EXPECT_EQ(p.Searches[0].SearchCmdLine, L"/check");
    EXPECT_EQ(p.Searches[1].SearchType, 5);
    EXPECT_EQ(p.Searches[1].SearchString, L"HKLM\\Software\\Other");
    EXPECT_EQ(p.Searches[1].VerMin, L"");
    EXPECT_EQ(p.Searches[1].VerMax, L"");
    EXPECT_EQ(p.Searches[1].RefContent, L"");
    EXPECT_EQ(p.Searches[1].SearchCmdLine, L"");
}

TEST(LoadPrerequisites, MinimalRecordHasTheDefaults) {
    Prerequisite p = LoadOneWith(L"");
    EXPECT_EQ(p.Name, L"One");
    EXPECT_EQ(p.Location, L"one.exe");
    EXPECT_EQ(p.LocationKind, LocationSource::SetupFile);
    for (const WString* text : {&p.VerMin, &p.VerMax, &p.CommandLine, &p.BasicUiCommandLine, &p.NoUiCommandLine,
                                &p.Options, &p.MD5, &p.Folder, &p.RetValPropName, &p.ParentPrereq,
                                &p.WinNTVersions, &p.WinNT64Versions, &p.LanguageList})
        EXPECT_EQ(*text, L"");
    EXPECT_EQ(p.ExactSize, 0);
    EXPECT_EQ(p.Operator, 0);
    EXPECT_TRUE(p.Searches.empty());
    EXPECT_TRUE(p.SearchResults.empty());
    EXPECT_EQ(p.State, PrerequisiteState::NotEvaluated);
    EXPECT_FALSE(p.IsDownloaded);
    EXPECT_FALSE(p.IsSelected);
    EXPECT_FALSE(p.SkipSearches);
}

TEST(LoadPrerequisites, PackageFileBeatsSiteBeatsUrl) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> keys;
        LocationSource kind;
        const wchar_t* location;
    };
    const Case cases[] = {
        {"setup file", {L"SetupFile=a.exe"}, LocationSource::SetupFile, L"a.exe"},
        {"url", {L"Url=http://h/b.exe"}, LocationSource::Url, L"http://h/b.exe"},
        {"site", {L"OpenSite=http://h/page"}, LocationSource::OpenSite, L"http://h/page"},
        {"setup file and url", {L"Url=http://h/b.exe", L"SetupFile=a.exe"}, LocationSource::SetupFile, L"a.exe"},
        {"site and url", {L"Url=http://h/b.exe", L"OpenSite=http://h/page"}, LocationSource::OpenSite, L"http://h/page"},
        {"all three", {L"OpenSite=http://h/page", L"Url=http://h/b.exe", L"SetupFile=a.exe"},
         LocationSource::SetupFile, L"a.exe"},
        {"empty setup file still counts", {L"SetupFile=", L"Url=http://h/b.exe"}, LocationSource::SetupFile, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WString text = IniText({L"[PREREQUISITES]", L"App1=One", L"[App1]"});
        for (const wchar_t* key : c.keys) text += WString(key) + L"\r\n";
        IniDocument document;
        document.Parse(text);
        std::vector<Prerequisite> list = LoadPrerequisites(document);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].LocationKind, c.kind);
        EXPECT_EQ(list[0].Location, c.location);
    }
}

TEST(LoadPrerequisites, DownloadAndSiteLocationsAreExpanded) {
    struct Case {
        const char* name;
        const wchar_t* key;
        const wchar_t* location;
    };
    const Case cases[] = {
        {"url", L"Url=[Site]/b.exe", L"<expanded [Site]/b.exe>"},
        {"site", L"OpenSite=[Site]/page", L"<expanded [Site]/page>"},
        {"package file stays as written", L"SetupFile=[Site]\\a.exe", L"[Site]\\a.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda wraps its argument, so the result shows that the whole value was passed and
        // expanded once; a second pass would nest the marker.
        std::vector<Prerequisite> list = LoadPrerequisites(
            ParseIni({L"[PREREQUISITES]", L"App1=One", L"[App1]", c.key}),
            [](const WString& text) { return L"<expanded " + text + L">"; });
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Location, c.location);
    }
}

// The path from GetTempPathW ends with a backslash, hence no separator between [TempFolder] and
// setup.exe. Percent references are replaced too, while a bracketed word that names no known
// folder stays as written.
TEST(LoadPrerequisites, LocationsGetTheFolderPropertiesOfThisMachine) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    ASSERT_TRUE(SetEnvironmentVariableW(L"PREREQ_TEST_HOST", L"example.test"));
    std::vector<Prerequisite> list = Load({L"[PREREQUISITES]", L"App1=One", L"App2=Two", L"[App1]",
                                           L"Url=file://[TempFolder]setup.exe", L"[App2]",
                                           L"OpenSite=https://%PREREQ_TEST_HOST%/[NotAFolder]"});
    // The expansion has already run inside Load. Removing the variable ahead of the assertions
    // keeps a failing one from leaving it set for later tests in this process.
    SetEnvironmentVariableW(L"PREREQ_TEST_HOST", nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Location, L"file://" + WString(temp) + L"setup.exe");
    EXPECT_EQ(list[1].Location, L"https://example.test/[NotAFolder]");
}

// Numbers are read upwards from 1, and the first one that lacks a name key, a section of exactly
// that spelling, a location or a complete search ends the list. Entries after it are lost even if
// complete: with App1 and App3 listed but no App2, the result is One. Place in the text has no
// influence, so App2 written before App1 still comes second.
TEST(LoadPrerequisites, ListEndsAtTheFirstIncompletePrerequisite) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> lines;
        const wchar_t* names;
    };
    const Case cases[] = {
        {"no PREREQUISITES section", {L"[App1]", L"SetupFile=a.exe"}, L""},
        {"numbering starts at 1",
         {L"[PREREQUISITES]", L"App0=Zero", L"App2=Two", L"[App0]", L"SetupFile=a", L"[App2]", L"SetupFile=b"}, L""},
        {"gap in the numbers",
         {L"[PREREQUISITES]", L"App1=One", L"App3=Three", L"[App1]", L"SetupFile=a", L"[App2]", L"SetupFile=b",
          L"[App3]", L"SetupFile=c"},
         L"One"},
        {"listed without a section",
         {L"[PREREQUISITES]", L"App1=One", L"App2=Two", L"App3=Three", L"[App1]", L"SetupFile=a", L"[App3]",
          L"SetupFile=c"},
         L"One"},
        {"section name in other case",
         {L"[PREREQUISITES]", L"App1=One", L"App2=Two", L"[App1]", L"SetupFile=a", L"[app2]", L"SetupFile=b"},
         L"One"},
        {"no location ends the list",
         {L"[PREREQUISITES]", L"App1=One", L"App2=Two", L"App3=Three", L"[App1]", L"SetupFile=a", L"[App2]",
          L"setupfile=b", L"[App3]", L"SetupFile=c"},
         L"One"},
        {"search without SearchString drops it and all later ones",
         {L"[PREREQUISITES]", L"App1=One", L"App2=Two", L"App3=Three", L"[App1]", L"SetupFile=a", L"[App2]",
          L"SetupFile=b", L"SearchType1=5", L"SearchString1=HKLM\\X", L"SearchType2=5", L"[App3]", L"SetupFile=c"},
         L"One"},
        {"first prerequisite with a broken search",
         {L"[PREREQUISITES]", L"App1=One", L"App2=Two", L"[App1]", L"SetupFile=a", L"SearchType1=0", L"[App2]",
          L"SetupFile=b"},
         L""},
        {"sections and keys in any text order",
         {L"[App2]", L"SetupFile=b", L"[PREREQUISITES]", L"App2=Two", L"App1=One", L"[App1]", L"SetupFile=a"},
         L"One,Two"},
        {"repeated name key: the first one counts",
         {L"[PREREQUISITES]", L"App1=One", L"App1=Uno", L"[App1]", L"SetupFile=a"}, L"One"},
        {"empty name is still a prerequisite",
         {L"[PREREQUISITES]", L"App1=", L"App2=Two", L"[App1]", L"SetupFile=a", L"[App2]", L"SetupFile=b"},
         L",Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(LoadPrerequisites(ParseIni(c.lines))), c.names);
    }
}

// A missing SearchType just ends the searches and the prerequisite stays, whereas a SearchType
// without its SearchString costs the whole prerequisite. With types 1, 2 and 4 given, the fourth
// is not reached. The type is read as a leading number, so 12abc gives 12, and x gives 0, which
// still counts as a search.
TEST(LoadPrerequisites, SearchesEndAtTheFirstMissingType) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> lines;
        std::vector<std::int32_t> types;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"first missing, second present", {L"SearchType2=5", L"SearchString2=x"}, {}},
        {"third missing", {L"SearchType1=1", L"SearchString1=a", L"SearchType2=2", L"SearchString2=b",
                           L"SearchType4=4", L"SearchString4=d"}, {1, 2}},
        {"type parsed as an integer", {L"SearchType1=12abc", L"SearchString1=a", L"SearchType2=x",
                                       L"SearchString2=b"}, {12, 0}},
        {"empty SearchString is present", {L"SearchType1=7", L"SearchString1="}, {7}},
        {"key names are case-sensitive", {L"searchtype1=5", L"SearchString1=a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WString text = IniText({L"[PREREQUISITES]", L"App1=One", L"[App1]", L"SetupFile=a"});
        for (const wchar_t* line : c.lines) text += WString(line) + L"\r\n";
        IniDocument document;
        document.Parse(text);
        std::vector<Prerequisite> list = LoadPrerequisites(document);
        ASSERT_EQ(list.size(), 1u);
        std::vector<std::int32_t> types;
        // Comparing the types as one vector checks number, order and values together.
        for (const PrereqSearch& search : list[0].Searches) types.push_back(search.SearchType);
        EXPECT_EQ(types, c.types);
    }
}

// The semicolon is added if the text is not empty and does not already end with one. An empty or
// absent list stays empty rather than becoming a lone semicolon.
TEST(LoadPrerequisites, LanguageListEndsWithSemicolon) {
    struct Case {
        const wchar_t* line;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"LanguageList=1033", L"1033;"},
        {L"LanguageList=1033;", L"1033;"},
        {L"LanguageList=1033;1031", L"1033;1031;"},
        {L"LanguageList=", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LoadOneWith(c.line).LanguageList, c.expected);
    }
}

TEST(LoadPrerequisites, LowerCaseIAnywhereInOptionsSkipsSearches) {
    struct Case {
        const wchar_t* line;
        bool skips;
    };
    const Case cases[] = {
        {L"Options=i", true}, {L"Options=qi", true}, {L"Options=mix", true}, {L"Options=I", false},
        {L"Options=mx", false}, {L"Options=", false}, {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LoadOneWith(c.line).SkipSearches, c.skips);
    }
}

// ExactSize needs 64 bits: 4294968296 is 2^32 + 1000 and would shrink to 1000 in 32. A text
// without a leading number gives 0, as an absent key does. Each row sets one of the two fields and
// expects the other at 0.
TEST(LoadPrerequisites, IntegerFieldsTakeTheLeadingNumber) {
    struct Case {
        const wchar_t* line;
        std::int64_t exactSize;
        std::int32_t op;
    };
    const Case cases[] = {
        {L"ExactSize=1024 bytes", 1024, 0},
        {L"ExactSize=4294968296", 4294968296, 0},  // a file of 4 GiB and more
        {L"ExactSize=-1", -1, 0},
        {L"ExactSize=big", 0, 0},
        {L"Operator=1", 0, 1},
        {L"Operator=any", 0, 0},
        {L"Operator=  2", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Prerequisite p = LoadOneWith(c.line);
        EXPECT_EQ(p.ExactSize, c.exactSize);
        EXPECT_EQ(p.Operator, c.op);
    }
}
