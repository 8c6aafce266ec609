// A Windows Installer product upgraded in place by the chainer: version 1.0 installed by a
// first package, then a package that asks for at least 2.0 of the same upgrade code runs the
// 2.0 package, a major upgrade that removes 1.0 itself. The checks are msiexec's own record
// (which product codes are installed) and the files, beside the chainer's log and exit code.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

#include <msi.h>
#include <shlobj.h>

using e2e::Package;

namespace {

constexpr const wchar_t* kUpgradeCode = L"{3C1F2E55-8F0B-4C1A-9E7D-2B6A5D4C3E21}";
constexpr const wchar_t* kProduct10 = L"{42B0F231-B524-4C81-AB3E-3C31B3343E1B}";
constexpr const wchar_t* kProduct20 = L"{BB37A1FB-AD81-4C18-AE51-49FFA3C59230}";

// msiexec's own answer for a product code (INSTALLSTATE_DEFAULT when installed).
INSTALLSTATE ProductState(const wchar_t* productCode) {
    HMODULE msi = LoadLibraryW(L"msi.dll");
    if (!msi) return INSTALLSTATE_INVALIDARG;
    using QueryState = INSTALLSTATE(WINAPI*)(LPCWSTR);
    auto query = reinterpret_cast<QueryState>(reinterpret_cast<void*>(GetProcAddress(msi, "MsiQueryProductStateW")));
    INSTALLSTATE state = query ? query(productCode) : INSTALLSTATE_INVALIDARG;
    FreeLibrary(msi);
    return state;
}

std::wstring InstalledFile(const std::wstring& name) {
    wchar_t programFiles[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles) != S_OK) return L"";
    return std::wstring(programFiles) + L"\\ChainerUpgradeFixture\\" + name;
}

// A silent package with one prerequisite: the given version's .msi, wanted at minVersion or
// newer of the upgrade code.
void Prepare(const Package& package, const std::wstring& version, const std::wstring& minVersion) {
    const std::wstring msi = L"UpgradeFixture-" + version + L".msi";
    ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\fixtures\\msi\\" + msi).c_str(), package.path(msi).c_str(),
                          FALSE));
    package.WriteIni(L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + package.folder() +
                     L"\n[PREREQUISITES]\nApp1=Product\n[App1]\nSetupFile=" + msi +
                     L"\nOptions=m\nNoUiCommandLine=/qn\nSearchType1=4\nSearchString1=" + kUpgradeCode +
                     L"\nVerMin1=" + minVersion + L"\n[PREREQ_CHAINER]\nLogFile=run.log\n");
}

class MsiUpgradeTest : public e2e::EndToEndTest {
protected:
    void CleanUp() override {
        for (const wchar_t* product : {kProduct10, kProduct20}) test::RunMsiexec(std::wstring(L"/x ") + product + L" /qn");
        EndToEndTest::CleanUp();
    }
};

}  // namespace

TEST_F(MsiUpgradeTest, APackageAskingForANewerVersionUpgradesTheInstalledOne) {
    const std::wstring notFound = L"Search result:No acceptable version found. It must be installed from package.";
    const std::wstring found = L"Search result:An acceptable version was found.";

    Package first;
    Prepare(first, L"1.0", L"1.0");
    e2e::RunResult run = first.Run();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u);
    ASSERT_EQ(ProductState(kProduct10), INSTALLSTATE_DEFAULT);
    ASSERT_TRUE(test::Exists(InstalledFile(L"upgrade-1.0.txt")));

    Package second;
    Prepare(second, L"2.0", L"2.0");
    run = second.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(second.path(L"run.log")),
                                     {L"Searching for:Product", notFound, L"Prerequisite selected for install:Product",
                                      L"Launching file:" + second.path(L"UpgradeFixture-2.0.msi"),
                                      L"Return code of launched file:0", L"Searching for:Product", found,
                                      L"After running prerequisites we have:  Reboot was required=false",
                                      L"=====================End of Log====================="}));
    // The upgrade removed 1.0 and its file; 2.0 is what is installed now.
    EXPECT_EQ(ProductState(kProduct10), INSTALLSTATE_UNKNOWN);
    EXPECT_EQ(ProductState(kProduct20), INSTALLSTATE_DEFAULT);
    EXPECT_FALSE(test::Exists(InstalledFile(L"upgrade-1.0.txt")));
    EXPECT_TRUE(test::Exists(InstalledFile(L"upgrade-2.0.txt")));

    // Either package run again finds what it asks for and installs nothing.
    for (const wchar_t* version : {L"1.0", L"2.0"}) {
        SCOPED_TRACE(test::WideToUtf8(version));
        Package again;
        Prepare(again, version, version);
        run = again.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(again.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Searching for:Product", found, L"No prerequisite must be installed."}));
        for (const std::wstring& line : lines) EXPECT_NE(line.rfind(L"Launching file:", 0), 0u) << test::WideToUtf8(line);
        EXPECT_EQ(ProductState(kProduct20), INSTALLSTATE_DEFAULT);
    }
}
