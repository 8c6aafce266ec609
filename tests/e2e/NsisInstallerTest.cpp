// Installers made with NSIS (tests/fixtures/nsis), run by the shipped chainer from the package:
// silent runs with /S, the reboot flag with and without an exit code for it, and basic UI runs
// in the GUI sandbox, one of them cancelled while a slow installer works; what ReturnCodes make
// of their codes (and of msiexec's for a package that schedules a restart), and Timeout on one
// that waits for an answer and one that leaves a child running. Each installer notes
// its command line in "<its path>.calls" and, when it succeeds, writes the value that its
// prerequisite's search looks for.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

#include <tlhelp32.h>

#include "support/GuiSandbox.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\Nsis";
const std::wstring kTitle = L"Vandrel Prerequisites Setup";
const std::wstring kRestartCalls = L"C:\\windows\\system32\\wineboot.exe.calls";
const std::wstring kNotFound = L"Search result:No acceptable version found. It must be installed from package.";
const std::wstring kFound = L"Search result:An acceptable version was found.";
const std::wstring kEnd = L"=====================End of Log=====================";

// One NSIS prerequisite of the package: the installer of that name, found by its own value.
std::wstring Section(const Package& package, const std::wstring& name, const std::wstring& options,
                     const std::wstring& commandLineKey, const std::wstring& commandLine) {
    package.AddTool(L"fixtures\\nsis\\" + name + L".exe", name + L".exe");
    return L"SetupFile=" + name + L".exe\nOptions=" + options + L"\n" + commandLineKey + L"=" + commandLine +
           L"\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\" + name + L"\nVerMin1=1.0\n";
}

std::wstring Config(const Package& package, const std::wstring& generalOptions,
                    const std::vector<std::pair<std::wstring, std::wstring>>& apps) {
    std::wstring text = L"[GeneralOptions]\nOptions=" + generalOptions + L"\nExtractionFolder=" + package.folder() +
                        L"\n[PREREQUISITES]\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"App" + std::to_wstring(i + 1) + L"=" + apps[i].first + L"\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"[App" + std::to_wstring(i + 1) + L"]\n" + apps[i].second;
    return text + L"[PREREQ_CHAINER]\nLogFile=run.log\n";
}

// The command lines an installer noted, one per start.
std::vector<std::string> Starts(const std::wstring& installer) {
    std::vector<std::string> lines;
    const std::string calls = test::ReadBytes(installer + L".calls");
    for (size_t start = 0; start < calls.size();) {
        const size_t end = calls.find("\r\n", start);
        lines.push_back(calls.substr(start, end - start));
        start = end == std::string::npos ? calls.size() : end + 2;
    }
    return lines;
}

bool Installed(const std::wstring& name) {
    DWORD type = 0;
    std::string data;
    return test::ReadRegValue(HKEY_CURRENT_USER, kValueKey, name, type, data);
}

// The lines of the last run in a log that several runs appended to.
std::vector<std::wstring> LastRun(const std::vector<std::wstring>& lines) {
    size_t start = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == L"<< Vandrel (x86) Log >>") start = i;
    return std::vector<std::wstring>(lines.begin() + static_cast<long>(start), lines.end());
}

bool Launched(const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : LastRun(lines))
        if (line.rfind(L"Launching file:", 0) == 0) return true;
    return false;
}

// The restart request starts the recorder without waiting for it: wait for every one running.
size_t RestartRequests() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"wineboot.exe") != 0) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process) {
            WaitForSingleObject(process, 30000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    const std::string calls = test::ReadBytes(kRestartCalls);
    size_t count = 0;
    for (size_t at = calls.find("--kill"); at != std::string::npos; at = calls.find("--kill", at + 1)) ++count;
    return count;
}

// How many processes of that program file name run in the prefix now.
size_t Running(const wchar_t* exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    size_t count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, exeName) == 0;
    CloseHandle(snapshot);
    return count;
}

class NsisTest : public e2e::EndToEndTest {
protected:
    NsisTest() : EndToEndTest(kValueKey) {}
};

struct SilentCase {
    const char* name;
    const wchar_t* installer;
    DWORD returnCode;  // the installer's, as logged
    DWORD exitCode;    // the chainer's
    bool installed;
};

// Success, the installer's own error code, the reboot flag alone (which leaves the exit code
// 0) and the flag turned into 3010 (a failed installer to the chainer, which restarts only
// for its own "r"; the final check still finds what it installed).
// A second run of the same package finds what the first installed and runs nothing.
TEST_F(NsisTest, SilentRunsFromThePackageMapTheInstallersExitCodes) {
    const SilentCase cases[] = {
        {"success", L"NsisOk", 0, 0, true},
        {"its own error code", L"NsisFails", 23, 1, false},
        {"reboot flag", L"NsisReboot", 0, 0, true},
        // A failed mandatory prerequisite, yet found afterwards: the final check passes.
        {"reboot flag as 3010", L"NsisRebootCode", 3010, 0, true},
    };
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        const std::wstring config = Config(package, L"q", {{c.installer, Section(package, c.installer, L"m",
                                                                                   L"NoUiCommandLine", L"/S")}});
        package.WriteIni(config);
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(Installed(c.installer), c.installed);
        const std::wstring installer = package.path(std::wstring(c.installer) + L".exe");
        const std::vector<std::string> starts = Starts(installer);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0], "\"" + test::WideToUtf8(installer) + "\" /S");
        EXPECT_TRUE(e2e::ContainsInOrder(
            e2e::ReadLogLines(package.path(L"run.log")),
            {std::wstring(L"Searching for:") + c.installer, kNotFound, L"Starting installing prerequisites in silent mode.",
             L"Launching file:" + installer, L"Return code of launched file:" + std::to_wstring(c.returnCode),
             std::wstring(L"Searching for:") + c.installer, c.installed ? kFound : kNotFound,
             L"After running prerequisites we have:  Reboot was required=false", kEnd}));
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));
        if (!c.installed) continue;

        // The run's clean-up removed its configuration file.
        package.WriteIni(config);
        run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(Starts(installer).size(), 1u);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(LastRun(lines), {kFound, L"No prerequisite must be installed.", kEnd}));
        EXPECT_FALSE(Launched(lines));
    }
}

// The reboot flag of an installer reaches the chainer as nothing: with "r" the chainer itself
// restarts after the 0; the flag turned into 3010 is a failed installer, and no restart follows.
class RebootNsisTest : public NsisTest {
protected:
    void SetUp() override {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) GTEST_SKIP() << "restarts are tried only under Wine";
        wchar_t value[8];
        if (GetEnvironmentVariableW(L"CHAINER_REBOOT_SANDBOX", value, 8) != 1 || value[0] != L'1')
            GTEST_SKIP() << "restart tests run only in the reboot sandbox (CHAINER_REBOOT_SANDBOX=1)";
        NsisTest::SetUp();
        DeleteFileW(kRestartCalls.c_str());
    }
    void TearDown() override {
        NsisTest::TearDown();
        DeleteFileW(kRestartCalls.c_str());
    }
};

TEST_F(RebootNsisTest, OnlyTheChainersOwnRestartLetterRestarts) {
    const struct {
        const char* name;
        const wchar_t* installer;
        DWORD returnCode;
        DWORD exitCode;
        size_t restarts;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"reboot flag, exit 0", L"NsisReboot", 0, 0xFFFFFFFF, 1,
         {L"Return code of launched file:0", L"Rebooting machine...",
          L"After running prerequisites we have:  Reboot was required=true", L"  Reboot was refused=false"}},
        // Failed, yet found by the final check: the run passes without restarting.
        {"reboot flag as 3010", L"NsisRebootCode", 3010, 0, 0,
         {L"Return code of launched file:3010", L"After running prerequisites we have:  Reboot was required=false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        DeleteFileW(kRestartCalls.c_str());
        Package package;
        package.WriteIni(Config(package, L"q", {{c.installer, Section(package, c.installer, L"mr", L"NoUiCommandLine",
                                                                      L"/S")}}));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(RestartRequests(), c.restarts);
        EXPECT_TRUE(Installed(c.installer));
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")), c.lines));
    }
}

// Basic UI runs, in the GUI sandbox only.
class GuiNsisTest : public NsisTest {
protected:
    void SetUp() override {
        if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
        NsisTest::SetUp();
    }
    static DWORD Drive(const std::wstring& arguments) {
        return test::RunCommand(L"\"" + test::BinaryFolder() + L"\\WindowDriver.exe\" " + arguments, 120000);
    }
};

// From the package and downloaded over HTTPS with its MD5, silent inside (/S) and with the
// installer's own window: installed, and a second run runs nothing.
TEST_F(GuiNsisTest, BasicUiRunsInstallOnceFromThePackageAndFromADownload) {
    test::TestServers servers;
    ASSERT_TRUE(test::UseTestServers(servers));
    const std::wstring md5 = test::ServedMd5("NsisOk.exe");
    ASSERT_FALSE(md5.empty());
    const struct {
        const char* name;
        const wchar_t* commandLine;
        bool download;
    } cases[] = {{"package, /S", L"/S", false}, {"package, its own window", L"", false}, {"download, /S", L"/S", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        std::wstring section = Section(package, L"NsisOk", L"m", L"BasicUiCommandLine", c.commandLine);
        std::wstring installer = package.path(L"NsisOk.exe");
        std::wstring general = L"b";
        if (c.download) {
            const std::wstring tag = L"gui-nsis-" + test::Utf8ToWide(std::to_string(GetCurrentProcessId()));
            section = L"Url=" + servers.HttpsUrl(L"/NsisOk.exe?case=" + tag) + L"\nFolder=nsis\nMD5=" + md5 + L"\n" +
                      section.substr(section.find(L'\n') + 1);
            installer = package.path(L"dl\\nsis\\NsisOk.exe");
        }
        std::wstring config = Config(package, general, {{L"NsisOk", section}});
        if (c.download) config.insert(config.find(L"[PREREQUISITES]"), L"DownloadFolder=" + package.path(L"dl") + L"\n");
        package.WriteIni(config);
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(Installed(L"NsisOk"));
        EXPECT_EQ(Starts(installer).size(), 1u);
        std::vector<std::wstring> expected = {L"Starting installing prerequisites in basic UI mode."};
        if (c.download) expected.insert(expected.end(), {L"Starting download of:NsisOk", L"Downloaded file was accepted."});
        expected.insert(expected.end(), {L"Launching file:" + installer, L"Return code of launched file:0", kFound,
                                         L"After running prerequisites we have:  Reboot was required=false", kEnd});
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")), expected));

        package.WriteIni(config);
        run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(Starts(installer).size(), 1u);
        EXPECT_FALSE(Launched(e2e::ReadLogLines(package.path(L"run.log"))));
    }
}

// Cancel while the slow installer works: it runs to its end and is logged, the next one is
// never started, and the cancelled run ends with 0 although a mandatory one is missing.
TEST_F(GuiNsisTest, CancelDuringASlowInstallerLetsItFinishAndRunsNothingAfterIt) {
    Package package;
    package.WriteIni(Config(package, L"b",
                            {{L"NsisSlow", Section(package, L"NsisSlow", L"m", L"BasicUiCommandLine", L"/S")},
                             {L"NsisOk", Section(package, L"NsisOk", L"m", L"BasicUiCommandLine", L"/S")}}));
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text \"" + kTitle + L"\" 1034 \"Installing NsisSlow\" 60000"), 0u);
    // Cancel once the installer has started.
    for (int i = 0; i < 600 && Starts(package.path(L"NsisSlow.exe")).empty(); ++i) Sleep(50);
    EXPECT_EQ(Drive(L"click \"" + kTitle + L"\" 2 60000"), 0u);
    const DWORD code = package.Finish(process);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Installed(L"NsisSlow"));
    EXPECT_FALSE(Installed(L"NsisOk"));
    EXPECT_TRUE(Starts(package.path(L"NsisOk.exe")).empty());
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Launching file:" + package.path(L"NsisSlow.exe"),
                                             L"Return code of launched file:0",
                                             L"After running prerequisites we have:  Reboot was required=false", kEnd}));
    for (const std::wstring& line : lines) EXPECT_NE(line, L"Launching file:" + package.path(L"NsisOk.exe"));
}

// Basic UI: a 3010 that requires a restart lets the dialog go on to NsisOk and end by itself;
// one that means the installer is restarting stops at the dialog's error state, which the user
// closes. Both runs end with -1 and keep the interboot values.
TEST_F(GuiNsisTest, InBasicUiA3010GoesOnOrStopsAsItsMeaningSays) {
    const struct {
        const char* name;
        const wchar_t* returnCodes;
        bool laterRan;
        const wchar_t* inProgress;
    } cases[] = {{"reboot", L"3010=reboot", true, L"false"}, {"rebooting", L"3010=rebooting", false, L"true"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        const std::wstring first = Section(package, L"NsisRebootCode", L"m", L"BasicUiCommandLine", L"/S") +
                                   L"RetValPropName=RV_First\nReturnCodes=" + c.returnCodes + L"\n";
        package.WriteIni(Config(package, L"b", {{L"First", first}, {L"NsisOk", Section(package, L"NsisOk", L"m",
                                                                                       L"BasicUiCommandLine", L"/S")}}));
        HANDLE process = package.Start();
        if (!c.laterRan) {
            EXPECT_EQ(Drive(L"wait-text \"" + kTitle + L"\" 1034 First 60000"), 0u);
            EXPECT_EQ(Drive(L"click \"" + kTitle + L"\" 2 60000"), 0u);
        }
        const DWORD code = package.Finish(process);
        EXPECT_EQ(code, 0xFFFFFFFFu);
        EXPECT_EQ(Installed(L"NsisOk"), c.laterRan);
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                         {L"Return code of launched file:3010",
                                          L"Return code means: " + test::Utf8ToWide(c.name),
                                          L"After running prerequisites we have:  Reboot was required=true",
                                          L"  Reboot was refused=false", std::wstring(L"  Reboot in Progress=") + c.inProgress,
                                          kEnd}));
        EXPECT_TRUE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));
    }
}

namespace outcomes {

const std::wstring kRebootProduct = L"{5C1B7E20-8F4B-4E0C-9A1B-2D6F3C4E5A71}";

// The prerequisite of the restart-scheduling MSI, run through msiexec and found by its product code.
std::wstring MsiSection(const Package& package) {
    EXPECT_TRUE(CopyFileW((test::BinaryFolder() + L"\\fixtures\\msi\\RebootFixture.msi").c_str(),
                          package.path(L"RebootFixture.msi").c_str(), FALSE));
    return L"SetupFile=RebootFixture.msi\nOptions=m\nNoUiCommandLine=/qn /norestart\nSearchType1=3\nSearchString1=" +
           kRebootProduct + L"\nVerMin1=1.0\n";
}

std::wstring InterbootValue(const std::wstring& name) {
    DWORD type = 0;
    std::string data;
    if (!test::ReadRegValue(HKEY_CURRENT_USER, e2e::kInterbootKey, name, type, data)) return L"<none>";
    // Read through the wide API: UTF-16 text, without the terminator the store leaves off.
    std::wstring text;
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(data[i]) | static_cast<unsigned char>(data[i + 1]) << 8);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

}  // namespace outcomes

class OutcomeTest : public NsisTest {
protected:
    // A case may leave the restart-scheduling package installed.
    void CleanUp() override {
        NsisTest::CleanUp();
        test::RunMsiexec(L"/x " + outcomes::kRebootProduct + L" /qn");
    }
};


// The first prerequisite answers 3010 (the NSIS installer that turns its reboot flag into the
// code, or msiexec for a package that schedules a restart); NsisOk comes after it. Silent runs
// without any reboot letter, so the chainer itself never restarts.
TEST_F(OutcomeTest, ReturnCodesDecideWhetherA3010LetsTheRunGoOn) {
    using namespace outcomes;
    const struct {
        const char* name;
        bool msi;
        const wchar_t* options;
        const wchar_t* returnCodes;  // nullptr: no key
        DWORD exitCode;
        bool laterRan;
        std::vector<std::wstring> lines;  // after "Return code of launched file:3010"
        std::wstring firstStored;         // under RV_First; "<none>": the key was deleted
    } cases[] = {
        {"mandatory, 3010 as reboot", false, L"m", L"3010=reboot", 0xFFFFFFFF, true,
         {L"Return code means: reboot", L"Return code of launched file:0",
          L"After running prerequisites we have:  Reboot was required=true", L"  Reboot was refused=false",
          L"  Reboot in Progress=false"},
         L"3010"},
        {"mandatory, no ReturnCodes", false, L"m", nullptr, 1, false,
         {L"After running prerequisites we have:  Reboot was required=false"}, L"<none>"},
        {"mandatory, 3010 as rebooting", false, L"m", L"1641=rebooting;3010=rebooting", 0xFFFFFFFF, false,
         {L"Return code means: rebooting", L"After running prerequisites we have:  Reboot was required=true",
          L"  Reboot was refused=false", L"  Reboot in Progress=true"},
         L"3010"},
        {"optional, 3010 as failure", false, L"", L"3010=failure", 0, true,
         {L"Return code of launched file:0", L"After running prerequisites we have:  Reboot was required=false"},
         L"<none>"},
        {"msiexec's 3010 as reboot", true, L"m", L"3010=reboot;1641=rebooting", 0xFFFFFFFF, true,
         {L"Return code means: reboot", L"Return code of launched file:0",
          L"After running prerequisites we have:  Reboot was required=true", L"  Reboot was refused=false",
          L"  Reboot in Progress=false"},
         L"3010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        std::wstring first = c.msi ? MsiSection(package)
                                   : Section(package, L"NsisRebootCode", c.options, L"NoUiCommandLine", L"/S");
        first += L"RetValPropName=RV_First\n";
        if (c.returnCodes) first += std::wstring(L"ReturnCodes=") + c.returnCodes + L"\n";
        const std::wstring later = Section(package, L"NsisOk", L"m", L"NoUiCommandLine", L"/S") + L"RetValPropName=RV_Later\n";
        package.WriteIni(Config(package, L"q", {{L"First", first}, {L"NsisOk", later}}));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(Installed(L"NsisOk"), c.laterRan);
        EXPECT_EQ(Starts(package.path(L"NsisOk.exe")).size(), c.laterRan ? 1u : 0u);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        std::vector<std::wstring> expected = {L"Return code of launched file:3010"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back(kEnd);
        EXPECT_TRUE(e2e::ContainsInOrder(lines, expected));
        if (!c.returnCodes || std::wstring(c.returnCodes) == L"3010=failure") {
            for (const std::wstring& line : lines) EXPECT_NE(line.rfind(L"Return code means:", 0), 0u) << test::WideToUtf8(line);
        }
        EXPECT_EQ(InterbootValue(L"RV_First"), c.firstStored);
        EXPECT_EQ(InterbootValue(L"RV_Later"), c.firstStored == L"<none>" || !c.laterRan ? L"<none>" : L"0");
    }
}

// A message box without an answer for /S holds the installer (and the child it started) until
// Timeout ends both; the optional prerequisite then counts as failed and the next one installs.
TEST_F(NsisTest, AnInstallerWaitingForAnAnswerIsEndedWithItsChildAfterItsTimeout) {
    Package package;
    package.AddTool(L"RecordingInstaller.exe", L"NsisChild.exe");
    const std::wstring asks = Section(package, L"NsisAsks", L"", L"NoUiCommandLine", L"/S") + L"Timeout=20\n";
    package.WriteIni(
        Config(package, L"q", {{L"NsisAsks", asks}, {L"NsisOk", Section(package, L"NsisOk", L"m", L"NoUiCommandLine", L"/S")}}));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(Installed(L"NsisAsks"));
    EXPECT_TRUE(Installed(L"NsisOk"));
    const std::wstring installer = package.path(L"NsisAsks.exe");
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Launching file:" + installer, L"Installer did not finish in time:" + installer + L", 20 s",
                                      L"Return code of launched file:1460", L"Launching file:" + package.path(L"NsisOk.exe"),
                                      L"Return code of launched file:0", kEnd}));
    // The child was started, and nothing of the installer is left.
    EXPECT_FALSE(test::ReadBytes(package.path(L"NsisChild.exe.calls")).empty());
    EXPECT_EQ(Running(L"NsisAsks.exe"), 0u);
    EXPECT_EQ(Running(L"NsisChild.exe"), 0u);
    EXPECT_TRUE(test::ReadBytes(installer + L".child").empty());
}

// An installer that starts a child and ends at once: its 0 stands, the run does not wait for
// the child, and the child, not ended, finishes its work after the run.
TEST_F(NsisTest, AChildAnInstallerLeavesRunningIsNeitherWaitedForNorEnded) {
    Package package;
    package.AddTool(L"RecordingInstaller.exe", L"NsisChild.exe");
    package.WriteIni(Config(package, L"q", {{L"NsisLeavesChild", Section(package, L"NsisLeavesChild", L"m",
                                                                         L"NoUiCommandLine", L"/S") + L"Timeout=20\n"}}));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(Installed(L"NsisLeavesChild"));
    const std::wstring mark = package.path(L"NsisLeavesChild.exe.child");
    EXPECT_EQ(Running(L"NsisChild.exe"), 1u);
    EXPECT_TRUE(test::ReadBytes(mark).empty());
    for (int i = 0; i < 600 && Running(L"NsisChild.exe") > 0; ++i) Sleep(100);
    EXPECT_FALSE(test::ReadBytes(mark).empty());
}

}  // namespace
