/*
 * Checks how prerequisites are judged and selected: searches are run against the registry, their
 * verdicts and the kind of location give each prerequisite a state, and the state together with
 * the parent links decides what is selected. The fixture creates one registry key before each test
 * and removes the whole branch afterwards, so a search is made true or false by pointing it at
 * that key or at an absent one. States have to be evaluated before selections are changed, either
 * one at a time or for the whole configuration through InitialSelection.
 */
#include <gtest/gtest.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "install/InterbootContext.h"
#include "package/PackageExtractor.h"
#include "platform/core/HResultException.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "prereq/SearchTypes.h"
#include "support/TestSupport.h"

namespace {

// Per process: ctest runs the cases of this file side by side in one registry.
const std::wstring kRoot = L"Software\\Vandrel Tests\\Evaluation" + std::to_wstring(GetCurrentProcessId());
const std::wstring kPresentKey = kRoot + L"\\Present";
// Search strings name the hive in the text, whereas the registry helpers take it as a separate
// argument; hence the two forms of the same key.
const std::wstring kPresent = L"HKCU\\" + kPresentKey;
const std::wstring kAbsent = L"HKCU\\" + kRoot + L"\\Absent";

// A search whose verdict is known: a key that exists or not, or an unknown type (true).
PrereqSearch Search(bool verdict) {
    PrereqSearch search;
    search.SearchType = search_type::RegistryKeyExists;
    search.SearchString = verdict ? kPresent : kAbsent;
    return search;
}

Prerequisite Prereq(const std::wstring& name, std::vector<PrereqSearch> searches, LocationSource kind = LocationSource::SetupFile) {
    Prerequisite prereq;
    prereq.Name = name;
    prereq.Location = L"setup.exe";
    prereq.LocationKind = kind;
    prereq.Searches = std::move(searches);
    return prereq;
}

class EvaluationTest : public ::testing::Test {
protected:
    // Writes the key's default value as well, so both searches for the key and searches for its
    // default value find something.
    void SetUp() override { test::SetRegString(HKEY_CURRENT_USER, kPresentKey, L"", L"x"); }
    void TearDown() override { test::DeleteRegTree(HKEY_CURRENT_USER, kRoot); }
};

}  // namespace

TEST_F(EvaluationTest, OperatorCombinesAndStopsWhenTheAnswerIsKnown) {
    // SearchResults gets one entry for each search that ran, so its size shows where the
    // evaluation stopped. Operator 0 with true, false, true stops after 2, as the third can no
    // longer change the answer. With an operator other than 0 and 1 no verdict settles it, so all
    // searches run.
    const struct {
        const char* name;
        std::int32_t op;
        std::vector<bool> verdicts;
        bool found;
        size_t ran;
    } cases[] = {
        {"all: no searches counts as found", 0, {}, true, 0},
        {"any: no searches counts as missing", 1, {}, false, 0},
        {"all stops at the first false", 0, {true, false, true}, false, 2},
        {"all true", 0, {true, true, true}, true, 3},
        {"any stops at the first true", 1, {false, true, false}, true, 2},
        {"any all false", 1, {false, false}, false, 2},
        {"other operator runs everything, never found", 2, {true, true, true}, false, 3},
        {"negative operator likewise", -1, {true}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PrereqSearch> searches;
        for (bool verdict : c.verdicts) searches.push_back(Search(verdict));
        Prerequisite prereq = Prereq(L"P", searches);
        prereq.Operator = c.op;
        prereq.SearchResults.resize(7);  // an earlier evaluation's outcomes are dropped
        EXPECT_EQ(EvaluateSearches(prereq), c.found);
        ASSERT_EQ(prereq.SearchResults.size(), c.ran);
        for (size_t i = 0; i < c.ran; ++i) EXPECT_EQ(prereq.SearchResults[i].verdict, c.verdicts[i]);
    }
}

TEST_F(EvaluationTest, VerdictRulesOfTheSearchTypes) {
    PrereqSearch unknown;
    unknown.SearchType = 15;
    PrereqSearch compareWithoutReference;
    // The value it points at does exist, so the false verdict comes from the missing reference and
    // not from a failed lookup.
    compareWithoutReference.SearchType = search_type::RegistryValueCompare;
    compareWithoutReference.SearchString = kPresent + L"\\";  // the default value exists
    PrereqSearch absentKey = Search(false);
    // Uses the same string as a search for an existing key that would fail; only the type turns
    // the answer round.
    absentKey.SearchType = search_type::RegistryKeyAbsent;
    PrereqSearch command;
    command.SearchType = search_type::CommandSucceeds;
    command.SearchString = L"check.exe";
    const struct {
        const char* name;
        PrereqSearch search;
        bool found;
    } cases[] = {
        {"an unknown type contributes true", unknown, true},
        {"a comparison without RefContent is false", compareWithoutReference, false},
        {"an absent key answers found", absentKey, true},
        {"no package program can be found to run", command, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prerequisite prereq = Prereq(L"P", {c.search});
        EXPECT_EQ(EvaluateSearches(prereq), c.found);
    }
}

TEST_F(EvaluationTest, StateFollowsTheSearchesAndTheLocation) {
    // The first case is found despite its Url location, so the location counts only when something
    // is missing. The last two have a search that would succeed, yet the options decide before it
    // can.
    const struct {
        const char* name;
        bool found;
        LocationSource kind;
        const wchar_t* options;
        PrerequisiteState state;
    } cases[] = {
        {"found", true, LocationSource::Url, L"", PrerequisiteState::Found},
        {"package", false, LocationSource::SetupFile, L"", PrerequisiteState::FromPackage},
        {"download", false, LocationSource::Url, L"", PrerequisiteState::Download},
        {"site", false, LocationSource::OpenSite, L"", PrerequisiteState::OpenSite},
        {"searches skipped always count as missing", true, LocationSource::Url, L"qi", PrerequisiteState::Download},
        {"not on machines other than ARM64", true, LocationSource::Url, L"d", PrerequisiteState::Unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChainerConfig config;
        config.Prerequisites.push_back(Prereq(L"P", {Search(c.found)}, c.kind));
        config.Prerequisites[0].Options = c.options;
        // The configuration is built by hand here, so the flag that goes with the letter i has to
        // be set along with the options.
        config.Prerequisites[0].SkipSearches = std::wstring(c.options).find(L'i') != std::wstring::npos;
        // The last argument is false for a first evaluation; true means a re-evaluation, which
        // leaves some states alone, as the next test shows.
        EvaluatePrerequisite(config, 0, false);
        EXPECT_EQ(config.Prerequisites[0].State, c.state);
    }
}

TEST_F(EvaluationTest, ReevaluationKeepsUnsupportedAndSkippedStates) {
    ChainerConfig config;
    config.Prerequisites.push_back(Prereq(L"Unsupported", {Search(true)}));
    config.Prerequisites[0].Options = L"d";
    config.Prerequisites.push_back(Prereq(L"Skipped", {Search(true)}, LocationSource::Url));
    config.Prerequisites[1].Options = L"i";
    config.Prerequisites[1].SkipSearches = true;
    InitialSelection(config);
    EXPECT_EQ(config.Prerequisites[0].State, PrerequisiteState::Unsupported);
    EXPECT_EQ(config.Prerequisites[1].State, PrerequisiteState::Download);
    config.Prerequisites[0].Options.clear();  // even allowed now, 4 is final
    // A Url location gives Download, never OpenSite, so this value can survive only if the
    // re-evaluation leaves the state untouched.
    config.Prerequisites[1].State = PrerequisiteState::OpenSite;
    EvaluatePrerequisite(config, 0, true);
    EvaluatePrerequisite(config, 1, true);
    EXPECT_EQ(config.Prerequisites[0].State, PrerequisiteState::Unsupported);
    EXPECT_EQ(config.Prerequisites[1].State, PrerequisiteState::OpenSite);
    // There are two entries, so index 2 is the first one past the end.
    EXPECT_THROW(EvaluatePrerequisite(config, 2, false), HResultException);
}

TEST_F(EvaluationTest, SelectionFollowsParentPrereq) {
    // B's parent is A; C's parent is B. Selecting a child selects its parent when the parent
    // must be installed; selecting a parent selects the children that must be installed.
    auto make = [](bool aFound, bool bFound, bool cFound) {
        ChainerConfig config;
        config.Prerequisites.push_back(Prereq(L"A", {Search(aFound)}));
        config.Prerequisites.push_back(Prereq(L"B", {Search(bFound)}));
        config.Prerequisites[1].ParentPrereq = L"A";
        config.Prerequisites.push_back(Prereq(L"C", {Search(cFound)}));
        config.Prerequisites[2].ParentPrereq = L"B";
        return config;
    };
    {
        SCOPED_TRACE("a found parent is not selected by its child");
        // Only B is missing. It is selected by itself, its parent A stays out because it is found,
        // and its child C stays out for the same reason.
        ChainerConfig config = make(true, false, true);
        InitialSelection(config);
        EXPECT_FALSE(config.Prerequisites[0].IsSelected);
        EXPECT_TRUE(config.Prerequisites[1].IsSelected);
        EXPECT_FALSE(config.Prerequisites[2].IsSelected);
    }
    {
        SCOPED_TRACE("all missing: all selected; deselecting A deselects the chain");
        ChainerConfig config = make(false, false, false);
        InitialSelection(config);
        for (const Prerequisite& p : config.Prerequisites) EXPECT_TRUE(p.IsSelected);
        // Deselecting runs down the chain: A takes B with it, and B takes C.
        SetSelected(config, 0, false);
        for (const Prerequisite& p : config.Prerequisites) EXPECT_FALSE(p.IsSelected);
    }
    {
        SCOPED_TRACE("selecting the last child pulls its missing ancestors in");
        ChainerConfig config = make(false, false, false);
        // The states must be known before the selection, because a parent is pulled in only when
        // its state says it must be installed. InitialSelection is left out, so the selection
        // starts from C alone and climbs to B and then A.
        EvaluatePrerequisite(config, 0, false);
        EvaluatePrerequisite(config, 1, false);
        EvaluatePrerequisite(config, 2, false);
        SetSelected(config, 2, true);
        for (const Prerequisite& p : config.Prerequisites) EXPECT_TRUE(p.IsSelected);
    }
}

TEST_F(EvaluationTest, SelectionEndsInACycleOfParents) {
    // A and B are each other's parent, and Self is its own. A walk that followed the links without
    // noticing where it had been would never return, so coming back at all is part of the test.
    ChainerConfig config;
    config.Prerequisites.push_back(Prereq(L"A", {Search(false)}));
    config.Prerequisites[0].ParentPrereq = L"B";
    config.Prerequisites.push_back(Prereq(L"B", {Search(false)}));
    config.Prerequisites[1].ParentPrereq = L"A";
    config.Prerequisites.push_back(Prereq(L"Self", {Search(false)}));
    config.Prerequisites[2].ParentPrereq = L"Self";
    InitialSelection(config);
    for (const Prerequisite& p : config.Prerequisites) EXPECT_TRUE(p.IsSelected);
    SetSelected(config, 0, false);
    EXPECT_FALSE(config.Prerequisites[0].IsSelected);
    // B is deselected as a child of A, although it is A's parent as well.
    EXPECT_FALSE(config.Prerequisites[1].IsSelected);
}

TEST_F(EvaluationTest, AParentThatDoesNotExistFailsWithBounds) {
    ChainerConfig config;
    config.Prerequisites.push_back(Prereq(L"Child", {Search(false)}));
    config.Prerequisites[0].ParentPrereq = L"Nobody";
    // Leaves the child as missing, so that selecting it goes on to look for its parent.
    EvaluatePrerequisite(config, 0, false);
    // Caught by hand because the code inside the exception matters, not just its type.
    try {
        SetSelected(config, 0, true);
        FAIL() << "no exception";
    } catch (const HResultException& e) {
        EXPECT_EQ(e.code(), hresult::Bounds);
    }
    // Deselecting never looks for the parent.
    EXPECT_NO_THROW(SetSelected(config, 0, false));
}

TEST_F(EvaluationTest, DownloadsAlreadyInPlaceAreMarked) {
    ChainerConfig config;
    config.Prerequisites.push_back(Prereq(L"Local", {Search(false)}, LocationSource::Url));
    // A file URL counts as in place already. The test creates no such file, so the mark does not
    // come from one it prepared.
    config.Prerequisites[0].Location = L"file:///C:/pkgs/a.exe";
    config.Prerequisites.push_back(Prereq(L"Remote", {Search(false)}, LocationSource::Url));
    config.Prerequisites[1].Location = L"https://example.com/never-downloaded-here.exe";
    InitialSelection(config);
    EXPECT_TRUE(config.Prerequisites[0].IsDownloaded);
    EXPECT_FALSE(config.Prerequisites[1].IsDownloaded);
}

TEST_F(EvaluationTest, FinalReevaluationDeselectsWhatIsNowFound) {
    ChainerConfig config;
    config.Prerequisites.push_back(Prereq(L"Installed later", {Search(true)}));
    // Points below the present key at a subkey that does not exist yet, so the first evaluation
    // finds nothing and selects the entry.
    config.Prerequisites[0].Searches[0].SearchString = kPresent + L"\\Later";
    config.Prerequisites.push_back(Prereq(L"Never", {Search(false)}));
    InitialSelection(config);
    ASSERT_TRUE(config.Prerequisites[0].IsSelected);
    // Creates the subkey the search looks for, as if the prerequisite had been installed in the
    // meantime.
    test::SetRegString(HKEY_CURRENT_USER, kPresentKey + L"\\Later", L"", L"x");
    PackageExtractor extractor;
    InterbootContext interboot("InterbootContextEvaluationTest");
    // The session works on this very configuration and not on a copy, so its changes can be read
    // from config below.
    InstallSession session(config, extractor, interboot);
    session.RunFinalReevaluation();
    EXPECT_EQ(config.Prerequisites[0].State, PrerequisiteState::Found);
    EXPECT_FALSE(config.Prerequisites[0].IsSelected);
    // The second entry is still missing, so the re-evaluation must leave its selection as it was.
    EXPECT_TRUE(config.Prerequisites[1].IsSelected);
}
