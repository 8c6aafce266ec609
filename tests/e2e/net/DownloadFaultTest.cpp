// The faults a download meets, one silent run each against the scripted server: connections
// that break off and are continued, answers that must fail the download, files that must be
// refused, a server that stops sending, and a run killed in the middle. Each row says what the
// run must leave: its exit code, whether the installer ran (it writes a registry value), and
// whether the ".part" stays for the next run (a failed transfer keeps it; a finished one is
// renamed; a refused file is deleted).
#include <gtest/gtest.h>

#include "e2e/Harness.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\DownloadFault";

std::wstring ServedInstaller() { return test::NetFixtureFolder() + L"\\www\\installer.exe"; }

// A silent run that fetches one mandatory prerequisite into <package>\dl\fault\installer.exe.
std::wstring Config(const Package& package, const std::wstring& url, const std::wstring& keys) {
    return L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
           L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" + url + L"\nFolder=fault?installer.exe\n" + keys +
           L"Options=m\nNoUiCommandLine=--set-hkcu " + kValueKey + L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" +
           kValueKey + L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n";
}

std::uint32_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

struct Fault {
    const char* name;
    std::wstring path;  // on the scripted server; its last segment names the case
    std::wstring keys;  // MD5 and ExactSize
    bool killed;        // the first run is killed once its .part holds the bytes sent; a second run follows
    DWORD exitCode;     // of the (second) run
    bool installed;
    bool partKept;
    bool resumed;       // a later request asked for the rest with a range
    std::wstring line;  // logged by the (second) run
};

class DownloadFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::UseTestServers(servers_));
        ASSERT_FALSE(test::ServedMd5("installer.exe").empty());
        CleanUp();
    }
    void TearDown() override { CleanUp(); }
    static void CleanUp() {
        test::DeleteRegTree(HKEY_CURRENT_USER, kValueKey);
        test::DeleteRegTree(HKEY_CURRENT_USER, e2e::kInterbootKey);
    }
    test::TestServers servers_;
};

}  // namespace

TEST_F(DownloadFaultTest, NoFaultRunsAPartialOrRefusedFileOrLosesAResumablePart) {
    const std::uint32_t size = FileSize(ServedInstaller());
    ASSERT_GT(size, 1000u);
    const std::wstring md5 = L"MD5=" + test::ServedMd5("installer.exe") + L"\n";
    const std::wstring wrongMd5 = L"MD5=0123456789abcdef0123456789abcdef\n";
    auto at = [&](int percent) { return std::to_wstring(size / 100 * percent); };
    const std::wstring accepted = L"Downloaded file was accepted.";
    const std::wstring rejected = L"Downloaded file was rejected.(Invalid size or MD5).";
    const Fault faults[] = {
        {"reset at 10 %", L"/reset/" + at(10) + L"/installer.exe/fault-reset10", md5, false, 0, true, false, true,
         accepted},
        {"reset at 50 %", L"/reset/" + at(50) + L"/installer.exe/fault-reset50", md5, false, 0, true, false, true,
         accepted},
        {"reset at 90 %", L"/reset/" + at(90) + L"/installer.exe/fault-reset90", md5, false, 0, true, false, true,
         accepted},
        {"clean close short of Content-Length", L"/short/" + at(50) + L"/installer.exe/fault-short", md5, false, 0,
         true, false, true, accepted},
        // An error page is taken as the file; only the digest refuses it.
        {"500", L"/status/500/fault-500", md5, false, 1, false, false, false, rejected},
        {"404", L"/status/404/fault-404", md5, false, 1, false, false, false, L"Download failed. Error:-536870888"},
        {"401", L"/status/401/fault-401", md5, false, 1, false, false, false, L"Download failed. Error:-536870894"},
        {"wrong size", L"/ok/installer.exe/fault-size", md5 + L"ExactSize=" + std::to_wstring(size + 1) + L"\n",
         false, 1, false, false, false, L"Download failed. Error:-536870877"},
        {"wrong digest", L"/ok/installer.exe/fault-md5", wrongMd5, false, 1, false, false, false, rejected},
        // Headers and a tenth of the body, then silence: the read gives up, the rest comes by range.
        {"hangs after the headers", L"/stall/" + at(10) + L"/installer.exe/fault-stall", md5, false, 0, true, false,
         true, accepted},
        {"killed in the middle, run again", L"/stall/" + at(50) + L"/installer.exe/fault-killed", md5, true, 0, true,
         false, true, accepted},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        CleanUp();
        Package package;
        const std::wstring file = package.path(L"dl\\fault\\installer.exe");
        const std::wstring partial = file + L".part";
        // Unique to this process, so that a repeated test run finds only its own requests.
        const std::wstring path = fault.path + L"-" + std::to_wstring(GetCurrentProcessId());
        package.WriteIni(Config(package, servers_.ScriptedUrl(path), fault.keys));
        const std::string caseName = test::WideToUtf8(path.substr(path.rfind(L'/')));

        if (fault.killed) {
            // The server has sent all it will before the stall once the .part holds that much.
            const std::uint32_t sent = size / 100 * 50;
            HANDLE process = package.Start();
            for (int i = 0; i < 1200 && FileSize(partial) < sent; ++i)
                if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) break;
            TerminateProcess(process, 0xDEAD);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
            EXPECT_EQ(FileSize(partial), sent);
            EXPECT_FALSE(test::Exists(file));
            EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
        }

        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, fault.exitCode);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Starting download of:Runtime", fault.line}));
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey), fault.installed);
        bool launched = false;
        for (const std::wstring& line : lines) launched = launched || line == L"Launching file:" + file;
        EXPECT_EQ(launched, fault.installed);
        // Installed and removed, refused and deleted, or never complete.
        EXPECT_FALSE(test::Exists(file));
        EXPECT_EQ(test::Exists(partial), fault.partKept);

        const std::vector<std::string> requests = test::ScriptedRequests(caseName);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].substr(requests[0].size() - 2), " -") << requests[0];
        if (fault.resumed) {
            ASSERT_GE(requests.size(), 2u);
            EXPECT_NE(requests.back().find(" bytes="), std::string::npos) << requests.back();
        }
        if (fault.killed) {
            EXPECT_EQ(requests.back(), test::WideToUtf8(path + L" bytes=" + at(50) + L"-"));
        }
    }
}

// A download folder far beyond 260 characters: the file arrives, is checked and removed again,
// and the folders made for it go too. Starting a program from there is refused by process
// creation itself ("Path not found."), so the run ends with its final check failed and
// nothing installed; a launch from a long path is still to be built.
TEST_F(DownloadFaultTest, ADownloadFolderLongerThan260CharactersIsUsedFromDownloadToCleanUp) {
    Package package;
    std::wstring folder = package.path(L"dl");
    for (int i = 0; i < 4; ++i) folder += L"\\" + std::wstring(70, static_cast<wchar_t>(L'a' + i));
    ASSERT_GT(folder.size(), 300u);
    const std::wstring md5 = L"MD5=" + test::ServedMd5("installer.exe") + L"\n";
    std::wstring config = Config(package, servers_.HttpUrl(L"/installer.exe?case=e2e-long"), md5);
    config.replace(config.find(package.path(L"dl")), package.path(L"dl").size(), folder);
    package.WriteIni(config);
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u);
    const std::wstring file = folder + L"\\fault\\installer.exe";
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Download completed succesfully.", L"Downloaded file was accepted.",
                                      L"Launching file:" + file, L"Launch failed. Error:Path not found."}));
    EXPECT_EQ(test::NginxRequests("case=e2e-long").size(), 1u);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + file));
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + file + L".part"));
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + package.path(L"dl"))) << "the folders made for the download are removed";
}
