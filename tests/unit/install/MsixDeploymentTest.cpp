/*
 * Checks the search for installed packages and the installation of a package file, from small
 * helpers up to whole calls. The lower tests feed a fake package list or deployment operation
 * straight to one function; the service tests pass a scripted fake activation through the real
 * entry points, and the last ones use the system's activation. A script decides which step fails
 * and how, and a record kept by the fake is read once the call is over. Calls that must not
 * disturb their caller's apartment run through OnSingleThreadedApartment, which joins its thread,
 * so their results can be plain locals of the test.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <new>
#include <string>
#include <thread>

#include "install/InstallPackageFile.h"
#include "platform/core/HResultException.h"
#include "platform/winrt/MtaThread.h"
#include "prereq/MsixFinder.h"
#include "support/TestSupport.h"
#include "sys/Path.h"
#include "unit/install/MsixFakes.h"

namespace {

using deployment::PackageVersion;

// Codes are compared as text so that a failed check prints 0x80004005 instead of a negative
// decimal. The cast is needed because HRESULT is signed while %lX takes an unsigned long; ten
// characters and the terminator fit the buffer.
std::string Hex(HRESULT hr) {
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// Wine's ntdll exports this function and the one of Windows does not. The module is loaded in
// every process, so its handle can be looked up without loading anything.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Runs body on a fresh thread in a single-threaded apartment, like the progress dialog's worker.
template <typename Body>
void OnSingleThreadedApartment(Body body) {
    // The join makes the captures by reference valid for the whole run and lets the caller read
    // what body wrote without a lock. An exception that left body would end the process, since
    // nothing on this thread catches it.
    std::thread([&] {
        // A fatal check leaves only this lambda, not the test: body is then skipped and the caller
        // goes on with its starting values.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        body();
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        // The calls used a thread of their own: this thread's apartment is still what it was.
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
        // The first single-threaded apartment of a process counts as its main one.
        EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
        // Balances the successful CoInitializeEx above, and comes after the apartment check
        // because the thread has no apartment of its own afterwards.
        CoUninitialize();
    }).join();
}

}  // namespace

// An unknown number must give the empty text, whether it lies between the known ones, above them
// or below zero.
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

// Covers matching and version printing together. Trailing zeros are dropped down to two parts, so
// {1, 2, 0, 0} prints as 1.2 and {3, 0, 0, 0} as 3.0, but zeros before a later part stay: {2, 0,
// 0, 5} is 2.0.0.5.
TEST(MsixFinderEnumeration, TheFirstMatchingPackageGivesItsPrintedVersion) {
    const std::vector<fakes::PackageEntry> installed = {
        {L"Contoso.App", L"CN=Contoso", deployment::ArchitectureX64, {1, 2, 0, 0}},
        {L"Contoso.App", L"CN=Fabrikam", deployment::ArchitectureArm, {2, 0, 0, 5}},
        {L"Contoso.Tool", L"CN=Contoso", deployment::ArchitectureNeutral, {1, 2, 3, 0}},
        {L"Contoso.Odd", L"CN=Contoso", 14, {3, 0, 0, 0}},  // an architecture without a name
    };
    const struct {
        const char* name;
        // Name, publisher, architecture. An empty publisher or architecture accepts every package,
        // while an empty name matches none; comparisons are exact, including letter case.
        PackageQuery query;
        const wchar_t* version;
        // Shows where the walk stopped: a match in second place gives 2, since nothing after it
        // may be fetched, and a query without a match reads all 4.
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
        // Each case needs a fresh list because handedOut keeps adding up over the walks of one
        // object.
        ComPtr<fakes::PackageIterable> packages(new fakes::PackageIterable(installed));
        // The old text must be gone even when nothing matches; that case is a success with an
        // empty version, not an error.
        WString version = L"stale";
        EXPECT_EQ(MsixFinder::FindInPackages(packages.get(), c.query, version), S_OK);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(packages->handedOut, c.packagesRead);
    }
}

// The first entry refuses to give its id, and the second would match. Skipping the broken package
// would therefore return 1.0 and S_OK, which the checks below rule out.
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
    // The literal is too large for a signed HRESULT; the cast keeps its bits and makes it
    // negative, which is what FAILED tests for.
    constexpr HRESULT kPackageFailure = static_cast<HRESULT>(0x80073CF3);
    constexpr HRESULT kResultsFailure = static_cast<HRESULT>(0x80073CF9);
    // The status decides before the codes do: a cancelled operation is E_ABORT although its
    // GetResults succeeds, and an error whose own code is S_OK becomes E_FAIL so that it can't
    // pass for a success.
    const struct {
        const char* name;
        // Fields in order: status, error code, answer of put_Completed, answer of GetResults, and
        // whether the ending comes later from another thread. Those left out count as success and
        // an immediate ending.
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
        // In the delayed cases the fake ends after 200 ms and answers an earlier GetResults with
        // 0x8000000E, so a wait that returned too soon would show up here as the wrong code.
        EXPECT_EQ(Hex(AwaitDeployment(operation.get())), Hex(c.expected));
        // The results are asked for once, and only after the operation ended.
        EXPECT_EQ(operation->getResultsCalls, FAILED(c.script.putCompletedResult) ? 0 : 1);
    }
    EXPECT_EQ(AwaitDeployment(nullptr), E_POINTER);
}

TEST(MtaThread, RunsTheWorkOnItsOwnThreadInTheMultithreadedApartment) {
    // The starting values are ones the work can't leave behind, which proves that it ran and wrote
    // both fields.
    struct Seen {
        DWORD thread = 0;
        APTTYPE apartment = APTTYPE_CURRENT;
    } seen;
    // Starting from a single-threaded apartment matters: work run directly on the caller's thread
    // would report that apartment and fail the last check.
    OnSingleThreadedApartment([&] {
        const HRESULT hr = RunOnMtaThread(
            [](void* context) -> HRESULT {
                // The work captures nothing, so its data travels through the untyped context; this
                // cast has to match the type of the pointer passed as the second argument.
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

// A returned code passes unchanged, even S_FALSE, which is not flattened to S_OK. A thrown
// exception must become a failure code, because one that escaped the thread would end the process;
// hence an exception that carries S_OK is reported as E_FAIL.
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

// The package search past activation: each step of the fake service can fail, and every failure
// is the empty text with that step's code, no object left alive and the caller's apartment kept.
TEST(MsixFinderService, FindsTheVersionPastActivationAndContainsEveryFailure) {
    constexpr HRESULT kEnumerationFailure = static_cast<HRESULT>(0x80073D05);
    // The wanted package comes second, so the search has to step past another one first. Picking
    // the wrong entry would show as 9.0, and making entry 0 unreadable stops the search before it
    // reaches the match.
    const std::vector<fakes::PackageEntry> installed = {
        {L"Contoso.Other", L"CN=Contoso", deployment::ArchitectureX64, {9, 0, 0, 0}},
        {L"Contoso.App", L"CN=Contoso", deployment::ArchitectureX64, {1, 2, 3, 0}},
    };
    // Builds a script in which everything succeeds and applies one change, so each case differs
    // from the good run in a single step.
    auto script = [&](auto change) {
        fakes::ServiceScript s;
        s.installed = installed;
        change(s);
        return s;
    };
    const struct {
        const char* name;
        fakes::ServiceScript script;
        PackageQuery query;
        HRESULT expected;
        const wchar_t* version;
        // Whether the package query was reached, not whether it worked: the fake counts the call
        // before it returns a scripted failure.
        bool enumerated;
    } cases[] = {
        {"found", script([](auto&) {}), {L"Contoso.App", L"CN=Contoso", L"x64"}, S_OK, L"1.2.3", true},
        {"not installed", script([](auto&) {}), {L"Contoso.App", L"", L"arm64"}, S_OK, L"", true},
        {"nothing installed", script([](auto& s) { s.installed.clear(); }), {L"Contoso.App", L"", L""}, S_OK, L"",
         true},
        {"class not registered", script([](auto& s) { s.managerFactory = REGDB_E_CLASSNOTREG; }),
         {L"Contoso.App", L"", L""}, REGDB_E_CLASSNOTREG, L"", false},
        {"activation fails", script([](auto& s) { s.activateManager = E_OUTOFMEMORY; }), {L"Contoso.App", L"", L""},
         E_OUTOFMEMORY, L"", false},
        {"instance is no package manager", script([](auto& s) { s.managerIsPackageManager = false; }),
         {L"Contoso.App", L"", L""}, E_NOINTERFACE, L"", false},
        {"enumeration refused", script([](auto& s) { s.findPackages = kEnumerationFailure; }),
         {L"Contoso.App", L"", L""}, kEnumerationFailure, L"", true},
        {"a package cannot be read", script([](auto& s) { s.installed[0].idFails = true; }),
         {L"Contoso.App", L"", L""}, E_ACCESSDENIED, L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the call as a baseline, because the counter is shared by all fakes in the
        // process and only the difference matters.
        const int liveBefore = fakes::liveObjects;
        // Has to outlive the call: the factory and package manager it hands out keep references to
        // its script and record.
        fakes::Service service(c.script);
        WString version = L"stale";
        HRESULT hr = E_UNEXPECTED;
        DWORD callerThread = 0;
        OnSingleThreadedApartment([&] {
            callerThread = GetCurrentThreadId();
            hr = MsixFinder(service).FindVersion(c.query, version);
        });
        EXPECT_EQ(Hex(hr), Hex(c.expected));
        EXPECT_EQ(version, c.version);
        const fakes::ServiceRecord& seen = service.record;
        // Fatal because the next line indexes the list. One request also means the search needs no
        // other runtime class than the package manager.
        ASSERT_EQ(seen.factoriesAsked.size(), 1u);
        EXPECT_EQ(seen.factoriesAsked[0], deployment::kPackageManagerClass);
        EXPECT_EQ(seen.activationApartment, APTTYPE_MTA);
        // Together with the apartment check this shows that activation itself, not just later
        // calls, happened away from the caller's thread.
        EXPECT_NE(seen.activationThread, callerThread);
        // The current user's packages, named by the empty security identifier.
        EXPECT_EQ(seen.findPackagesCalls, c.enumerated ? 1 : 0);
        EXPECT_FALSE(seen.userSidGiven);
        EXPECT_EQ(fakes::LiveObjectsAfterSettling(liveBefore), liveBefore);
    }
}

// The package installation past activation: only a completed operation succeeds; every other
// ending, and a failure at any step before it, is false with that step's code.
TEST(MsixDeploymentService, OnlyACompletedDeploymentSucceedsAndEveryStepCanFail) {
    constexpr HRESULT kInvalidPackage = static_cast<HRESULT>(0x80073CF0);
    constexpr HRESULT kDeploymentBlocked = static_cast<HRESULT>(0x80073D01);
    auto script = [](auto change) {
        fakes::ServiceScript s;
        change(s);
        return s;
    };
    // Rows follow the order of the steps: get the manager, make the Uri, start the deployment,
    // wait for its end. A failure at one step must keep the later ones from being tried.
    const struct {
        const char* name;
        fakes::ServiceScript script;
        HRESULT expected;
        // Stays at 1 when the manager can't be had, since the Uri class is asked for only after
        // the manager is ready.
        int factoriesAsked;  // package manager, then Uri
        // True also when the call is refused, because the fake records the request before it
        // answers.
        bool deploymentStarted;
    } cases[] = {
        {"completed", script([](auto&) {}), S_OK, 2, true},
        {"completed later on another thread", script([](auto& s) { s.deployment.completeLater = true; }), S_OK, 2,
         true},
        {"class not registered", script([](auto& s) { s.managerFactory = REGDB_E_CLASSNOTREG; }),
         REGDB_E_CLASSNOTREG, 1, false},
        {"activation fails", script([](auto& s) { s.activateManager = E_ACCESSDENIED; }), E_ACCESSDENIED, 1, false},
        {"instance is no package manager", script([](auto& s) { s.managerIsPackageManager = false; }),
         E_NOINTERFACE, 1, false},
        {"no Uri class", script([](auto& s) { s.uriFactory = REGDB_E_CLASSNOTREG; }), REGDB_E_CLASSNOTREG, 2,
         false},
        {"path makes no Uri", script([](auto& s) { s.createUri = E_INVALIDARG; }), E_INVALIDARG, 2, false},
        {"deployment call refused", script([](auto& s) { s.addPackage = kDeploymentBlocked; }), kDeploymentBlocked,
         2, true},
        {"ended with an error",
         script([&](auto& s) { s.deployment = {Error, kInvalidPackage, S_OK, kInvalidPackage, false, L"bad"}; }),
         kInvalidPackage, 2, true},
        {"ended with an error later",
         script([&](auto& s) { s.deployment = {Error, kInvalidPackage, S_OK, kInvalidPackage, true, L"bad"}; }),
         kInvalidPackage, 2, true},
        {"cancelled", script([](auto& s) { s.deployment.status = Canceled; }), E_ABORT, 2, true},
        {"results fail", script([&](auto& s) { s.deployment.getResultsResult = kInvalidPackage; }),
         kInvalidPackage, 2, true},
    };
    // Only the folder's name is used: neither package file is created, and the completed cases
    // still succeed, as the fake never opens the path.
    test::TempFolder folder{L"msixfake"};
    const WString shortPath = folder / L"app.msix";
    // With 250 letters in one folder name the whole path passes the classic limit of 260
    // characters, while each part stays within the 255 a file name may have.
    const WString longPath = folder.path() + L"\\" + WString(250, L'd') + L"\\app.msixbundle";
    for (const auto& c : cases) {
        for (const WString& path : {shortPath, longPath}) {
            SCOPED_TRACE(std::string(c.name) + (path == shortPath ? ", short path" : ", long path"));
            const int liveBefore = fakes::liveObjects;
            fakes::Service service(c.script);
            // Both start with values that a correct call must replace: a failure has to clear
            // installed, and a success has to store S_OK in failure.
            HRESULT failure = E_UNEXPECTED;
            bool installed = true;
            OnSingleThreadedApartment([&] { installed = InstallPackageFile(service, path, &failure); });
            EXPECT_EQ(installed, SUCCEEDED(c.expected));
            EXPECT_EQ(Hex(failure), Hex(c.expected));

            const fakes::ServiceRecord& seen = service.record;
            ASSERT_EQ(seen.factoriesAsked.size(), static_cast<size_t>(c.factoriesAsked));
            EXPECT_EQ(seen.factoriesAsked[0], deployment::kPackageManagerClass);
            if (c.factoriesAsked > 1) {
                EXPECT_EQ(seen.factoriesAsked[1], deployment::kUriClass);
            }
            EXPECT_EQ(seen.activationApartment, APTTYPE_MTA);
            EXPECT_EQ(seen.addPackageCalls, c.deploymentStarted ? 1 : 0);
            // The Uri text and options are recorded inside AddPackageAsync, so they mean nothing
            // in cases that end before it.
            if (c.deploymentStarted) {
                // The Uri is made from the long-path form; no dependencies, no options.
                EXPECT_EQ(seen.uriText, ToExtendedPath(path));
                // Only the long path gets the prefix; the short one reaches the Uri without it.
                EXPECT_EQ(seen.uriText.starts_with(L"\\\\?\\"), path == longPath);
                EXPECT_FALSE(seen.dependenciesGiven);
                EXPECT_EQ(seen.deploymentOptions, deployment::kDeploymentOptionsNone);
            }
            // When the ending comes late, the fake's thread drops its handler and operation just
            // after waking the caller. The count is therefore polled, for up to about two seconds,
            // before a leftover object counts as a leak.
            EXPECT_EQ(fakes::LiveObjectsAfterSettling(liveBefore), liveBefore);
        }
    }
}

// This form of the search returns only text, so a failed activation looks the same as a package
// that is not installed.
TEST(MsixUnderWine, FindGivesTheEmptyTextWithoutTheDeploymentService) {
    OnSingleThreadedApartment([] {
        EXPECT_EQ(MsixFinder::Find(L"Microsoft.VCLibs.140.00", L"", L""), L"");
        EXPECT_EQ(MsixFinder::Find(L"", L"", L""), L"");
    });
    // Repeated on the test's own thread, where this test has set up no apartment, to show that the
    // caller doesn't need one.
    EXPECT_EQ(MsixFinder::Find(L"Microsoft.VCLibs.140.00", L"CN=Microsoft Corporation", L"x86"), L"");
}

TEST(MsixUnderWine, InstallPackageFileFailsWithACode) {
    test::TempFolder folder{L"msix"};
    const WString bogus = folder / L"bogus.msix";
    test::WriteBytes(bogus, "not a package");
    // This folder is never created; the path only has to be longer than 260 characters.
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
            // Starts as a success, so the check below fails if the call returns false without
            // storing a code.
            HRESULT failure = S_OK;
            EXPECT_FALSE(InstallPackageFile(c.path, &failure));
            EXPECT_TRUE(FAILED(failure)) << Hex(failure);
            // Wine registers no package manager: the real activation call must be what failed.
            if (UnderWine()) {
                EXPECT_EQ(Hex(failure), Hex(REGDB_E_CLASSNOTREG));
            }
            // The code is optional: a caller that leaves the pointer out must still get a plain
            // false.
            EXPECT_FALSE(InstallPackageFile(c.path));
        });
    }
}
