// Basic UI runs of the built chainer, its windows driven from outside by the WindowDriver
// tool. They run only in the GUI sandbox (scripts/gui-sandbox.sh): a virtual X server and a
// throwaway prefix whose wineboot.exe is a recorder, so a restart answered Yes is only noted.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

#include <tlhelp32.h>

#include <algorithm>

#include "support/BrowserRecorder.h"
#include "support/GuiSandbox.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

// The version resource's product name followed by " Setup".
const std::wstring kTitle = L"Vandrel Prerequisites Setup";
const std::wstring kValueKey = L"Software\\VandrelTests\\Gui";
const std::wstring kRestartCalls = L"C:\\windows\\system32\\wineboot.exe.calls";
constexpr int kCancel = 2;
constexpr int kOk = 1;
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr const wchar_t* kWait = L"60000";

DWORD Drive(const std::wstring& arguments) {
    return test::RunCommand(L"\"" + test::BinaryFolder() + L"\\WindowDriver.exe\" " + arguments, 120000);
}
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring Config(const std::wstring& options, const std::vector<std::pair<std::wstring, std::wstring>>& apps,
                    const Package& package, const std::wstring& general = L"") {
    std::wstring text = L"[GeneralOptions]\nOptions=" + options + L"\nExtractionFolder=" + package.folder() + L"\n" +
                        general + L"[PREREQUISITES]\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"App" + std::to_wstring(i + 1) + L"=" + apps[i].first + L"\n";
    for (size_t i = 0; i < apps.size(); ++i)
        text += L"[App" + std::to_wstring(i + 1) + L"]\n" + apps[i].second + L"SearchType1=2\nSearchString1=HKCU\\" +
                kValueKey + L"\\" + apps[i].first + L"\nVerMin1=1.0\n";
    return text + L"[PREREQ_CHAINER]\nLogFile=run.log\n";
}

// A prerequisite whose installer is the window driver: it notes the dialog's text when it
// runs, and makes the prerequisite found when told to.
std::pair<std::wstring, std::wstring> Noting(const Package& package, const std::wstring& name,
                                             const std::wstring& options, bool becomesFound, int exitCode = 0) {
    package.AddTool(L"WindowDriver.exe", name + L".exe");
    std::wstring commandLine = L"text " + Quoted(kTitle) + L" 1034 " + Quoted(package.path(L"notes.txt"));
    if (becomesFound) commandLine += L" --set-hkcu " + kValueKey + L" " + name + L" 2.0";
    commandLine += L" --exit " + std::to_wstring(exitCode);
    return {name, L"SetupFile=" + name + L".exe\nOptions=" + options + L"\nBasicUiCommandLine=" + commandLine + L"\n"};
}
std::pair<std::wstring, std::wstring> Site(const std::wstring& name, const std::wstring& url) {
    return {name, L"OpenSite=" + url + L"\n"};
}

std::vector<std::string> Lines(const std::wstring& path) {
    std::vector<std::string> lines;
    const std::string text = test::ReadBytes(path);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

DWORD Finish(HANDLE process) {
    DWORD code = 0xDEAD;
    if (WaitForSingleObject(process, 120000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process, &code);
    } else {
        TerminateProcess(process, 0xDEAD);
    }
    CloseHandle(process);
    return code;
}

// The size of a file that another process may be writing (and so holds without sharing).
size_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

bool StillRunning(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

void WaitForProcessesNamed(const wchar_t* exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName) != 0) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process) {
            WaitForSingleObject(process, 30000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

// The restart request starts the recorder without waiting for it: wait for every one running.
size_t RestartRequests() {
    WaitForProcessesNamed(L"wineboot.exe");
    const std::string calls = test::ReadBytes(kRestartCalls);
    size_t count = 0;
    for (size_t at = calls.find("--kill"); at != std::string::npos; at = calls.find("--kill", at + 1)) ++count;
    return count;
}

class GuiTest : public e2e::EndToEndTest {
protected:
    GuiTest() : EndToEndTest(kValueKey) {}
    void SetUp() override {
        if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
        EndToEndTest::SetUp();
    }
    void CleanUp() override {
        EndToEndTest::CleanUp();
        DeleteFileW(kRestartCalls.c_str());
    }
};

}  // namespace

// Each installer sees the dialog naming it; the final check decides between 1 and 7, which
// the driver turns into 0 and 1.
TEST_F(GuiTest, TheProgressDialogShowsEachInstallationAndEndsWithTheFinalCheck) {
    const struct {
        const char* name;
        bool secondBecomesFound;
        DWORD exitCode;
    } cases[] = {{"both found afterwards", true, 0}, {"the second still missing", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIni(Config(L"b", {Noting(package, L"First", L"m", true),
                                       Noting(package, L"Second", L"m", c.secondBecomesFound)}, package));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(Lines(package.path(L"notes.txt")), (std::vector<std::string>{"Installing First", "Installing Second"}));
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                         {L"Starting installing prerequisites in basic UI mode.",
                                          L"Return code of launched file:0", L"Return code of launched file:0",
                                          L"After running prerequisites we have:  Reboot was required=false"}));
    }
}

// The failed prerequisite's name stays in the dialog (in its error state) until Cancel; the
// rest of the list is not run. Closing the dialog then gives the final check's answer, as a
// silent run would: 1, a mandatory prerequisite is missing.
TEST_F(GuiTest, AFailedMandatoryPrerequisiteKeepsTheDialogUntilCancelAndEndsWith1) {
    Package package;
    package.WriteIni(Config(L"b", {Noting(package, L"First", L"m", false, 1), Noting(package, L"Second", L"m", true)},
                            package));
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 First " + kWait), 0u);
    EXPECT_TRUE(StillRunning(process));
    EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
    EXPECT_EQ(Finish(process), 1u);
    EXPECT_EQ(Lines(package.path(L"notes.txt")), std::vector<std::string>{"Installing First"});
}

// Cancel while a slow mandatory installer still runs: the user stopped the work, which ends
// with 0 although the installer then fails and the prerequisite stays missing.
TEST_F(GuiTest, CancelDuringASlowInstallationEndsWith0) {
    Package package;
    package.AddTool(L"WindowDriver.exe", L"Slow.exe");
    // Waits for a window that never comes, then fails.
    package.WriteIni(Config(
        L"b", {{L"Slow", L"SetupFile=Slow.exe\nOptions=m\nBasicUiCommandLine=wait \"No such window\" 8000\n"}}, package));
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 \"Installing Slow\" " + kWait), 0u);
    EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
    EXPECT_EQ(Finish(process), 0u);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));
}

// While another installation holds the Windows Installer's mutex, the "Preparing..." window
// keeps answering messages.
TEST_F(GuiTest, ThePreparingWindowAnswersWhileTheInstallerMutexIsWaitedFor) {
    Package package;
    package.WriteIni(L"[GeneralOptions]\nOptions=b\n");
    const std::wstring ready = L"gui-mutex-ready-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring go = L"gui-mutex-go-" + std::to_wstring(GetCurrentProcessId());
    HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE goEvent = CreateEventW(nullptr, TRUE, FALSE, go.c_str());
    const std::wstring holder = test::BinaryFolder() + L"\\MutexHolder.exe";
    std::wstring commandLine = L"\"" + holder + L"\" release " + ready + L" " + go;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION holderProcess{};
    ASSERT_TRUE(CreateProcessW(holder.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &holderProcess));
    ASSERT_EQ(WaitForSingleObject(readyEvent, 30000), WAIT_OBJECT_0);
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1001 Preparing... " + kWait), 0u);
    // WM_NULL, answered within the driver's limit only by a window whose thread pumps.
    EXPECT_EQ(Drive(L"send " + Quoted(kTitle) + L" 0 0 " + kWait), 0u);
    EXPECT_TRUE(StillRunning(process));
    SetEvent(goEvent);
    EXPECT_EQ(Finish(process), 0u);
    WaitForSingleObject(holderProcess.hProcess, 30000);
    for (HANDLE h : {holderProcess.hProcess, holderProcess.hThread, readyEvent, goEvent}) CloseHandle(h);
}

// An installer leaves another program's window in front: the reboot prompt still belongs to
// the progress dialog, and that other window is not disabled while the prompt is up.
TEST_F(GuiTest, TheRebootPromptBelongsToTheProgressDialogWhenAnotherWindowIsInFront) {
    Package package;
    package.AddTool(L"ShowsWindow.exe", L"Front.exe");
    package.WriteIni(Config(
        L"b", {{L"Front", L"SetupFile=Front.exe\nOptions=r\nBasicUiCommandLine=--front 60000\n"}}, package));
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"owner Confirmation " + Quoted(kTitle) + L" " + kWait), 0u);
    EXPECT_EQ(Drive(L"enabled \"Watcher check\""), 0u);
    EXPECT_EQ(Drive(L"click Confirmation " + std::to_wstring(kNo) + L" " + kWait), 0u);
    EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
    EXPECT_EQ(Finish(process), 0u);
    if (HWND front = FindWindowW(nullptr, L"Watcher check")) PostMessageW(front, WM_CLOSE, 0, 0);
    WaitForProcessesNamed(L"Front.exe");
}

// The prompt after an installer that asks for a restart: No refuses it (exit 0, the key goes);
// Yes requests it (exit -1, the key stays). Either way the dialog waits for Cancel.
TEST_F(GuiTest, TheRebootPromptAnsweredNoOrYes) {
    const struct {
        const char* name;
        int answer;
        DWORD exitCode;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"No", kNo, 0,
         {L"Rebooting machine...", L"After running prerequisites we have:  Reboot was required=true",
          L"  Reboot was refused=true"}},
        {"Yes", kYes, 0xFFFFFFFF,
         {L"Rebooting machine...", L"After running prerequisites we have:  Reboot was required=true",
          L"  Reboot was refused=false", L"  Reboot in Progress=false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIni(Config(L"b", {Noting(package, L"First", L"r", false), Noting(package, L"Second", L"", true)},
                                package));
        HANDLE process = package.Start();
        EXPECT_EQ(Drive(L"click Confirmation " + std::to_wstring(c.answer) + L" " + kWait), 0u);
        EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 First " + kWait), 0u);
        EXPECT_TRUE(StillRunning(process));
        EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
        EXPECT_EQ(Finish(process), c.exitCode);
        EXPECT_EQ(RestartRequests(), c.answer == kYes ? 1u : 0u);
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey), c.answer == kYes);
        EXPECT_EQ(Lines(package.path(L"notes.txt")), std::vector<std::string>{"Installing First"});
        const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(log, c.lines));
        if (c.answer == kNo) {
            EXPECT_EQ(std::count(log.begin(), log.end(), L"  Reboot in Progress=false"), 0);
        }
    }
}

// A silent run opens both pages without waiting for anybody: no box stops it. The log shows
// an address's password as "***"; the browser gets the address as configured.
TEST_F(GuiTest, SitesInSilentModeAreOpenedOneAfterTheOtherWithoutABox) {
    test::BrowserRecorder browser;
    Package package;
    package.WriteIni(Config(L"q", {Site(L"First", L"http://user:secret@127.0.0.1:9/first"),
                                   Site(L"Second", L"https://127.0.0.1:9/second")}, package));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    std::vector<std::string> opened = browser.WaitForAddresses(2);
    std::sort(opened.begin(), opened.end());  // the browsers start side by side
    EXPECT_EQ(opened, (std::vector<std::string>{"http://user:secret@127.0.0.1:9/first", "https://127.0.0.1:9/second"}));
    const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(
        log, {L"Launching URL:http://user:***@127.0.0.1:9/first", L"Launching URL:https://127.0.0.1:9/second"}));
    for (const std::wstring& line : log) EXPECT_EQ(line.find(L"secret"), std::wstring::npos);
}

// In basic UI mode each page is followed by its information box; the next page opens only
// after OK.
TEST_F(GuiTest, SitesInBasicUiModeWaitForTheBoxOfEach) {
    test::BrowserRecorder browser;
    Package package;
    package.WriteIni(Config(L"b", {Site(L"First", L"http://127.0.0.1:9/first"),
                                   Site(L"Second", L"http://127.0.0.1:9/second")}, package));
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait \"Opening site of First\" " + std::wstring(kWait)), 0u);
    EXPECT_EQ(browser.WaitForAddresses(1), std::vector<std::string>{"http://127.0.0.1:9/first"});
    EXPECT_NE(Drive(L"wait \"Opening site of Second\" 0"), 0u);
    EXPECT_EQ(Drive(L"click \"Opening site of First\" " + std::to_wstring(kOk) + L" " + kWait), 0u);
    EXPECT_EQ(Drive(L"click \"Opening site of Second\" " + std::to_wstring(kOk) + L" " + kWait), 0u);
    EXPECT_EQ(Finish(process), 0u);
    EXPECT_EQ(browser.WaitForAddresses(2),
              (std::vector<std::string>{"http://127.0.0.1:9/first", "http://127.0.0.1:9/second"}));
}

// Cancel while a slow download runs: the dialog goes at once, the transfer fails with the
// cancel code and keeps its ".part", the next download is not asked for, the site after the
// downloads is never opened and nothing is installed; the run ends with 0. A mandatory
// download ends the phase at its failure, so no "canceled" line follows it.
TEST_F(GuiTest, CancelDuringASlowDownloadStopsTheRunBeforeTheSitesAndKeepsThePartialFile) {
    test::TestServers servers;
    ASSERT_TRUE(test::UseTestServers(servers));
    const struct {
        const char* name;
        const wchar_t* options;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"optional", L"",
         {L"Starting installing prerequisites in basic UI mode.", L"Starting download of:Runtime",
          L"Download failed. Error:-536870904", L"Download was canceled.",
          L"After running prerequisites we have:  Reboot was required=false"}},
        {"mandatory", L"m",
         {L"Starting installing prerequisites in basic UI mode.", L"Starting download of:Runtime",
          L"Download failed. Error:-536870904", L"After running prerequisites we have:  Reboot was required=false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        test::BrowserRecorder browser;
        Package package;
        const std::wstring tag = test::Utf8ToWide(std::string("gui-cancel-") + c.name);
        const std::wstring install = L"BasicUiCommandLine=--set-hkcu " + kValueKey + L" Runtime 2.0\n";
        package.WriteIni(Config(
            L"b",
            {{L"Runtime", L"Url=" + servers.HttpUrl(L"/slow/big-installer.exe?case=" + tag) + L"\nFolder=" + tag +
                              L"\nOptions=" + c.options + L"\n" + install},
             {L"Tools", L"Url=" + servers.HttpUrl(L"/small.bin?case=" + tag + L"-next") + L"\n"},
             Site(L"Site", L"http://127.0.0.1:9/" + tag)},
            package, L"DownloadFolder=" + package.path(L"dl") + L"\n"));
        const std::wstring partial = package.path(L"dl\\" + tag + L"\\big-installer.exe.part");
        HANDLE process = package.Start();
        EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 \"Downloading Runtime\" " + kWait), 0u);
        // Cancel once the file is arriving, not while the request is still on its way.
        for (int i = 0; i < 600 && !FileSize(partial) && StillRunning(process); ++i) Sleep(100);
        const size_t before = FileSize(partial);
        ASSERT_GT(before, 0u);
        EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
        EXPECT_EQ(Finish(process), 0u);

        const size_t kept = FileSize(partial);
        EXPECT_GE(kept, before);
        EXPECT_LT(kept, 2500000u);
        EXPECT_FALSE(test::Exists(package.path(L"dl\\" + tag + L"\\big-installer.exe")));
        EXPECT_TRUE(test::NginxRequests(test::WideToUtf8(tag) + "-next").empty());
        const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(log, c.lines));
        for (const std::wstring& line : log) {
            EXPECT_NE(line.rfind(L"Launching URL:", 0), 0u) << test::WideToUtf8(line);
            EXPECT_NE(line, L"Starting download of:Tools");
        }
        EXPECT_EQ(std::count(log.begin(), log.end(), L"Download was canceled."), c.options[0] == L'm' ? 0 : 1);
        WaitForProcessesNamed(L"browser.exe");
        EXPECT_TRUE(browser.Addresses().empty());
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));
    }
}

// Windows ending the session while an installer runs (here the installer sends the dialog
// WM_ENDSESSION itself): the run ends with -1 and keeps the interboot key, whether or not a
// restart was asked for; after a restart answered Yes the log says it is in progress. An end
// of the session that was called off changes nothing: 0, and the key goes.
TEST_F(GuiTest, TheSessionEndingDuringAnInstallationKeepsTheStateForTheRestart) {
    const struct {
        const char* name;
        const wchar_t* options;
        std::vector<std::wstring> lines;
        int ending = 1;  // WM_ENDSESSION's wParam
    } cases[] = {
        {"no restart asked for", L"",
         {L"Return code of launched file:0", L"After running prerequisites we have:  Reboot was required=false"}},
        {"restart answered Yes", L"r",
         {L"Rebooting machine...", L"After running prerequisites we have:  Reboot was required=true",
          L"  Reboot was refused=false", L"  Reboot in Progress=true"}},
        // wParam FALSE: the end of the session was called off; nothing is in progress.
        {"called off", L"", {L"After running prerequisites we have:  Reboot was required=false"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.AddTool(L"WindowDriver.exe", L"First.exe");
        const std::wstring endSession = L"send " + Quoted(kTitle) + L" " + std::to_wstring(WM_ENDSESSION) + L" " +
                                        std::to_wstring(c.ending) + L" " +
                                        kWait + L" --set-hkcu " + kValueKey + L" First 2.0";
        package.WriteIni(Config(L"b", {{L"First", L"SetupFile=First.exe\nOptions=" + std::wstring(c.options) +
                                                      L"\nBasicUiCommandLine=" + endSession + L"\n"}},
                                package));
        HANDLE process = package.Start();
        if (c.options[0] == L'r') {
            EXPECT_EQ(Drive(L"click Confirmation " + std::to_wstring(kYes) + L" " + kWait), 0u);
            EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
        }
        EXPECT_EQ(Finish(process), c.ending ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(RestartRequests(), c.options[0] == L'r' ? 1u : 0u);
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey), c.ending != 0);
        const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(log, c.lines));
    }
}

// The windows of a basic UI run, kept as PNG files for a look: a site's box, the dialog while
// installing (a long name ends with an ellipsis), the reboot prompt and the dialog in its error
// state afterwards. Each picture is of its own window, taken only while nothing covers it.
TEST_F(GuiTest, Screenshot) {
    test::BrowserRecorder browser;
    HDC screen = GetDC(nullptr);
    const std::wstring dpi = std::to_wstring(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    const auto shot = [&](const std::wstring& caption, const std::wstring& name) {
        return Drive(L"shot-window " + Quoted(caption) + L" " + Quoted(GuiArtefactsFolder() + L"/" + name + L"-" + dpi +
                                                                         L".png") + L" " + kWait);
    };
    const std::wstring longName = L"Runtime With A Name Far Too Long For One Line Of The Progress Dialog To Hold";
    const std::wstring siteName = L"Vendor Site For The Runtime";
    Package package;
    package.AddTool(L"WindowDriver.exe", L"Shooter.exe");
    const std::wstring installing = L"shot-window " + Quoted(kTitle) + L" " +
                                    Quoted(GuiArtefactsFolder() + L"/progress-dialog-" + dpi + L".png") + L" " + kWait;
    package.WriteIni(Config(L"b", {Site(siteName, L"http://127.0.0.1:9/site"),
                                   {longName, L"SetupFile=Shooter.exe\nOptions=r\nBasicUiCommandLine=" + installing + L"\n"}},
                            package));
    HANDLE process = package.Start();
    const std::wstring siteBox = L"Opening site of " + siteName;
    EXPECT_EQ(Drive(L"wait " + Quoted(siteBox) + L" " + kWait), 0u);
    // The browser's stand-in is a console program, whose console window would cover the box.
    browser.WaitForAddresses(1);
    WaitForProcessesNamed(L"browser.exe");
    EXPECT_EQ(shot(siteBox, L"site-box"), 0u);
    EXPECT_EQ(Drive(L"click " + Quoted(siteBox) + L" " + std::to_wstring(kOk) + L" " + kWait), 0u);
    EXPECT_EQ(Drive(L"wait Confirmation " + std::wstring(kWait)), 0u);
    EXPECT_EQ(shot(L"Confirmation", L"reboot-prompt"), 0u);
    EXPECT_EQ(Drive(L"click Confirmation " + std::to_wstring(kNo) + L" " + kWait), 0u);
    EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 " + Quoted(longName) + L" " + kWait), 0u);
    EXPECT_EQ(shot(kTitle, L"progress-error"), 0u);
    EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
    EXPECT_EQ(Finish(process), 0u);
}

namespace {
class BasicUiWithoutDisplayTest : public e2e::EndToEndTest {};
}  // namespace

// Without a desktop (the ordinary test runs) the progress dialog cannot be created: the run
// ends at once, installs nothing, and does not claim success while a mandatory prerequisite
// is missing.
TEST_F(BasicUiWithoutDisplayTest, NothingIsInstalledAndTheFinalCheckDecides) {
    // The sandbox and the watched pass of the test command have a display (CHAINER_GUI).
    if (InGuiSandbox() || GetEnvironmentVariableW(L"CHAINER_GUI", nullptr, 0) > 0) GTEST_SKIP() << "a display is there";
    const struct {
        const wchar_t* options;
        DWORD exitCode;
    } cases[] = {{L"m", 1}, {L"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.options));
        Package package;
        package.AddTool(L"RecordingInstaller.exe", L"First.exe");
        package.WriteIni(Config(L"b", {{L"First", L"SetupFile=First.exe\nOptions=" + std::wstring(c.options) + L"\n"}},
                                package));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_FALSE(test::Exists(package.path(L"First.exe.calls")));
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                         {L"Starting installing prerequisites in basic UI mode.",
                                          L"After running prerequisites we have:  Reboot was required=false"}));
        CleanUp();
    }
}
