/*
 * Builds a throwaway package around a copy of chainer.exe, runs it and judges what the run left
 * behind. Control goes from WriteIni through Start to either Run or Finish, and both end in
 * CheckFinishedRun once the process has exited. WriteIni and Start leave two flags in the package,
 * one for a result file asked for and one for a result file expected, and CheckFinishedRun reads
 * the second, so the configuration must be written before the start. Two environment variables
 * switch on extra passes, one over result files and one over visible windows. The log readers at
 * the end turn a log into lines without time stamps that tests can compare.
 */
#include "e2e/Harness.h"

#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <stdexcept>

#include "app/LayoutCommand.h"
#include "config/GeneralOptions.h"
#include "config/IniDocument.h"

namespace e2e {

// packageFolder_ is set from folder_.path(), which works because folder_ is declared, and so
// constructed, before it.
Package::Package(const std::wstring& exeName, const std::wstring& subfolder)
    : folder_(L"e2e"), packageFolder_(folder_.path()), exeName_(exeName) {
    // CreateDirectoryW makes one level at a time, so L"a\\b" takes two rounds, first "a", then
    // "a\\b". The test folder is fresh, so each level has to be new: one that exists already makes
    // the call fail and the constructor throw.
    for (size_t start = 0; start < subfolder.size();) {
        size_t end = subfolder.find(L'\\', start);
        if (end == std::wstring::npos) end = subfolder.size();
        packageFolder_ += L"\\" + subfolder.substr(start, end - start);
        if (!CreateDirectoryW(packageFolder_.c_str(), nullptr)) throw std::runtime_error("cannot create the package folder");
        // After the last part end is the length of subfolder, so start passes it and the loop
        // ends.
        start = end + 1;
    }
    // A name with folders in it ("A\\B\\setup.exe") puts the executable below the package folder.
    for (size_t slash = exeName_.find(L'\\'); slash != std::wstring::npos; slash = exeName_.find(L'\\', slash + 1))
        CreateDirectoryW(path(exeName_.substr(0, slash)).c_str(), nullptr);
    std::wstring source = test::BinaryFolder() + L"\\shipped\\chainer.exe";
    if (!CopyFileW(source.c_str(), exePath().c_str(), FALSE)) throw std::runtime_error("cannot copy chainer.exe");
}

// Cuts at the last dot and keeps any folders, so "A\\B\\setup.exe" gives "A\\B\\setup.ini", beside
// the executable. A name without a dot just gets the ending added.
std::wstring Package::iniPath() const {
    std::wstring base = exeName_;
    size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos) base.resize(dot);
    return path(base + L".ini");
}

void Package::WriteIni(const std::wstring& text, bool crlf) const {
    std::wstring written = text;
    // The search runs on the text as the test wrote it, with a bare "\n" after the header, before
    // WriteUtf16File turns line ends into CR LF.
    const size_t section = written.find(L"[PREREQ_CHAINER]\n");
    resultAsked_ = CheckingResultFiles() && section != std::wstring::npos && written.find(L"ResultFile=") == std::wstring::npos;
    // 17 is the length of "[PREREQ_CHAINER]\n", 16 characters and the line end, so the new line
    // becomes the first one of the section.
    if (resultAsked_) written.insert(section + 17, L"ResultFile=" + checkedResultPath() + L"\n");
    test::WriteUtf16File(iniPath(), written, crlf);
}

// Without a buffer the call returns the size needed, terminator included, so a variable that is
// set but empty still counts as set.
bool CheckingResultFiles() { return GetEnvironmentVariableW(L"E2E_RESULT_FILES", nullptr, 0) != 0; }

namespace {

// The options are glued to "--report" as they are, so any that are given must end in a space. Both
// paths go over in their Unix form because the checker is a Linux program.
std::vector<std::string> RunResultFileChecker(const std::wstring& path, const std::wstring& options) {
    test::TempFolder scratch;
    const std::wstring report = scratch / L"report.txt";
    test::RunUnixTool(L"Z:\\usr\\bin\\python3", L"\"" RESULT_FILE_CHECKER "\" " + options + L"--report \"" +
                                                         test::Utf8ToWide(test::UnixPath(report)) + L"\" \"" +
                                                         test::Utf8ToWide(test::UnixPath(path)) + L"\"");
    // Wine gives no handle that waits for a Linux program: the report appears when it is done.
    for (int i = 0; i < 400 && GetFileAttributesW(report.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    std::vector<std::string> lines;
    const std::string text = test::ReadBytes(report);
    // Only text closed by a newline becomes a line; an empty report gives an empty vector, which
    // callers take as no answer.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace

std::vector<std::string> CheckResultFile(const std::wstring& path) { return RunResultFileChecker(path, L""); }

std::vector<std::string> CheckResultFileAgainstLog(const std::wstring& path, const std::wstring& chainerPath) {
    return RunResultFileChecker(path, L"--against-log \"" + chainerPath + L"\" ");
}

void Package::WriteIniBytes(const std::string& bytes) const {
    // Raw bytes get no ResultFile line, so a request left by an earlier WriteIni must not make the
    // next Start expect one.
    resultAsked_ = false;
    test::WriteBytes(iniPath(), bytes);
}

void Package::AddTool(const std::wstring& builtName, const std::wstring& asName) const {
    // CopyFileW makes no folders: any folder in asName must exist already, such as one the
    // constructor made for exeName.
    std::wstring source = test::BinaryFolder() + L"\\" + builtName;
    if (!CopyFileW(source.c_str(), path(asName).c_str(), FALSE))
        throw std::runtime_error("cannot copy " + test::WideToUtf8(builtName));
}

namespace {

constexpr wchar_t kWineLoader[] = L"Z:\\usr\\bin\\wine";

// The running process whose program is path, opened to be waited for; null when none.
HANDLE OpenProcessOf(const std::wstring& path) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE found = nullptr;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        // SYNCHRONIZE lets the caller wait on the handle; the query right serves the path lookup
        // here and the exit code later. Processes that refuse to be opened are passed over.
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        // MAX_PATH would be too small here, since this lookup exists for paths of 260 characters
        // or more.
        std::vector<wchar_t> image(32768);
        DWORD size = static_cast<DWORD>(image.size());
        // size goes in as the capacity and comes back as the length without the terminator. A
        // match stays open and ends the loop through found, and the caller has to close it; other
        // handles are closed at once.
        if (QueryFullProcessImageNameW(process, 0, image.data(), &size) &&
            _wcsicmp(std::wstring(image.data(), size).c_str(), path.c_str()) == 0)
            found = process;
        else
            CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

// Wine starts no program of a path of 260 characters or more from a Windows process; its own
// loader, a Linux program that Wine can start, does. Its handle cannot be waited for, so the
// started chainer is looked up among the running processes by its path.
HANDLE StartThroughWineLoader(const std::wstring& commandLine, std::vector<wchar_t>& environment) {
    std::wstring loaderLine = L"wine " + commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(kWineLoader, loaderLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), nullptr, &startup, &process))
        throw std::runtime_error("cannot start the Wine loader: error " + std::to_string(GetLastError()));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Relies on Start putting the program path first and in quotes: in "C:\p\setup.exe" /x the
    // closing quote is at index 15, so 14 characters are taken from index 1.
    const std::wstring path = commandLine.substr(1, commandLine.find(L'"', 1) - 1);
    // 600 tries with 50 ms between them allow the chainer at least 30 seconds to appear.
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (HANDLE chainer = OpenProcessOf(path)) return chainer;
        Sleep(50);
    }
    throw std::runtime_error("the chainer did not start through the Wine loader");
}

// Lays the entries out as CreateProcessW wants them, each closed by a NUL and the whole block by
// one more: A=1, NUL, B=2, NUL, NUL. The inherited entries come first, then the extra ones.
std::vector<wchar_t> EnvironmentBlock(const std::vector<std::wstring>& extra) {
    std::vector<wchar_t> block;
    wchar_t* current = GetEnvironmentStringsW();
    // The inherited block ends at an empty string, and the + 1 copies the terminator of each entry
    // along with it.
    for (const wchar_t* p = current; *p; p += wcslen(p) + 1) block.insert(block.end(), p, p + wcslen(p) + 1);
    FreeEnvironmentStringsW(current);
    for (const std::wstring& entry : extra) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

}  // namespace

namespace {

// Whether the chainer takes these arguments for a layout, by its own rule.
bool IsLayout(const std::wstring& arguments) {
    int count = 0;
    // The word "chainer" stands in for the program name, which CommandLineToArgvW splits by rules
    // of its own; the count - 1 and words + 1 below drop it again.
    LPWSTR* words = CommandLineToArgvW((L"chainer " + arguments).c_str(), &count);
    if (words == nullptr) return false;
    const bool layout = count > 1 && ParseLayoutCommand(count - 1, words + 1).layout;
    // The words and the array of pointers to them are one allocation, freed only after the parser
    // has read them.
    LocalFree(words);
    return layout;
}

}  // namespace

// Gives a process handle that the caller must close, which Run and both forms of Finish do.
// Whether a result file is expected is settled here, before the run can touch its configuration
// file.
HANDLE Package::Start(const std::vector<std::wstring>& environment) const {
    // What is checked after the run is what this run wrote.
    if (CheckingResultFiles()) DeleteFileW(checkedResultPath().c_str());
    // A layout writes nothing but the files it lays out.
    resultExpected_ = resultAsked_ && test::Exists(iniPath()) && !IsLayout(arguments_);
    // The quotes keep a path with spaces in one piece, and StartThroughWineLoader finds the path
    // again between them.
    std::wstring commandLine = L"\"" + exePath() + L"\"";
    if (!arguments_.empty()) commandLine += L" " + arguments_;
    std::vector<wchar_t> env = EnvironmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The run starts in another folder so that nothing relies on the caller's current directory.
    if (exePath().size() >= MAX_PATH) return StartThroughWineLoader(commandLine, env);
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(exePath().c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        env.data(), test::BinaryFolder().c_str(), &startup, &process))
        throw std::runtime_error("cannot start the chainer: error " + std::to_string(GetLastError()));
    CloseHandle(process.hThread);
    return process.hProcess;
}

namespace {

// Carried through the LPARAM of EnumWindows. The list belongs to the caller and gathers entries
// over many enumerations.
struct WindowSearch {
    DWORD processId;
    std::vector<std::wstring>* windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // TRUE keeps the enumeration going, so hidden windows and those of other processes are skipped
    // without ending it.
    if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
    wchar_t className[256] = L"";
    wchar_t title[256] = L"";
    GetClassNameW(window, className, 256);
    GetWindowTextW(window, title, 256);
    const std::wstring seen = std::wstring(className) + L"|" + title;
    // The same window turns up at every look, so an entry is added once; a window whose title
    // changes is listed again under the new title.
    if (std::find(search.windows->begin(), search.windows->end(), seen) == search.windows->end())
        search.windows->push_back(seen);
    return TRUE;
}

// The letter may stand anywhere among the options, so "iq" is silent too.
bool IsSilentConfiguration(const std::wstring& iniPath) {
    IniDocument document;
    document.Parse(test::ReadUtf16File(iniPath));
    return LoadGeneralOptions(document).Options.find(L'q') != std::wstring::npos;
}

}  // namespace

bool WatchingWindows() {
    wchar_t value[8];
    // A value too long for the buffer returns the size it needs, which is above 0 as well; an
    // empty value returns 0 and leaves the watch off.
    return GetEnvironmentVariableW(L"E2E_WATCH_WINDOWS", value, 8) > 0;
}

DWORD WaitWatchingWindows(HANDLE process, DWORD timeoutMs, std::vector<std::wstring>& windows) {
    // A window that waits for an answer stays, so a look every 10 ms cannot miss it.
    constexpr DWORD kSliceMs = 10;
    WindowSearch search{GetProcessId(process), &windows};
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const DWORD wait = WaitForSingleObject(process, kSliceMs);
        // The look comes after the wait and before the test for the end, so even a timeout of 0
        // gets one look.
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
        if (wait != WAIT_TIMEOUT || GetTickCount64() >= deadline) return wait;
    }
}

RunResult Package::Run(DWORD timeoutMs, const std::vector<std::wstring>& environment) const {
    // The configuration is read only when windows are watched, and before the start, so it is the
    // one the run begins with.
    const bool watch = WatchingWindows() && IsSilentConfiguration(iniPath());
    HANDLE process = Start(environment);
    RunResult result;
    const DWORD wait = watch ? WaitWatchingWindows(process, timeoutMs, result.windows)
                             : WaitForSingleObject(process, timeoutMs);
    if (watch) {
        std::string shown;
        for (const std::wstring& window : result.windows) shown += " [" + test::WideToUtf8(window) + "]";
        EXPECT_TRUE(result.windows.empty()) << "a silent run showed windows:" << shown;
    }
    if (wait == WAIT_OBJECT_0) {
        result.finished = true;
        GetExitCodeProcess(process, &result.exitCode);
        CheckFinishedRun(result.exitCode);
    } else {
        // A run ended here keeps finished false and exitCode 0, and its result file is not
        // checked. TerminateProcess returns before the process is gone, hence the wait of up to 10
        // seconds before the handle is closed.
        TerminateProcess(process, 0xDEAD);
        WaitForSingleObject(process, 10000);
    }
    CloseHandle(process);
    return result;
}

DWORD Package::Finish(HANDLE process, DWORD timeoutMs) const {
    // The qualifier is needed: a bare Finish would name this member and call itself without end.
    // The handle is closed when this returns.
    const DWORD code = e2e::Finish(process, timeoutMs);
    if (code != kStillRunning) CheckFinishedRun(code);
    return code;
}

// Must return void, because the ASSERT macros leave the function with a plain return. A missing
// file fails only if Start expected one, but a file that exists is checked either way.
void Package::CheckFinishedRun(DWORD exitCode) const {
    if (!CheckingResultFiles()) return;
    const std::wstring resultFile = checkedResultPath();
    if (!test::Exists(resultFile)) {
        EXPECT_FALSE(resultExpected_) << "a run that read its configuration wrote no result file";
        return;
    }
    const std::vector<std::string> checked = CheckResultFile(resultFile);
    ASSERT_TRUE(!checked.empty() && checked[0] == "valid") << (checked.size() > 1 ? checked[1] : "no answer");
    ASSERT_GT(checked.size(), 1u);
    // The code is compared as a signed number, so 0xFFFFFFFF has to appear in the file as
    // "exitCode -1".
    EXPECT_EQ(checked[1], "exitCode " + std::to_string(static_cast<std::int32_t>(exitCode)));
    const std::vector<std::string> logged = CheckResultFileAgainstLog(resultFile, resultFile);
    std::string differences;
    // The first two lines are "valid" and the verdict; the differences begin at index 2.
    for (size_t i = 2; i < logged.size(); ++i) differences += "\n  " + logged[i];
    EXPECT_TRUE(logged.size() > 1 && (logged[1] == "agrees" || logged[1] == "no log"))
        << "the result file and the log disagree:" << differences << "\n" << test::ReadBytes(resultFile);
}

// Closes the handle on both paths, so the caller must not use it afterwards. Anything but a
// signalled process counts as still running.
DWORD Finish(HANDLE process, DWORD timeoutMs) {
    DWORD code = kStillRunning;
    if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process, &code);
    } else {
        TerminateProcess(process, kStillRunning);
    }
    CloseHandle(process);
    return code;
}

bool CanStartFromLongPaths() { return GetFileAttributesW(kWineLoader) != INVALID_FILE_ATTRIBUTES; }

namespace {

// The line that the pass over all fixtures adds to every log; the fixtures do not expect it.
bool IsCheckedResultLine(const std::wstring& line) {
    const std::wstring ending = std::wstring(L"\\") + kCheckedResultFile;
    // Asks for the folder mark and the file name together, so the line of a ResultFile that a
    // fixture set itself stays in. The length test comes before compare because the subtraction
    // would wrap on a shorter line.
    return line.rfind(L"Result file:", 0) == 0 && line.find(L"\\e2e_result_") != std::wstring::npos &&
           line.size() > ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::vector<std::wstring> ReadLogLines(const std::wstring& path) {
    std::wstring text = test::ReadUtf16File(path);
    const bool checking = CheckingResultFiles();
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // "2022-09-14 15-14-02-": digits and separators at fixed places.
        static const wchar_t kShape[] = L"dddd-dd-dd dd-dd-dd-";
        // The length test guards the 20 indexed reads below. "2022-09-14 15-14-02-Done" becomes
        // "Done", while a line without the full stamp is kept as it is.
        bool stamped = line.size() >= 20;
        for (size_t i = 0; stamped && i < 20; ++i)
            stamped = kShape[i] == L'd' ? iswdigit(line[i]) != 0 : line[i] == kShape[i];
        const std::wstring unstamped = stamped ? line.substr(20) : line;
        if (!checking || !IsCheckedResultLine(unstamped)) lines.push_back(unstamped);
        // A last line without CR LF is still kept, and a text that ends in CR LF adds no empty
        // line after it.
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    return lines;
}

::testing::AssertionResult ContainsInOrder(const std::vector<std::wstring>& lines,
                                           const std::vector<std::wstring>& expected) {
    size_t at = 0;
    for (const std::wstring& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        if (at == lines.size()) {
            std::string dump;
            for (const std::wstring& line : lines) dump += "  | " + test::WideToUtf8(line) + "\n";
            return ::testing::AssertionFailure() << "missing (in this order): \"" << test::WideToUtf8(want)
                                                 << "\"\nlog:\n" << dump;
        }
        // Steps past the match, so one log line cannot serve two expectations: A, A needs two
        // lines equal to A.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

std::wstring CommonLogFolder() {
    wchar_t path[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path);
    return std::wstring(path) + L"\\VANDREL_LOGS";
}

std::wstring TempLogFolder() {
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    // GetTempPathW ends its path with a backslash, so none is added here, unlike in
    // CommonLogFolder.
    return std::wstring(path) + L"VANDREL_LOGS";
}

}  // namespace e2e
