#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <new>
#include <string>
#include <thread>

#include "install/InstallPackageFile.h"
#include "install/MsixFinder.h"
#include "install/MtaThread.h"
#include "platform/core/HResultException.h"
#include "support/TestSupport.h"
#include "unit/install/MsixFakes.h"

namespace {

using deployment::PackageVersion;

std::string Hex(HRESULT hr) {
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Runs body on a fresh thread in a single-threaded apartment, like the progress dialog's worker.
template <typename Body>
void OnSingleThreadedApartment(Body body) {
    std::thread([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        body();
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        // The calls used a thread of their own: this thread's apartment is still what it was.
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
        // The first single-threaded apartment of a process counts as its main one.
        EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
        CoUninitialize();
    }).join();
}

}  // namespace

TEST(MsixArchitecture, OnlyTheFiveKnownNumbersHaveNames) {
    const struct {
        std::int32_t value;
        const wchar_t* name;
    } cases[] = {{0, L"x86"},  {5, L"arm"}, {9, L"x64"},  {11, L"neutral"}, {12, L"arm64"},
                 {1, L""},     {6, L""},    {14, L""},    {65535, L""},     {-1, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PackageArchitectureName(c.value), c.name);
    }
}

TEST(MsixFinderEnumeration, TheFirstMatchingPackageGivesItsPrintedVersion) {
    const std::vector<fakes::PackageEntry> installed = {
        {L"Contoso.App", L"CN=Contoso", deployment::ArchitectureX64, {1, 2, 0, 0}},
        {L"Contoso.App", L"CN=Fabrikam", deployment::ArchitectureArm, {2, 0, 0, 5}},
        {L"Contoso.Tool", L"CN=Contoso", deployment::ArchitectureNeutral, {1, 2, 3, 0}},
        {L"Contoso.Odd", L"CN=Contoso", 14, {3, 0, 0, 0}},  // an architecture without a name
    };
    const struct {
        const char* name;
        PackageQuery query;
        const wchar_t* version;
        int packagesRead;
    } cases[] = {
        {"name only: the first of that name", {L"Contoso.App", L"", L""}, L"1.2", 1},
        {"architecture picks the second", {L"Contoso.App", L"", L"arm"}, L"2.0.0.5", 2},
        {"publisher picks the second", {L"Contoso.App", L"CN=Fabrikam", L""}, L"2.0.0.5", 2},
        {"publisher and architecture", {L"Contoso.App", L"CN=Contoso", L"x64"}, L"1.2", 1},
        {"installed only as x64 and arm", {L"Contoso.App", L"", L"arm64"}, L"", 4},
        {"publisher and architecture of different packages", {L"Contoso.App", L"CN=Fabrikam", L"x64"}, L"", 4},
        {"name in other letter case", {L"contoso.app", L"", L""}, L"", 4},
        {"publisher in other letter case", {L"Contoso.App", L"cn=contoso", L""}, L"", 4},
        {"part of a name", {L"Contoso", L"", L""}, L"", 4},
        {"empty name", {L"", L"", L""}, L"", 4},
        {"trailing zero build dropped", {L"Contoso.Tool", L"", L"neutral"}, L"1.2.3", 3},
        {"unnamed architecture, none wanted", {L"Contoso.Odd", L"", L""}, L"3.0", 4},
        {"unnamed architecture, one wanted", {L"Contoso.Odd", L"", L"neutral"}, L"", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<fakes::PackageIterable> packages(new fakes::PackageIterable(installed));
        WString version = L"stale";
        EXPECT_EQ(MsixFinder::FindInPackages(packages.get(), c.query, version), S_OK);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(packages->handedOut, c.packagesRead);
    }
}

TEST(MsixFinderEnumeration, AFailingCallEndsTheWalkWithItsCode) {
    ComPtr<fakes::PackageIterable> packages(new fakes::PackageIterable({
        {L"Broken", L"", deployment::ArchitectureX86, {1, 0, 0, 0}, true},
        {L"Contoso.App", L"", deployment::ArchitectureX86, {1, 0, 0, 0}},
    }));
    WString version = L"stale";
    EXPECT_EQ(MsixFinder::FindInPackages(packages.get(), {L"Contoso.App", L"", L""}, version), E_ACCESSDENIED);
    EXPECT_EQ(version, L"");
    EXPECT_EQ(MsixFinder::FindInPackages(nullptr, {L"Contoso.App", L"", L""}, version), E_POINTER);
}

TEST(MsixDeploymentWait, OnlyACompletedOperationSucceeds) {
    constexpr HRESULT kPackageFailure = static_cast<HRESULT>(0x80073CF3);
    constexpr HRESULT kResultsFailure = static_cast<HRESULT>(0x80073CF9);
    const struct {
        const char* name;
        fakes::DeploymentScript script;
        HRESULT expected;
    } cases[] = {
        {"completed at once", {Completed}, S_OK},
        {"completed later on another thread", {Completed, S_OK, S_OK, S_OK, true}, S_OK},
        {"error with its code", {Error, kPackageFailure, S_OK, kPackageFailure}, kPackageFailure},
        {"error without a code", {Error, S_OK}, E_FAIL},
        {"cancelled", {Canceled}, E_ABORT},
        {"cancelled later", {Canceled, S_OK, S_OK, S_OK, true}, E_ABORT},
        {"results fail", {Completed, S_OK, S_OK, kResultsFailure}, kResultsFailure},
        {"handler refused", {Completed, S_OK, E_INVALIDARG}, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<fakes::DeploymentOperation> operation(new fakes::DeploymentOperation(c.script));
        EXPECT_EQ(Hex(AwaitDeployment(operation.get())), Hex(c.expected));
        // The results are asked for once, and only after the operation ended.
        EXPECT_EQ(operation->getResultsCalls, FAILED(c.script.putCompletedResult) ? 0 : 1);
    }
    EXPECT_EQ(AwaitDeployment(nullptr), E_POINTER);
}

TEST(MtaThread, RunsTheWorkOnItsOwnThreadInTheMultithreadedApartment) {
    struct Seen {
        DWORD thread = 0;
        APTTYPE apartment = APTTYPE_CURRENT;
    } seen;
    OnSingleThreadedApartment([&] {
        const HRESULT hr = RunOnMtaThread(
            [](void* context) -> HRESULT {
                Seen& s = *static_cast<Seen*>(context);
                s.thread = GetCurrentThreadId();
                APTTYPEQUALIFIER qualifier;
                return CoGetApartmentType(&s.apartment, &qualifier);
            },
            &seen);
        EXPECT_EQ(hr, S_OK);
        EXPECT_NE(seen.thread, 0u);
        EXPECT_NE(seen.thread, GetCurrentThreadId());
    });
    EXPECT_EQ(seen.apartment, APTTYPE_MTA);
}

TEST(MtaThread, GivesTheWorkCodeAndContainsWhatItThrows) {
    const struct {
        const char* name;
        MtaWork work;
        HRESULT expected;
    } cases[] = {
        {"success code passes", [](void*) -> HRESULT { return S_FALSE; }, S_FALSE},
        {"failure code passes", [](void*) -> HRESULT { return E_ACCESSDENIED; }, E_ACCESSDENIED},
        {"HRESULT exception", [](void*) -> HRESULT { ThrowHResult(hresult::InvalidArg); }, E_INVALIDARG},
        {"HRESULT exception with a success code", [](void*) -> HRESULT { ThrowHResult(S_OK); }, E_FAIL},
        {"out of memory", [](void*) -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY},
        {"anything else", [](void*) -> HRESULT { throw 42; }, E_UNEXPECTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(RunOnMtaThread(c.work, nullptr)), Hex(c.expected));
    }
}

TEST(MsixUnderWine, FindGivesTheEmptyTextWithoutTheDeploymentService) {
    OnSingleThreadedApartment([] {
        EXPECT_EQ(MsixFinder::Find(L"Microsoft.VCLibs.140.00", L"", L""), L"");
        EXPECT_EQ(MsixFinder::Find(L"", L"", L""), L"");
    });
    EXPECT_EQ(MsixFinder::Find(L"Microsoft.VCLibs.140.00", L"CN=Microsoft Corporation", L"x86"), L"");
}

TEST(MsixUnderWine, InstallPackageFileFailsWithACode) {
    test::TempFolder folder{L"msix"};
    const WString bogus = folder / L"bogus.msix";
    test::WriteBytes(bogus, "not a package");
    const WString deep = folder.path() + L"\\" + WString(240, L'd') + L"\\app.msix";
    const struct {
        const char* name;
        WString path;
    } cases[] = {
        {"bogus package file", bogus},
        {"missing file", folder / L"missing.appx"},
        {"long path", deep},
        {"relative path", L"app.msixbundle"},
        {"empty path", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnSingleThreadedApartment([&] {
            HRESULT failure = S_OK;
            EXPECT_FALSE(InstallPackageFile(c.path, &failure));
            EXPECT_TRUE(FAILED(failure)) << Hex(failure);
            // Wine registers no package manager: the real activation call must be what failed.
            if (UnderWine()) {
                EXPECT_EQ(Hex(failure), Hex(REGDB_E_CLASSNOTREG));
            }
            EXPECT_FALSE(InstallPackageFile(c.path));
        });
    }
}
