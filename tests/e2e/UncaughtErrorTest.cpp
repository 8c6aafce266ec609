// An error that nothing in the chainer catches ends in the crash report: a ParentPrereq that
// names no prerequisite (a typing error in the INI) raises E_BOUNDS while the selection runs.
#include <gtest/gtest.h>

#include "e2e/Harness.h"

#include <tlhelp32.h>

#include <algorithm>

using e2e::Package;

TEST(UncaughtError, MisspeltParentEndsWithItsHResultAndACompleteLog) {
    Package package;
    package.WriteIni(
        L"[GeneralOptions]\nOptions=q\n"
        L"[PREREQUISITES]\nApp1=Runtime Addon\nApp2=Runtime Base\n"
        L"[App1]\nSetupFile=addon.exe\nParentPrereq=Runtim Base\n"
        L"SearchType1=2\nSearchString1=HKCU\\Software\\Vandrel Tests\\No Such Key\\Version\nVerMin1=1.0\n"
        L"[App2]\nSetupFile=base.exe\n"
        L"SearchType1=2\nSearchString1=HKCU\\Software\\Vandrel Tests\\No Such Key\\Base\nVerMin1=1.0\n"
        L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);  // unattended: no dialog waits for anybody
    EXPECT_EQ(run.exitCode, 0x8000000Bu);

    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Prerequisite selected for install:Runtime Addon", L"",
                                             L"*** Stack Trace (x86) ***", L"",
                                             L"=====================End of Log=====================", L""}));
    size_t report = 0;
    for (; report < lines.size(); ++report)
        if (lines[report].rfind(L"[EXCEPTION_UNHANDLED] (0x8000000b) ", 0) == 0) break;
    ASSERT_LT(report, lines.size()) << "no crash report in the log";
    // The closing line comes once, last.
    EXPECT_EQ(lines[lines.size() - 2], L"=====================End of Log=====================");
    size_t closings = 0;
    for (const std::wstring& line : lines) closings += line == L"=====================End of Log=====================";
    EXPECT_EQ(closings, 1u);
    // Codes, addresses and symbol names only: nothing of the configuration or the environment.
    for (size_t i = report; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find(L"No Such Key"), std::wstring::npos) << test::WideToUtf8(lines[i]);
        EXPECT_EQ(lines[i].find(L"Runtim"), std::wstring::npos) << test::WideToUtf8(lines[i]);
    }
}

namespace {

struct TreeSearch {
    std::vector<DWORD> processes;
    std::vector<std::wstring>* windows;
};

BOOL CALLBACK CollectTreeWindow(HWND window, LPARAM parameter) {
    TreeSearch& search = *reinterpret_cast<TreeSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (!IsWindowVisible(window) ||
        std::find(search.processes.begin(), search.processes.end(), process) == search.processes.end())
        return TRUE;
    wchar_t className[64] = L"";
    wchar_t title[256] = L"";
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 256);
    const std::wstring seen = std::wstring(className) + L"|" + title;
    if (std::find(search.windows->begin(), search.windows->end(), seen) == search.windows->end())
        search.windows->push_back(seen);
    return TRUE;
}

// The process and the ones it started (the system's debugger is started by the faulting process).
std::vector<DWORD> ProcessTree(DWORD root) {
    std::vector<DWORD> tree{root};
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == root) tree.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return tree;
}

// Watches the windows of the program's process tree until it ends or a window shows up and
// stays; ends what is still running of the tree then (the test started all of it).
DWORD RunWatchingTree(const std::wstring& commandLine, std::vector<std::wstring>& windows, bool& finished) {
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();
    CloseHandle(process.hThread);
    const ULONGLONG deadline = GetTickCount64() + 60000;
    std::vector<DWORD> tree;
    finished = false;
    for (;;) {
        const DWORD wait = WaitForSingleObject(process.hProcess, 10);
        tree = ProcessTree(process.dwProcessId);
        TreeSearch search{tree, &windows};
        EnumWindows(CollectTreeWindow, reinterpret_cast<LPARAM>(&search));
        if (wait != WAIT_TIMEOUT) {
            finished = true;
            break;
        }
        if (!windows.empty() || GetTickCount64() >= deadline) break;
    }
    DWORD code = 0xDEAD;
    if (finished) GetExitCodeProcess(process.hProcess, &code);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        if (HANDLE member = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, *it)) {
            TerminateProcess(member, 0xDEAD);
            WaitForSingleObject(member, 10000);
            CloseHandle(member);
        }
    }
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace

// A processor fault inside a system DLL, on the main thread or a thread without the crash
// hooks, and a stack overflow: an unattended run ends with the fault's code, and no window of
// its own nor of the system's debugger appears. The control leaves the process-wide filter out
// (the error mode of a silent run is still set): the system's debugger then puts its
// program-error window up, which holds the run.
TEST(UncaughtError, FaultsOfAnUnattendedRunEndItWithoutAnyWindow) {
    if (!e2e::WatchingWindows()) GTEST_SKIP() << "windows are watched only on the virtual display";
    const struct {
        const wchar_t* mode;
        bool handled;
        DWORD exitCode;
    } cases[] = {
        {L"system-main", true, 0xC0000005},
        {L"system-worker", true, 0xC0000005},
        {L"overflow-main", true, 0xC00000FD},
        {L"system-unhandled", false, 0},
    };
    const std::wstring program = L"\"" + test::BinaryFolder() + L"\\FaultingProgram.exe\" ";
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.mode));
        test::TempFolder folder;
        const std::wstring log = folder / L"crash.log";
        std::vector<std::wstring> windows;
        bool finished = false;
        const DWORD code = RunWatchingTree(program + c.mode + L" silent \"" + log + L"\"", windows, finished);
        std::string shown;
        for (const std::wstring& window : windows) shown += " [" + test::WideToUtf8(window) + "]";
        if (c.handled) {
            EXPECT_TRUE(finished);
            EXPECT_EQ(code, c.exitCode);
            EXPECT_TRUE(windows.empty()) << "windows:" << shown;
            EXPECT_NE(test::ReadUtf16File(log).find(L"=====================End of Log====================="),
                      std::wstring::npos);
        } else {
            // The error mode is set as in a silent run: under Wine it keeps nothing away.
            EXPECT_NE(std::find(windows.begin(), windows.end(), L"#32770|Program Error"), windows.end())
                << "windows:" << shown;
        }
    }
}

// The shipped chainer faulted from outside on a thread it never made (a thread started in it
// at address 0) while it waits for its installer: the handling installed at its entry reports
// the fault in the log, and the run ends with the fault's code. Every other crash test runs a
// test program that installs the handling itself; this one covers the entry of the chainer.
TEST(UncaughtError, AFaultOnAThreadTheChainerNeverMadeIsReportedInItsLog) {
    Package package;
    package.AddTool(L"WindowDriver.exe", L"Waits.exe");
    package.WriteIni(
        L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + package.folder() +
        L"\n[PREREQUISITES]\nApp1=Runtime\n"
        L"[App1]\nSetupFile=Waits.exe\nNoUiCommandLine=wait \"No such window\" 20000\n"
        L"SearchType1=2\nSearchString1=HKCU\\Software\\Vandrel Tests\\No Such Key\\Version\nVerMin1=1.0\n"
        L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    HANDLE chainer = package.Start();
    ASSERT_NE(chainer, nullptr);
    const auto launched = [&] {
        for (const std::wstring& line : e2e::ReadLogLines(package.path(L"run.log")))
            if (line.rfind(L"Launching file:", 0) == 0) return true;
        return false;
    };
    for (int i = 0; i < 600 && !launched() && WaitForSingleObject(chainer, 0) == WAIT_TIMEOUT; ++i) Sleep(100);
    ASSERT_TRUE(launched()) << "the installer was never started";
    EXPECT_EQ(test::RunCommand(L"\"" + test::BinaryFolder() + L"\\FaultInjector.exe\" " +
                                   std::to_wstring(GetProcessId(chainer)), 60000),
              0u);
    EXPECT_EQ(package.Finish(chainer, 60000), 0xC0000005u);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    EXPECT_NE(text.find(L"[EXCEPTION_UNHANDLED] (0xc0000005) at address [0x00000000]"), std::wstring::npos)
        << test::WideToUtf8(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], L"=====================End of Log=====================");
}
