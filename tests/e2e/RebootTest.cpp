// Runs that decide a restart. They run only in the throwaway prefix of the reboot sandbox,
// whose wineboot.exe is the recording installer: Wine answers a forced restart request by
// starting "<system folder>\wineboot.exe --kill", so the recorder's calls file shows each
// request while the chainer carries on to its own end of run.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "e2e/PowerShellStandIn.h"

#include <tlhelp32.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/ProgressSink.h"
#include "install/InstallPhase.h"
#include "install/InterbootContext.h"
#include "package/PackageExtractor.h"
#include "tests/support/CleanupCommandReader.h"
#include "tests/support/RecordingSink.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\Reboot";
// A 32-bit process is redirected to the 32-bit system folder both when the recorder writes
// this file and when the test reads it, so the same path names the same file.
const std::wstring kRestartCalls = L"C:\\windows\\system32\\wineboot.exe.calls";

bool RunningOnWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool InSandbox() {
    wchar_t value[8];
    DWORD length = GetEnvironmentVariableW(L"CHAINER_REBOOT_SANDBOX", value, 8);
    return length == 1 && value[0] == L'1';
}

// The restart request starts the recorder without waiting for it, so the chainer may end
// before the request is written down: wait for every recorder still running.
void WaitForRestartRecorders() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"wineboot.exe") != 0) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process) continue;
        WaitForSingleObject(process, 30000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

size_t RestartRequests() {
    WaitForRestartRecorders();
    const std::string calls = test::ReadBytes(kRestartCalls);
    size_t count = 0;
    for (size_t at = calls.find("wineboot.exe --kill|"); at != std::string::npos;
         at = calls.find("wineboot.exe --kill|", at + 1))
        ++count;
    return count;
}

// The interboot value as the chainer wrote it, through the ANSI registry API.
std::string Stored(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "InterbootContext", 0, KEY_QUERY_VALUE, &key) != 0) return "<no key>";
    char data[64];
    DWORD size = sizeof data;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (rc != 0) return "<missing>";
    if (type != REG_SZ) return "<not a string>";
    std::string text(data, size);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

struct App {
    std::wstring name;
    std::wstring section;
};

std::wstring Config(const Package& package, const std::vector<App>& apps) {
    std::wstring text = L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + package.folder() + L"\n[PREREQUISITES]\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"App" + std::to_wstring(i + 1) + L"=" + apps[i].name + L"\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"[App" + std::to_wstring(i + 1) + L"]\n" + apps[i].section;
    return text + L"[PREREQ_CHAINER]\nLogFile=run.log\n";
}

// A prerequisite installed by a recorder of its own name, found once HKCU\<kValueKey>\<name>
// holds a version.
App Recorded(const Package& package, const std::wstring& name, const std::wstring& options,
             const std::wstring& commandLine, const std::wstring& retValPropName) {
    package.AddTool(L"RecordingInstaller.exe", name + L".exe");
    return {name, L"SetupFile=" + name + L".exe\nOptions=" + options + L"\nNoUiCommandLine=" + commandLine +
                      L"\nRetValPropName=" + retValPropName + L"\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                      L"\\" + name + L"\nVerMin1=1.0\n"};
}
std::wstring SetsOwnValue(const std::wstring& name) { return L"--set-hkcu " + kValueKey + L" " + name + L" 2.0"; }

size_t Starts(const Package& package, const std::wstring& name) {
    const std::string calls = test::ReadBytes(package.path(name + L".exe.calls"));
    size_t count = 0;
    for (size_t at = calls.find("\r\n"); at != std::string::npos; at = calls.find("\r\n", at + 2)) ++count;
    return count;
}

std::vector<std::wstring> LinesAfter(const std::vector<std::wstring>& lines, const std::wstring& marker) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == marker) return std::vector<std::wstring>(lines.begin() + static_cast<long>(i) + 1, lines.end());
    return {};
}

class RebootTest : public e2e::EndToEndTest {
protected:
    RebootTest() : EndToEndTest(kValueKey) {}
    void SetUp() override {
        // A forced restart of a real Windows machine must never come from a test.
        if (!RunningOnWine()) GTEST_SKIP() << "restart tests run only under Wine, in the reboot sandbox";
        if (!InSandbox()) GTEST_SKIP() << "restart tests run only in the reboot sandbox (CHAINER_REBOOT_SANDBOX=1)";
        EndToEndTest::SetUp();
    }
    void CleanUp() override {
        EndToEndTest::CleanUp();
        DeleteFileW(kRestartCalls.c_str());
    }
};

}  // namespace

// What the first of two prerequisites asks for decides: a restart after a successful
// installer ("r"), or after one that leaves the prerequisite found ("r" with "R"). A restart
// stops the list, skips the final check, keeps the recorded results and makes the exit code -1.
TEST_F(RebootTest, ARestartIsDecidedOnlyByThePrerequisitesOwnLetters) {
    const struct {
        const char* name;
        const wchar_t* options;
        const wchar_t* commandLine;  // "%s" for the command that makes it found
        bool restarts;
        bool secondRuns;
        DWORD exitCode;
        const char* stored;
    } cases[] = {
        {"r after success", L"r", L"--exit 0", true, false, 0xFFFFFFFF, "0"},
        // 3010 asks Windows for a restart, but only the letters decide one: it is a failure.
        {"r with 3010", L"mr", L"--exit 3010", false, false, 1, nullptr},
        {"rR still not found", L"rR", L"--exit 0", false, true, 0, nullptr},
        {"rR found afterwards", L"Rr", L"%s", true, false, 0xFFFFFFFF, "0"},
        {"R alone", L"R", L"%s", false, true, 0, nullptr},
        {"r after a failure", L"r", L"%s --exit 4", false, true, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        std::wstring commandLine = c.commandLine;
        if (commandLine.rfind(L"%s", 0) == 0) commandLine.replace(0, 2, SetsOwnValue(L"First"));
        package.WriteIni(Config(package, {Recorded(package, L"First", c.options, commandLine, L"FIRST"),
                                          Recorded(package, L"Second", L"m", SetsOwnValue(L"Second"), L"SECOND")}));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(RestartRequests(), c.restarts ? 1u : 0u);
        EXPECT_EQ(Starts(package, L"First"), 1u);
        EXPECT_EQ(Starts(package, L"Second"), c.secondRuns ? 1u : 0u);
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey), c.restarts);
        if (c.stored) {
            EXPECT_EQ(Stored("FIRST"), c.stored);
        }

        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        if (c.restarts) {
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Return code of launched file:0", L"Rebooting machine...",
                                                     L"After running prerequisites we have:  Reboot was required=true",
                                                     L"  Reboot was refused=false", L"  Reboot in Progress=false"}));
            // No final re-evaluation after a restart was decided.
            for (const std::wstring& line : LinesAfter(lines, L"Rebooting machine..."))
                EXPECT_NE(line.rfind(L"Searching for:", 0), 0u) << test::WideToUtf8(line);
        } else {
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"After running prerequisites we have:  Reboot was required=false"}));
            for (const std::wstring& line : lines) {
                EXPECT_NE(line, L"Rebooting machine...");
                EXPECT_NE(line.rfind(L"  Reboot was refused=", 0), 0u);
            }
        }
    }
}

// The results recorded before the restart survive it; the first code under a shared name is
// the one kept, and what an earlier run recorded stays as it was.
TEST_F(RebootTest, TheInterbootKeyKeepsTheFirstCodeUnderASharedName) {
    test::SetRegString(HKEY_CURRENT_USER, e2e::kInterbootKey, L"EARLIER", L"3010");
    Package package;
    package.WriteIni(Config(package, {Recorded(package, L"First", L"", L"--exit 7", L"SHARED"),
                                      Recorded(package, L"Second", L"r", L"--exit 0", L"SHARED"),
                                      Recorded(package, L"Third", L"", L"--exit 0", L"THIRD")}));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
    EXPECT_EQ(RestartRequests(), 1u);
    EXPECT_EQ(Starts(package, L"Third"), 0u);
    EXPECT_EQ(Stored("SHARED"), "7");
    EXPECT_EQ(Stored("EARLIER"), "3010");
    EXPECT_EQ(Stored("THIRD"), "<missing>");
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Return code of launched file:7", L"Return code of launched file:0",
                                      L"Rebooting machine...",
                                      L"After running prerequisites we have:  Reboot was required=true"}));
}

// Two packages started side by side, as deployment tools do: A's installer is still at work
// while B installs, asks for a restart and ends with -1; then A ends without one. A removes
// its own result only, so B's is still there for after the restart.
TEST_F(RebootTest, ARunWithoutARestartKeepsTheResultsOfARunBesideIt) {
    const std::wstring goName = L"VandrelRebootTestGo" + std::to_wstring(GetCurrentProcessId());
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, goName.c_str());
    ASSERT_NE(go, nullptr);
    Package a;
    Package b;
    a.WriteIni(Config(a, {Recorded(a, L"Waits", L"", L"--wait-event " + goName, L"RUN_A")}));
    b.WriteIni(Config(b, {Recorded(b, L"Restarts", L"r", L"--exit 0", L"RUN_B")}));
    HANDLE runA = a.Start();
    // The waiting installer has noted its start.
    for (int i = 0; i < 600 && Starts(a, L"Waits") == 0; ++i) Sleep(100);
    ASSERT_EQ(Starts(a, L"Waits"), 1u);
    e2e::RunResult runB = b.Run();
    ASSERT_TRUE(runB.finished);
    EXPECT_EQ(runB.exitCode, 0xFFFFFFFFu);
    SetEvent(go);
    EXPECT_EQ(a.Finish(runA), 0u);
    CloseHandle(go);
    EXPECT_EQ(RestartRequests(), 1u);
    EXPECT_EQ(Stored("RUN_B"), "0");
    EXPECT_EQ(Stored("RUN_A"), "<missing>");
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(a.path(L"run.log")),
                                     {L"Return code of launched file:0",
                                      L"After running prerequisites we have:  Reboot was required=false"}));
}

// A chainer started as a prerequisite of a chainer ends without a restart: it removes its own
// result only, and the results the outer run recorded before and after it are all kept for
// the restart that the outer run's last prerequisite asks for.
TEST_F(RebootTest, ANestedChainerRemovesOnlyItsOwnResults) {
    Package outer;
    ASSERT_TRUE(CreateDirectoryW(outer.path(L"inner").c_str(), nullptr));
    outer.AddTool(L"shipped\\chainer.exe", L"inner\\setup.exe");
    outer.AddTool(L"RecordingInstaller.exe", L"inner\\InnerApp.exe");
    test::WriteUtf16File(outer.path(L"inner\\setup.ini"),
                         L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + outer.path(L"inner") +
                             L"\n[PREREQUISITES]\nApp1=InnerApp\n[App1]\nSetupFile=InnerApp.exe\nNoUiCommandLine=--exit 0\n"
                             L"RetValPropName=INNER\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                             L"\\InnerApp\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=inner.log\n");
    const App inner{L"Inner", L"SetupFile=inner\\setup.exe\nRetValPropName=OUTER_INNER\nSearchType1=2\nSearchString1=HKCU\\" +
                                  kValueKey + L"\\Inner\nVerMin1=1.0\n"};
    outer.WriteIni(Config(outer, {Recorded(outer, L"Before", L"", L"--exit 0", L"OUTER_BEFORE"), inner,
                                  Recorded(outer, L"After", L"r", L"--exit 0", L"OUTER_AFTER")}));
    e2e::RunResult run = outer.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
    EXPECT_EQ(RestartRequests(), 1u);
    EXPECT_EQ(Starts(outer, L"inner\\InnerApp"), 1u);
    EXPECT_EQ(Stored("OUTER_BEFORE"), "0");
    EXPECT_EQ(Stored("OUTER_INNER"), "0");
    EXPECT_EQ(Stored("OUTER_AFTER"), "0");
    EXPECT_EQ(Stored("INNER"), "<missing>");
}

// A run that ends with a restart pending still cleans up: the configuration file goes, the
// clean-up script is started, and the log's closing line is still its last.
TEST_F(RebootTest, TheCleanUpStillRunsWhenARestartIsPending) {
    e2e::PowerShellStandIn powerShell;
    Package package;
    test::WriteBytes(package.path(L"clean.ps1"), "# clean-up\r\n");
    package.WriteIni(Config(package, {Recorded(package, L"First", L"r", L"--exit 0", L"FIRST")}) +
                     L"CleanupFolders=" + package.folder() + L"\nCleanupScript=" + package.path(L"clean.ps1") + L"\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
    EXPECT_EQ(RestartRequests(), 1u);
    EXPECT_FALSE(test::Exists(package.iniPath()));
    const std::vector<e2e::PowerShellStandIn::Start> starts = powerShell.Starts();
    ASSERT_EQ(starts.size(), 1u);
    test::CleanupCommand command;
    ASSERT_TRUE(test::ReadCleanupCommand(starts[0].arguments, command));
    EXPECT_EQ(command.paths, (std::vector<std::wstring>{package.path(L"clean.ps1"), package.exePath()}));
    DeleteFileW(command.script.c_str());
    std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"=====================End of Log=====================");
}

// The install phase itself, in this process: a restart is reported to the sink with the name
// and 0xE0000025, stops the phase with 1603 before the next item, and leaves the flags set.
// Without a display the prompt of a run with a sink cannot be shown: that is no refusal, and no
// consent either, so the restart stays required and is not requested.
TEST_F(RebootTest, ARestartStopsTheInstallPhase) {
    for (bool withSink : {true, false}) {
        SCOPED_TRACE(withSink ? "with a sink" : "silent");
        CleanUp();
        test::TempFolder folder(L"reboot");
        ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(),
                              (folder / L"rec.exe").c_str(), FALSE));
        ChainerConfig config;
        config.General.Options = L"q";
        for (const wchar_t* name : {L"First", L"Second"}) {
            Prerequisite prereq;
            prereq.Name = name;
            prereq.Options = std::wstring(name) == L"First" ? L"r" : L"m";
            prereq.Location = L"rec.exe";
            prereq.NoUiCommandLine = std::wstring(L"--exit 0 ") + name;
            prereq.RetValPropName = name;
            prereq.State = PrerequisiteState::FromPackage;
            prereq.IsSelected = true;
            config.Prerequisites.push_back(prereq);
        }
        PackageExtractor extractor;
        extractor.SetBaseFolder(folder.path() + L"\\");
        extractor.SetFilesPresent(true);
        InterbootContext store("RebootTestPhase");
        {
            InstallSession session(config, extractor, store);
            test::RecordingSink sink;
            EXPECT_EQ(RunInstallPhase(session, withSink ? &sink : nullptr), install_result::Failed);
            EXPECT_TRUE(session.RebootRequired());
            EXPECT_FALSE(session.RebootRefused());
            if (withSink) {
                // The status has no text: this binary has no string resources to fill it from.
                EXPECT_EQ(sink.events, (std::vector<std::string>{"steps 2", "status  9", "error 'First' E0000025"}));
            }
        }
        EXPECT_EQ(RestartRequests(), withSink ? 0u : 1u);
        const std::string calls = test::ReadBytes(folder / L"rec.exe.calls");
        EXPECT_NE(calls.find(" First|"), std::string::npos) << calls;
        EXPECT_EQ(calls.find(" Second|"), std::string::npos) << calls;
        store.DeleteKey();
    }
}
