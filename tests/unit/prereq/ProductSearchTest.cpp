#include <gtest/gtest.h>

#include <windows.h>
#include <msi.h>

#include <algorithm>
#include <vector>

#include "platform/core/SystemLibrary.h"
#include "platform/core/UniqueHandle.h"
#include "prereq/ProductSearch.h"
#include "prereq/SearchTypes.h"
#include "prereq/VersionRange.h"
#include "support/TestSupport.h"

namespace {

using Strings = std::vector<WString>;

// Codes authored in tests/fixtures/msi. kAbsentCode is authored nowhere.
constexpr wchar_t kProductCode[] = L"{9A40785E-4D10-4325-8F7C-47DA3903094F}";
constexpr wchar_t kUpgradeCode[] = L"{A23ED2F1-33B5-4CAD-BF68-84FE5FE988C3}";
constexpr wchar_t kLocalComponent[] = L"{18985CEE-DF79-4019-ABD4-D71520FFECA0}";
constexpr wchar_t kAdvertisedComponent[] = L"{275354AC-08DF-4034-AD8B-8EC4C5ED8ED7}";
constexpr wchar_t kRelatedUpgradeCode[] = L"{7FA530C6-7012-44F6-B96A-6022F63E244A}";
constexpr wchar_t kAbsentCode[] = L"{32A94939-B684-4390-ABF1-36128E832FFC}";

struct FixturePackage {
    const wchar_t* file;
    const wchar_t* installProperties;
};
// The search fixture's "Extra" feature is only advertised, so its component is not installed.
constexpr FixturePackage kPackages[] = {
    {L"SearchFixture.msi", L"ADDLOCAL=Main ADVERTISE=Extra"},
    {L"RelatedFixture-1.0.msi", L""},
    {L"RelatedFixture-3.0.msi", L""},
};

WString PackagePath(const wchar_t* file) { return test::BinaryFolder() + L"\\fixtures\\msi\\" + file; }

Strings Sorted(Strings values) {
    std::sort(values.begin(), values.end());
    return values;
}

// The fixture products are installed into the test prefix for the suite and removed after it.
// ctest runs each test in a process of its own, several at once; a named mutex makes those
// processes take turns, so that one never removes the products while another searches.
class InstalledProducts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        turn_.reset(CreateMutexW(nullptr, FALSE, L"ChainerProductSearchFixtureTurn"));
        ASSERT_TRUE(turn_.valid());
        const DWORD wait = WaitForSingleObject(turn_.get(), INFINITE);
        ASSERT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) << wait;
        for (const FixturePackage& package : kPackages) {
            SCOPED_TRACE(test::WideToUtf8(package.file));
            ASSERT_TRUE(test::Exists(PackagePath(package.file)));
            ASSERT_EQ(test::RunMsiexec(L"/i \"" + PackagePath(package.file) + L"\" /qn " + package.installProperties), 0u);
        }
        // Without a really advertised feature the advertised case would prove nothing.
        SystemLibrary msi(L"msi.dll");
        auto queryFeatureState = msi.Get<INSTALLSTATE(WINAPI*)(LPCWSTR, LPCWSTR)>("MsiQueryFeatureStateW");
        ASSERT_NE(queryFeatureState, nullptr);
        ASSERT_EQ(queryFeatureState(kProductCode, L"Extra"), INSTALLSTATE_ADVERTISED);
        ASSERT_EQ(queryFeatureState(kProductCode, L"Main"), INSTALLSTATE_LOCAL);
    }

    static void TearDownTestSuite() {
        for (const FixturePackage& package : kPackages)
            EXPECT_EQ(test::RunMsiexec(L"/x \"" + PackagePath(package.file) + L"\" /qn"), 0u)
                << test::WideToUtf8(package.file);
        ReleaseMutex(turn_.get());
        turn_.reset();
    }

    static inline KernelHandle turn_;
};

}  // namespace

TEST_F(InstalledProducts, InstalledProductVersionGivesTheAuthoredVersionOrNothing) {
    const struct {
        const char* name;
        WString code;
        Strings candidates;
    } cases[] = {
        {"installed product", kProductCode, {L"2.5.1"}},
        {"absent product", kAbsentCode, {}},
        {"upgrade code is no product code", kUpgradeCode, {}},
        {"malformed code", L"9A40785E-4D10-4325-8F7C-47DA3903094F", {}},
        {"empty code", L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchOutcome outcome;
        SearchInstalledProductVersion(c.code, outcome);
        EXPECT_EQ(outcome.candidates, c.candidates);
        EXPECT_FALSE(outcome.found);
        // With no bounds any collected version counts, and nothing collected never does.
        EXPECT_EQ(AnyInRange(L"", L"", outcome.candidates), !c.candidates.empty());
    }
}

TEST_F(InstalledProducts, UpgradeCodeVersionsCollectsEveryRelatedProduct) {
    SearchOutcome related;
    SearchUpgradeCodeVersions(kRelatedUpgradeCode, related);
    // The installer's enumeration order is its own; the set is what matters.
    EXPECT_EQ(Sorted(related.candidates), (Strings{L"1.0", L"3.0"}));

    const struct {
        const wchar_t* verMin;
        const wchar_t* verMax;
        bool verdict;
    } ranges[] = {
        {L"2.0", L"4.0", true},   // only 3.0 lies inside
        {L"4.0", L"5.0", false},  // neither does
        {L"1.0", L"1.0", true},   // bounds are inclusive
        {L"", L"", true},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(test::WideToUtf8(WString(r.verMin) + L" to " + r.verMax));
        EXPECT_EQ(AnyInRange(r.verMin, r.verMax, related.candidates), r.verdict);
    }

    const struct {
        const char* name;
        WString code;
        Strings candidates;
    } cases[] = {
        {"one related product", kUpgradeCode, {L"2.5.1"}},
        {"absent upgrade code", kAbsentCode, {}},
        {"product code is no upgrade code", kProductCode, {}},
        {"malformed code", L"not a code", {}},
        {"empty code", L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchOutcome outcome;
        SearchUpgradeCodeVersions(c.code, outcome);
        EXPECT_EQ(outcome.candidates, c.candidates);
    }

    // Versions are appended to what the outcome already holds.
    SearchOutcome outcome;
    outcome.candidates = {L"earlier"};
    SearchUpgradeCodeVersions(kUpgradeCode, outcome);
    EXPECT_EQ(outcome.candidates, (Strings{L"earlier", L"2.5.1"}));
}

TEST_F(InstalledProducts, ComponentInstalledOnlyForALocalComponent) {
    const struct {
        const char* name;
        WString code;
        bool found;
    } cases[] = {
        {"installed locally", kLocalComponent, true},
        {"only advertised", kAdvertisedComponent, false},
        {"absent component", kAbsentCode, false},
        {"product code is no component code", kProductCode, false},
        {"malformed code", L"{18985CEE}", false},
        {"empty code", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchOutcome outcome;
        SearchComponentInstalled(c.code, outcome);
        EXPECT_EQ(outcome.found, c.found);
        EXPECT_TRUE(outcome.candidates.empty());
    }
}

TEST(PackageSearchString, IsCutLikeATokenizerAndTrimmed) {
    const struct {
        const wchar_t* text;
        PackageSearchParts parts;
    } cases[] = {
        {L"Name", {L"Name", L"", L""}},
        {L"Name?x64?CN=Publisher", {L"Name", L"x64", L"CN=Publisher"}},
        // A missing middle part shifts the publisher into the architecture.
        {L"Name??CN=Publisher", {L"Name", L"CN=Publisher", L""}},
        {L"??Name?x64?", {L"Name", L"x64", L""}},
        {L"  Name \t?  x64 ? CN=Publisher, O=Org ", {L"Name", L"x64", L"CN=Publisher, O=Org"}},
        // A part of blanks is no delimiter run: it stays a part and trims to empty.
        {L"Name? ?CN=Publisher", {L"Name", L"", L"CN=Publisher"}},
        {L"a?b?c?d", {L"a", L"b", L"c"}},
        {L"???", {L"", L"", L""}},
        {L"", {L"", L"", L""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.text));
        const PackageSearchParts parts = SplitPackageSearchString(c.text);
        EXPECT_EQ(parts.name, c.parts.name);
        EXPECT_EQ(parts.architecture, c.parts.architecture);
        EXPECT_EQ(parts.publisher, c.parts.publisher);
    }
}

TEST(PackageVersionSearch, CollectsNothingWithoutADeploymentService) {
    // Wine has no package manager class; before Windows 10 nothing is asked at all.
    const struct {
        const char* name;
        bool windows10;
    } cases[] = {{"Windows 10", true}, {"Windows 8.1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchOutcome outcome;
        SearchPackageVersion(L"Microsoft.VCLibs.140.00?x86", outcome, c.windows10);
        EXPECT_TRUE(outcome.candidates.empty());
        EXPECT_FALSE(outcome.found);
        EXPECT_FALSE(AnyInRange(L"", L"", outcome.candidates));
    }
    // The running system's answer by default: Wine reports an older release or no service.
    SearchOutcome outcome;
    SearchPackageVersion(L"Microsoft.VCLibs.140.00", outcome);
    EXPECT_TRUE(outcome.candidates.empty());
}

// The product, component and package types through the search dispatch and its verdict rule,
// as the evaluation runs them: a row each, both verdicts where the machine can give them.
TEST_F(InstalledProducts, TheDispatchRunsEachProductTypeAndAppliesItsVerdict) {
    const WString key = test::UniqueTestKey(L"ProductDispatch");
    test::SetRegString(HKEY_CURRENT_USER, key, L"Present", L"1");
    const struct {
        const char* name;
        std::int32_t type;
        WString searchString;
        const wchar_t* verMin;
        Strings candidates;
        bool found;
        bool verdict;
    } cases[] = {
        {"upgrade code in range", search_type::UpgradeCodeVersions, kUpgradeCode, L"2.0", {L"2.5.1"}, false, true},
        {"upgrade code below the range", search_type::UpgradeCodeVersions, kUpgradeCode, L"3.0", {L"2.5.1"}, false,
         false},
        {"related products, one in range", search_type::UpgradeCodeVersions, kRelatedUpgradeCode, L"2.0",
         {L"1.0", L"3.0"}, false, true},
        {"value absent", search_type::RegistryValueAbsent, L"HKCU\\" + key + L"\\Missing", L"", {}, true, true},
        {"value present", search_type::RegistryValueAbsent, L"HKCU\\" + key + L"\\Present", L"", {}, false, false},
        {"component installed", search_type::ComponentInstalled, kLocalComponent, L"", {}, true, true},
        {"component only advertised", search_type::ComponentInstalled, kAdvertisedComponent, L"", {}, false, false},
        // No deployment service here, whatever the release: nothing collected, not found.
        {"package", search_type::PackageVersion, L"Microsoft.VCLibs.140.00?x86", L"", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrereqSearch search;
        search.SearchType = c.type;
        search.SearchString = c.searchString;
        search.VerMin = c.verMin;
        SearchOutcome outcome;
        RunSearch(search, ParseVersionRange(search.VerMin, search.VerMax), false, outcome);
        EXPECT_EQ(Sorted(outcome.candidates), c.candidates);
        EXPECT_EQ(outcome.found, c.found);
        EXPECT_EQ(SearchVerdict(search, outcome), c.verdict);
    }
    test::RemoveTestKeyEverywhere(key);
}
