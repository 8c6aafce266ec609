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
// A prerequisite whose installer notes where the dialog's bar stands when it runs ("2/4").
std::pair<std::wstring, std::wstring> NotingBar(const Package& package, const std::wstring& name) {
    package.AddTool(L"WindowDriver.exe", name + L".exe");
    const std::wstring commandLine = L"bar " + Quoted(kTitle) + L" " + Quoted(package.path(L"bars.txt")) +
                                     L" --set-hkcu " + kValueKey + L" " + name + L" 2.0";
    return {name, L"SetupFile=" + name + L".exe\nBasicUiCommandLine=" + commandLine + L"\n"};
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

// The restart requests, one line each ("--kill" when other programs are forced closed). The
// request starts the recorder without waiting for it: wait for every one running.
std::string RestartCalls() {
    WaitForProcessesNamed(L"wineboot.exe");
    return test::ReadBytes(kRestartCalls);
}
size_t RestartRequests() {
    const std::string calls = RestartCalls();
    size_t count = 0;
    for (size_t at = calls.find("\r\n"); at != std::string::npos; at = calls.find("\r\n", at + 2)) ++count;
    return count;
}

// Another installation in progress: the Windows Installer's mutex held by a helper process
// until the object goes.
class InstallerMutexHeld {
public:
    InstallerMutexHeld() {
        const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
        ready_ = CreateEventW(nullptr, TRUE, FALSE, (L"gui-mutex-ready-" + tag).c_str());
        go_ = CreateEventW(nullptr, TRUE, FALSE, (L"gui-mutex-go-" + tag).c_str());
        const std::wstring holder = test::BinaryFolder() + L"\\MutexHolder.exe";
        std::wstring commandLine = L"\"" + holder + L"\" release gui-mutex-ready-" + tag + L" gui-mutex-go-" + tag;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        held_ = CreateProcessW(holder.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &holder_) &&
                WaitForSingleObject(ready_, 30000) == WAIT_OBJECT_0;
    }
    ~InstallerMutexHeld() { Release(); }
    bool held() const { return held_; }
    void Release() {
        if (!go_) return;
        SetEvent(go_);
        if (holder_.hProcess) WaitForSingleObject(holder_.hProcess, 30000);
        for (HANDLE h : {holder_.hProcess, holder_.hThread, ready_, go_})
            if (h) CloseHandle(h);
        go_ = nullptr;
    }

private:
    HANDLE ready_ = nullptr;
    HANDLE go_ = nullptr;
    PROCESS_INFORMATION holder_{};
    bool held_ = false;
};

const std::wstring kWaitingText = L"Waiting for another installation to finish...";

// For the pictures' names: the DPI this process started with.
std::wstring ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const std::wstring dpi = std::to_wstring(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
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
// the driver turns into 0 and 1, and the result file says how.
TEST_F(GuiTest, TheProgressDialogShowsEachInstallationAndEndsWithTheFinalCheck) {
    const struct {
        const char* name;
        bool secondBecomesFound;
        DWORD exitCode;
        const char* decidedBy;
    } cases[] = {{"both found afterwards", true, 0, "decidedBy final-check"},
                 {"the second still missing", false, 1, "decidedBy dialog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIni(Config(L"b", {Noting(package, L"First", L"m", true),
                                       Noting(package, L"Second", L"m", c.secondBecomesFound)}, package) +
                         L"ResultFile=result.json\n");
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::vector<std::string> checked = e2e::CheckResultFile(package.path(L"result.json"));
        ASSERT_GE(checked.size(), 3u);
        EXPECT_EQ(checked[0], "valid") << checked[1];
        EXPECT_EQ(checked[2], c.decidedBy);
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
    EXPECT_EQ(package.Finish(process), 1u);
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
    EXPECT_EQ(package.Finish(process), 0u);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));
}

// While another installation holds the Windows Installer's mutex, the status window says so
// and keeps answering messages (kept as a picture too).
TEST_F(GuiTest, TheStatusWindowAnswersWhileTheInstallerMutexIsWaitedForScreenshot) {
    Package package;
    package.WriteIni(L"[GeneralOptions]\nOptions=b\n");
    InstallerMutexHeld mutex;
    ASSERT_TRUE(mutex.held());
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1001 " + Quoted(kWaitingText) + L" " + kWait), 0u);
    // WM_NULL, answered within the driver's limit only by a window whose thread pumps.
    EXPECT_EQ(Drive(L"send " + Quoted(kTitle) + L" 0 0 " + kWait), 0u);
    EXPECT_TRUE(StillRunning(process));
    EXPECT_EQ(Drive(L"shot-window " + Quoted(kTitle) + L" " +
                    Quoted(GuiArtefactsFolder() + L"/status-waiting-" + ScreenDpi() + L".png") + L" " + kWait),
              0u);
    mutex.Release();
    EXPECT_EQ(package.Finish(process), 0u);
}

// The wait for another installation has no limit: closing the status window (Esc, Alt+F4 or
// the close box, which reach it as WM_CLOSE) ends the run as a Cancel does, with 0, before
// anything is searched.
TEST_F(GuiTest, ClosingTheStatusWindowWhileWaitingForAnotherInstallationEndsTheRunWith0) {
    const struct {
        const char* name;
        std::wstring command;
    } cases[] = {
        {"Esc", L"key " + Quoted(kTitle) + L" " + std::to_wstring(VK_ESCAPE) + L" " + kWait},
        {"WM_CLOSE", L"send " + Quoted(kTitle) + L" " + std::to_wstring(WM_CLOSE) + L" 0 " + kWait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Package package;
        package.WriteIni(Config(L"b", {Noting(package, L"First", L"m", true)}, package));
        InstallerMutexHeld mutex;
        ASSERT_TRUE(mutex.held());
        HANDLE process = package.Start();
        EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1001 " + Quoted(kWaitingText) + L" " + kWait), 0u);
        EXPECT_EQ(Drive(c.command), 0u);
        EXPECT_EQ(package.Finish(process), 0u);
        const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(log, {L"Waiting for another installation was canceled.",
                                                L"=====================End of Log====================="}));
        for (const std::wstring& line : log) EXPECT_NE(line.rfind(L"Searching for:", 0), 0u) << test::WideToUtf8(line);
        EXPECT_FALSE(test::Exists(package.path(L"notes.txt")));
    }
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
    EXPECT_EQ(package.Finish(process), 0u);
    if (HWND front = FindWindowW(nullptr, L"Watcher check")) PostMessageW(front, WM_CLOSE, 0, 0);
    WaitForProcessesNamed(L"Front.exe");
}

// The prompt after an installer that asks for a restart, answered as a person may: No, Enter
// (No is the default: a key pressed by someone busy elsewhere must not end their programs), Esc
// or Alt+F4 all refuse it (exit 0, the key goes); Yes requests it (exit -1, the key stays) without
// forcing other programs closed, so that they may ask to save their work. Either way the dialog
// waits for Cancel.
TEST_F(GuiTest, TheRebootPromptAnsweredNoOrYes) {
    const std::vector<std::wstring> refused = {L"Rebooting machine...",
                                               L"After running prerequisites we have:  Reboot was required=true",
                                               L"  Reboot was refused=true"};
    const struct {
        const char* name;
        std::wstring answer;  // the window driver's command after "<command> Confirmation"
        bool restarts;
    } cases[] = {
        {"No", L"click Confirmation " + std::to_wstring(kNo), false},
        {"Enter", L"key Confirmation " + std::to_wstring(VK_RETURN), false},
        {"Esc", L"key Confirmation " + std::to_wstring(VK_ESCAPE), false},
        {"Alt+F4", L"send Confirmation " + std::to_wstring(WM_SYSCOMMAND) + L" " + std::to_wstring(SC_CLOSE), false},
        {"Yes", L"click Confirmation " + std::to_wstring(kYes), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIni(Config(L"b", {Noting(package, L"First", L"r", false), Noting(package, L"Second", L"", true)},
                                package));
        HANDLE process = package.Start();
        EXPECT_EQ(Drive(L"default Confirmation " + std::to_wstring(kNo) + L" " + kWait), 0u);
        EXPECT_EQ(Drive(c.answer + L" " + kWait), 0u);
        EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 First " + kWait), 0u);
        EXPECT_TRUE(StillRunning(process));
        EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
        EXPECT_EQ(package.Finish(process), c.restarts ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(RestartRequests(), c.restarts ? 1u : 0u);
        EXPECT_EQ(RestartCalls().find("--kill"), std::string::npos) << RestartCalls();
        if (c.restarts) {
            EXPECT_NE(RestartCalls().find("--end-session"), std::string::npos) << RestartCalls();
        }
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey), c.restarts);
        EXPECT_EQ(Lines(package.path(L"notes.txt")), std::vector<std::string>{"Installing First"});
        const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
        if (c.restarts) {
            EXPECT_TRUE(e2e::ContainsInOrder(log, {L"Rebooting machine...",
                                                   L"After running prerequisites we have:  Reboot was required=true",
                                                   L"  Reboot was refused=false", L"  Reboot in Progress=false"}));
        } else {
            EXPECT_TRUE(e2e::ContainsInOrder(log, refused));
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
    EXPECT_EQ(package.Finish(process), 0u);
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
        EXPECT_EQ(package.Finish(process), 0u);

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

// One scale for the whole run: a download and three installations are four steps, so while
// the last installer runs the bar stands at 3 of 4, not at its end, and it never went back when
// the installations started after the download.
TEST_F(GuiTest, TheProgressBarCoversTheDownloadsAndTheInstallationsAndEndsOnlyWithTheWork) {
    test::TestServers servers;
    ASSERT_TRUE(test::UseTestServers(servers));
    Package package;
    package.WriteIni(Config(
        L"b",
        {{L"Fetched", L"Url=" + servers.HttpsUrl(L"/installer.exe?case=gui-scale") + L"\nFolder=gui-scale\n" +
                          L"BasicUiCommandLine=--set-hkcu " + kValueKey + L" Fetched 2.0\n"},
         NotingBar(package, L"First"), NotingBar(package, L"Second")},
        package, L"DownloadFolder=" + package.path(L"dl") + L"\n"));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(Lines(package.path(L"bars.txt")), (std::vector<std::string>{"2/4", "3/4"}));
}

// A downloaded file that its checks reject (plain HTTP, nothing vouches for it): the dialog
// names the prerequisite in its error state, as for the other failures, instead of an empty line.
TEST_F(GuiTest, ScreenshotOfARejectedDownload) {
    test::TestServers servers;
    ASSERT_TRUE(test::UseTestServers(servers));
    Package package;
    package.WriteIni(Config(L"b", {{L"Runtime", L"Url=" + servers.HttpUrl(L"/small.bin?case=gui-rejected") +
                                                    L"\nFolder=gui-rejected\n"}},
                            package, L"DownloadFolder=" + package.path(L"dl") + L"\n"));
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 Runtime " + kWait), 0u);
    Sleep(1000);  // the picture after the error's blink, which hides the bar for a moment
    EXPECT_EQ(Drive(L"shot-window " + Quoted(kTitle) + L" " +
                    Quoted(GuiArtefactsFolder() + L"/progress-rejected-" + ScreenDpi() + L".png") + L" " + kWait),
              0u);
    EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
    EXPECT_EQ(package.Finish(process), 0u);
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Downloaded file was rejected.(Invalid size or MD5)."}));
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
        EXPECT_EQ(package.Finish(process), c.ending ? 0xFFFFFFFFu : 0u);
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
    const std::wstring dpi = ScreenDpi();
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
    Sleep(1000);  // after the error's blink, which hides the bar for a moment
    EXPECT_EQ(shot(kTitle, L"progress-error"), 0u);
    EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
    EXPECT_EQ(package.Finish(process), 0u);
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

// During a download the line below the text shows the bytes, the speed and the time left, while
// the text itself stays "Downloading <name>" (a 300-character name ends with an ellipsis on
// its own line). Kept as a picture at each DPI.
TEST_F(GuiTest, ScreenshotOfADownloadWithItsSpeedAndTimeLeft) {
    test::TestServers servers;
    ASSERT_TRUE(test::UseTestServers(servers));
    std::wstring name = L"Runtime ";
    while (name.size() < 300) name += L"With A Very Long Name ";
    name.resize(300);
    Package package;
    package.WriteIni(Config(L"b", {{name, L"Url=" + servers.ScriptedUrl(L"/slow/4000000/gui-speed") +
                                              L"\nFolder=gui-speed\n"}},
                            package, L"DownloadFolder=" + package.path(L"dl") + L"\n"));
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text " + Quoted(kTitle) + L" 1034 " + Quoted(L"Downloading " + name) + L" " + kWait), 0u);
    Sleep(2000);  // a few windows of the speed's measure
    EXPECT_EQ(Drive(L"text " + Quoted(kTitle) + L" 1036 " + Quoted(package.path(L"line.txt"))), 0u);
    EXPECT_EQ(Drive(L"shot-window " + Quoted(kTitle) + L" " +
                    Quoted(GuiArtefactsFolder() + L"/progress-speed-" + ScreenDpi() + L".png") + L" " + kWait),
              0u);
    const std::vector<std::string> line = Lines(package.path(L"line.txt"));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NE(line[0].find(" of 3.8 MB, "), std::string::npos) << line[0];
    EXPECT_NE(line[0].find("KB/s, "), std::string::npos) << line[0];
    EXPECT_NE(line[0].find(" left"), std::string::npos) << line[0];
    EXPECT_EQ(Drive(L"click " + Quoted(kTitle) + L" " + std::to_wstring(kCancel) + L" " + kWait), 0u);
    EXPECT_EQ(package.Finish(process), 0u);
}
