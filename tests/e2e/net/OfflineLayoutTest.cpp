// The two steps of scripts/offline-layout.sh (ctest e2e_net_offline_layout): a layout made onto a
// medium from the servers, then the medium's run on a machine with no network at all. Each
// skips unless CHAINER_OFFLINE_MEDIUM names the medium folder the script made.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\OfflineLayout";
const wchar_t* const kNames[] = {L"plain", L"secure", L"ftp"};

std::wstring Medium() {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"CHAINER_OFFLINE_MEDIUM", value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

std::wstring PackagesFile(const std::wstring& name) {
    return Medium() + L"\\packages\\" + name + L"\\" + name + L".exe";
}

class OfflineLayoutTest : public e2e::ServedEndToEndTest {
protected:
    OfflineLayoutTest() : ServedEndToEndTest(kValueKey) {}

    void SetUp() override {
        if (Medium().empty()) GTEST_SKIP() << "a step of scripts/offline-layout.sh";
        ServedEndToEndTest::SetUp();
    }
};

}  // namespace

// Every source of the network kind the servers have, each vouched for by a digest (a present
// file without one would be fetched again); the medium keeps the configuration as it is.
TEST_F(OfflineLayoutTest, LaysOutTheMedium) {
    const std::wstring urls[] = {servers_.HttpUrl(L"/installer.exe?case=offline-plain"),
                                 servers_.HttpsUrl(L"/installer.exe?case=offline-secure"),
                                 servers_.FtpUrl(servers_.ftp, L"/installer.exe")};
    const std::wstring digests[] = {InstallerMd5(), InstallerSha256(), InstallerMd5()};
    std::wstring ini = L"[GeneralOptions]\nOptions=q\nDownloadFolder=[SETUPEXEDIR]packages\n[PREREQUISITES]\n";
    for (size_t n = 0; n < 3; ++n) ini += L"App" + std::to_wstring(n + 1) + L"=" + kNames[n] + L"\n";
    for (size_t n = 0; n < 3; ++n) {
        const std::wstring name = kNames[n];
        ini += L"[App" + std::to_wstring(n + 1) + L"]\nUrl=" + urls[n] + L"\nFolder=" + name + L"?" + name + L".exe\n" +
               digests[n] + L"Options=m\nNoUiCommandLine=--set-hkcu " + kValueKey + L" " + name +
               L" 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\" + name + L"\nVerMin1=1.0\n";
    }
    ini += L"[PREREQ_CHAINER]\nLogFile=run.log\n";
    e2e::Package package;
    package.WriteIni(ini);
    package.SetArguments(L"/layout");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u);
    ASSERT_EQ(test::RunCommand(L"cmd.exe /c xcopy /e /i /q /y \"" + package.folder() + L"\" \"" + Medium() + L"\"", 60000),
              0u);
    ASSERT_TRUE(MoveFileW((Medium() + L"\\run.log").c_str(), (Medium() + L"\\layout.log").c_str()));
    EXPECT_TRUE(test::Exists(Medium() + L"\\setup.ini")) << "the layout keeps its configuration";
    for (const wchar_t* name : kNames) EXPECT_TRUE(test::Exists(PackagesFile(name))) << test::WideToUtf8(name);
}

// The namespace has loopback only and nothing listens on it: the addresses of the configuration
// lead nowhere, and every prerequisite installs from the files beside the chainer.
TEST_F(OfflineLayoutTest, InstallsFromTheMediumWithNoServer) {
    ASSERT_TRUE(test::Exists(Medium() + L"\\layout.log")) << "the layout step ran first";
    const DWORD code = test::RunCommand(L"\"" + Medium() + L"\\setup.exe\"", 120000);
    EXPECT_EQ(code, 0u);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(Medium() + L"\\run.log");
    for (const wchar_t* name : kNames) {
        SCOPED_TRACE(test::WideToUtf8(name));
        DWORD type = 0;
        std::string data;
        EXPECT_TRUE(test::ReadRegValue(HKEY_CURRENT_USER, kValueKey, name, type, data));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Present file passed the download checks:" + PackagesFile(name)),
                  1);
    }
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::wstring& line) { return line.starts_with(L"Starting download of:"); }));
}
