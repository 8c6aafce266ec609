// "/layout [FOLDER]": every download fetched into the folder and checked, whatever the detection
// says, nothing installed; then a normal run from that folder with no server to reach.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\Layout";

struct Item {
    std::wstring name;  // the prerequisite, its file "<name>\<name>.exe" and its installer's value
    std::wstring url;
    std::wstring digest;  // the section line that vouches for it
};

// The recording installer notes its value; the detection looks for that value.
std::wstring Section(size_t number, const Item& item) {
    return L"[App" + std::to_wstring(number) + L"]\nUrl=" + item.url + L"\nFolder=" + item.name + L"?" + item.name + L".exe\n" +
           item.digest + L"Options=m\nNoUiCommandLine=--set-hkcu " + kValueKey + L" " + item.name +
           L" 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\" + item.name + L"\nVerMin1=1.0\n";
}

std::wstring Config(const std::wstring& downloadFolder, const std::vector<Item>& items) {
    std::wstring text = L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + downloadFolder + L"\n[PREREQUISITES]\n";
    for (size_t n = 0; n < items.size(); ++n) text += L"App" + std::to_wstring(n + 1) + L"=" + items[n].name + L"\n";
    for (size_t n = 0; n < items.size(); ++n) text += Section(n + 1, items[n]);
    return text + L"[PREREQ_CHAINER]\nLogFile=run.log\n";
}

bool Installed(const std::wstring& name) {
    DWORD type = 0;
    std::string data;
    return test::ReadRegValue(HKEY_CURRENT_USER, kValueKey, name, type, data);
}

std::wstring FileOf(const std::wstring& folder, const std::wstring& name) {
    return folder + L"\\" + name + L"\\" + name + L".exe";
}

class LayoutTest : public e2e::ServedEndToEndTest {
protected:
    LayoutTest() : ServedEndToEndTest(kValueKey) {}

    std::string installer_ = test::ReadBytes(test::BinaryFolder() + L"\\RecordingInstaller.exe");
};

}  // namespace

TEST_F(LayoutTest, ALayoutHoldsEveryFileAndAnOfflineRunInstallsFromIt) {
    Package package;
    const std::wstring layout = package.path(L"media");
    const std::wstring md5 = InstallerMd5();
    const std::vector<Item> items = {
        {L"plain", servers_.HttpUrl(L"/installer.exe?case=layout-plain"), md5},
        {L"secure", servers_.HttpsUrl(L"/installer.exe?case=layout-secure"), InstallerSha256()},
        {L"ftp", servers_.FtpUrl(servers_.ftp, L"/installer.exe"), md5},
        {L"present", servers_.HttpUrl(L"/installer.exe?case=layout-present"), md5},
    };
    // The detection finds "plain" installed: a normal run would not fetch it, a layout does.
    test::SetRegString(HKEY_CURRENT_USER, kValueKey, L"plain", L"2.0");
    ASSERT_TRUE(CreateDirectoryW(layout.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((layout + L"\\present").c_str(), nullptr));
    test::WriteBytes(FileOf(layout, L"present"), installer_);
    // The folder on the command line wins over the configured one, which is never made.
    package.WriteIni(Config(package.path(L"configured"), items));
    package.SetArguments(L"/layout \"" + layout + L"\"");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    for (const Item& item : items) {
        SCOPED_TRACE(test::WideToUtf8(item.name));
        EXPECT_EQ(test::ReadBytes(FileOf(layout, item.name)), installer_);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Layout file verified:" + FileOf(layout, item.name)), 1);
    }
    EXPECT_EQ(test::NginxRequests("case=layout-plain").size(), 1u);
    EXPECT_EQ(test::NginxRequests("case=layout-present").size(), 0u) << "a present good file is not fetched again";
    EXPECT_FALSE(test::Exists(package.path(L"configured")));
    EXPECT_TRUE(test::Exists(package.iniPath())) << "a layout deletes nothing, its configuration least of all";
    // Nothing was installed.
    EXPECT_FALSE(Installed(L"secure"));
    test::DeleteRegTree(HKEY_CURRENT_USER, kValueKey);

    // The medium's own configuration names its folder beside the chainer; the addresses lead
    // nowhere (nothing listens on port 1, the name resolves nowhere): only the files can serve.
    std::vector<Item> offline = items;
    for (size_t n = 0; n < offline.size(); ++n)
        offline[n].url = n % 2 ? L"http://127.0.0.1:1/installer.exe" : L"https://no-such-host.invalid/installer.exe";
    Package medium;
    ASSERT_TRUE(CopyFileW(package.path(L"run.log").c_str(), medium.path(L"layout.log").c_str(), FALSE));
    ASSERT_EQ(test::RunCommand(L"cmd.exe /c xcopy /e /i /q \"" + layout + L"\" \"" + medium.path(L"packages") + L"\"",
                               60000),
              0u);
    medium.WriteIni(Config(L"[SETUPEXEDIR]packages", offline));
    const e2e::RunResult offlineRun = medium.Run();
    ASSERT_TRUE(offlineRun.finished);
    EXPECT_EQ(offlineRun.exitCode, 0u);
    const std::vector<std::wstring> offlineLines = e2e::ReadLogLines(medium.path(L"run.log"));
    for (const Item& item : offline) {
        SCOPED_TRACE(test::WideToUtf8(item.name));
        EXPECT_TRUE(Installed(item.name));
        EXPECT_EQ(std::count(offlineLines.begin(), offlineLines.end(),
                             L"Present file passed the download checks:" + FileOf(medium.path(L"packages"), item.name)),
                  1);
    }
    EXPECT_EQ(std::count(offlineLines.begin(), offlineLines.end(), L"Starting download of:plain"), 0);
}

// A file that cannot be had and one that fails its digest: the others are laid out all the same,
// each failure has its line, and the exit code says the layout is incomplete.
TEST_F(LayoutTest, AMissingOrWrongFileFailsTheLayout) {
    Package package;
    const std::wstring layout = package.path(L"dl");
    const std::vector<Item> items = {
        {L"missing", servers_.HttpUrl(L"/no-such-file.exe?case=layout-missing"), InstallerMd5()},
        {L"wrong", servers_.HttpUrl(L"/installer.exe?case=layout-wrong"), L"MD5=00000000000000000000000000000000\n"},
        {L"good", servers_.HttpUrl(L"/installer.exe?case=layout-good"), InstallerMd5()},
    };
    package.WriteIni(Config(layout, items));
    package.SetArguments(L"/LAYOUT");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Layout file missing or not verified:" + FileOf(layout, L"missing"),
                                             L"Layout file missing or not verified:" + FileOf(layout, L"wrong"),
                                             L"Layout file verified:" + FileOf(layout, L"good")}));
    EXPECT_FALSE(test::Exists(FileOf(layout, L"wrong")));
    EXPECT_EQ(test::ReadBytes(FileOf(layout, L"good")), installer_);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
}
