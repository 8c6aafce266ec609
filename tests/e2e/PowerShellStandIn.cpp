#include "e2e/PowerShellStandIn.h"

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <stdexcept>

#include "support/TestSupport.h"

namespace e2e {

namespace {

std::wstring PowerShellPath() {
    wchar_t system[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, 0, system))) throw std::runtime_error("no system folder");
    return std::wstring(system) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
}

// The chainer starts PowerShell without waiting, so a start may still be writing its line.
void WaitForRunningStandIns() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"powershell.exe") != 0) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process) continue;
        WaitForSingleObject(process, 30000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

}  // namespace

PowerShellStandIn::PowerShellStandIn(Kind kind) : path_(PowerShellPath()), aside_(path_ + L".aside") {
    // A stub set aside by an earlier run that did not finish stays where it is.
    if (!test::Exists(aside_) && !MoveFileW(path_.c_str(), aside_.c_str()))
        throw std::runtime_error("cannot set the PowerShell stub aside");
    DeleteFileW(path_.c_str());
    DeleteFileW((path_ + L".calls").c_str());
    if (kind == Kind::Recorder &&
        !CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(), path_.c_str(), FALSE))
        throw std::runtime_error("cannot place the PowerShell recorder");
}

PowerShellStandIn::~PowerShellStandIn() {
    WaitForRunningStandIns();
    DeleteFileW((path_ + L".calls").c_str());
    MoveFileExW(aside_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::vector<PowerShellStandIn::Start> PowerShellStandIn::Starts() const {
    WaitForRunningStandIns();
    const std::wstring calls = test::Utf8ToWide(test::ReadBytes(path_ + L".calls"));
    std::vector<Start> starts;
    const std::wstring program = L"\"" + path_ + L"\" ";
    for (size_t at = 0, end; (end = calls.find(L"\r\n", at)) != std::wstring::npos; at = end + 2) {
        std::wstring line = calls.substr(at, end - at);
        // <command line>|show=<n>|cwd=<folder>; no path can hold a "|".
        size_t show = line.rfind(L"|show="), cwd = line.rfind(L"|cwd=");
        Start start;
        start.arguments = line.substr(0, show);
        if (start.arguments.compare(0, program.size(), program) == 0) start.arguments.erase(0, program.size());
        start.show = line.substr(show + 6, cwd - show - 6);
        start.folder = line.substr(cwd + 5);
        starts.push_back(start);
    }
    return starts;
}

std::vector<std::wstring> TempScriptCopies() {
    wchar_t buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    std::wstring temp = buffer;
    if (!temp.empty() && temp.back() == L'\\') temp.pop_back();
    std::vector<std::wstring> copies;
    for (const std::wstring& name : test::ListFolder(temp))
        if (name.size() > 7 && name.compare(0, 3, L"VD_") == 0 && name.compare(name.size() - 4, 4, L".ps1") == 0)
            copies.push_back(temp + L"\\" + name);
    return copies;
}

}  // namespace e2e
