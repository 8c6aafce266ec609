#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

// End-to-end harness: a package folder with a copy of the shipped chainer.exe (the -Os,
// stripped build in shipped\ beside the tests; the debug one beside them keeps its symbols) under a chosen
// name, its configuration file beside it, a run, and checks of what the run left behind.
namespace e2e {

constexpr const wchar_t* kCheckedResultFile = L"e2e-result.json";

struct RunResult {
    bool finished = false;  // false: still running at the time limit (the process is ended)
    DWORD exitCode = 0;
    // Visible top-level windows of the run's own process, while windows are watched (below).
    std::vector<std::wstring> windows;
};

// With E2E_WATCH_WINDOWS set (the test command sets it for one pass on a virtual display),
// Package::Run watches for windows of the chainer's process, and a silent run ("q" in the
// Options of GeneralOptions) that shows one fails its test: nobody would be there to answer it.
bool WatchingWindows();

// Waits for the process like WaitForSingleObject, looking every few milliseconds for visible
// top-level windows that belong to it and adding each new one ("class|title") to `windows`.
DWORD WaitWatchingWindows(HANDLE process, DWORD timeoutMs, std::vector<std::wstring>& windows);

class Package {
public:
    // exeName may name folders too ("A\\B\\setup.exe"): they are made below the package folder.
    // subfolder: the package lies that far below a fresh test folder (made here), for
    // packages unpacked deep in a folder tree.
    explicit Package(const std::wstring& exeName = L"setup.exe", const std::wstring& subfolder = L"");

    const std::wstring& folder() const { return packageFolder_; }
    std::wstring exePath() const { return path(exeName_); }
    std::wstring path(const std::wstring& name) const { return packageFolder_ + L"\\" + name; }
    // The configuration file: the executable's base name with ".ini".
    std::wstring iniPath() const;

    // UTF-16LE with a byte-order mark; "\n" becomes CR LF unless crlf is false.
    void WriteIni(const std::wstring& text, bool crlf = true) const;
    void WriteIniBytes(const std::string& bytes) const;
    // Copies a program or DLL built with the tests into the package under the given name.
    void AddTool(const std::wstring& builtName, const std::wstring& asName) const;

    // The command line's arguments after the program (none unless set).
    void SetArguments(const std::wstring& arguments) { arguments_ = arguments; }

    // Starts the chainer; the caller waits for it. Extra environment entries ("NAME=value")
    // are added to the inherited ones.
    HANDLE Start(const std::vector<std::wstring>& environment = {}) const;
    RunResult Run(DWORD timeoutMs = 120000, const std::vector<std::wstring>& environment = {}) const;
    // Finish (below) for a run begun with Start, with the checks Run makes of its result file.
    DWORD Finish(HANDLE process, DWORD timeoutMs = 120000) const;
    // Those checks, for a run of this package that the test started another way.
    void CheckFinishedRun(DWORD exitCode) const;

    // Where the pass over all fixtures (CheckingResultFiles) has every run write its result file:
    // outside the package folder, which the tests list and the clean-up empties.
    std::wstring checkedResultPath() const { return results_ / kCheckedResultFile; }

private:
    test::TempFolder folder_;
    test::TempFolder results_{L"e2e_result"};
    // Whether the configuration of the last Start was given the checked result file and was
    // there to be read: such a run writes the file, whatever its end.
    mutable bool resultAsked_ = false;
    mutable bool resultExpected_ = false;
    std::wstring packageFolder_;
    std::wstring exeName_;
    std::wstring arguments_;
};

// What Finish gives for a run that was still going at its limit.
constexpr DWORD kStillRunning = 0xDEAD;
// Waits for a run begun with Package::Start and closes its handle: its exit code, or
// kStillRunning when it was still running at the limit (it is then ended).
DWORD Finish(HANDLE process, DWORD timeoutMs = 120000);

// Whether Start can run a package whose path is 260 characters or more (under Wine, through
// its Linux loader; the exit code of such a run is not seen).
bool CanStartFromLongPaths();

// The lines of a UTF-16 log file, each without its time stamp ("YYYY-MM-DD HH-MM-SS-").
std::vector<std::wstring> ReadLogLines(const std::wstring& path);
// Every expected line occurs in `lines`, in this order (other lines may lie between them).
::testing::AssertionResult ContainsInOrder(const std::vector<std::wstring>& lines,
                                           const std::vector<std::wstring>& expected);

// What scripts/check-result-file.py made of a result file: "valid" or "invalid", then the faults
// or the facts (exit code, how it was decided, one line per prerequisite). Empty when it gave
// no answer.
std::vector<std::string> CheckResultFile(const std::wstring& path);
// The same, checked against the log of the run that wrote it (chainerPath: the path the
// chainer wrote it to): "valid" then "agrees", "no log" (the run logged nothing) or "disagrees"
// and the differences; "invalid" and the faults; empty when the checker gave no answer.
std::vector<std::string> CheckResultFileAgainstLog(const std::wstring& path, const std::wstring& chainerPath);
// With E2E_RESULT_FILES set, every configuration that has a [PREREQ_CHAINER] section and no
// ResultFile of its own gets one there (Package::checkedResultPath), and the result file of each
// run that Run or Finish waited for is checked against the schema, its exit code and its log:
// a pass over all fixtures. ReadLogLines then leaves out the "Result file:" line of that file.
bool CheckingResultFiles();

// The shared places a run may write to: the interboot key and the fallback log folders.
std::wstring CommonLogFolder();
std::wstring TempLogFolder();
constexpr const wchar_t* kInterbootKey = L"InterbootContext";

}  // namespace e2e
