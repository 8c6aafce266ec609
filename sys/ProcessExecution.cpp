#include "sys/ProcessExecution.h"

#include <shellapi.h>

#include <vector>

#include "platform/core/UniqueHandle.h"
#include "sys/Path.h"

namespace {

const wchar_t* OrNull(const WString& text) { return text.empty() ? nullptr : text.c_str(); }

// The shell takes no extended-length paths. The UNC form goes back to "\\server\share":
// dropping the four prefix characters alone would leave the broken "UNC\server\share".
WString WithoutExtendedPrefix(const WString& path) { return FromExtendedPath(path); }

SHELLEXECUTEINFOW MakeShellInfo() {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    return info;
}

// 0 when the exit code cannot be read.
DWORD WaitForExitCode(HANDLE process, ProcessWaiter* waiter) {
    if (waiter) return waiter->WaitForExitCode(process);
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return code;
}

WString WindowsFolder() {
    wchar_t buffer[MAX_PATH];
    UINT length = ::GetWindowsDirectoryW(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? WString(buffer, length) : WString();
}

}  // namespace

bool RunProcessAndWait(const WString& application, const WString& commandLine, DWORD creationFlags, DWORD* exitCode,
                       ProcessWaiter* waiter) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a buffer of its own.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!::CreateProcessW(OrNull(application), commandLine.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
                          creationFlags, nullptr, nullptr, &startup, &process)) {
        if (exitCode) *exitCode = ::GetLastError();
        return false;
    }
    KernelHandle processHandle(process.hProcess);
    KernelHandle threadHandle(process.hThread);
    const DWORD code = WaitForExitCode(processHandle.get(), waiter);
    if (exitCode) *exitCode = code;
    return true;
}

bool ShellOpenAndWait(const WString& file, const WString& parameters, const WString& workingFolder, bool quiet,
                      DWORD* exitCode, ProcessWaiter* waiter) {
    WString target = WithoutExtendedPrefix(file);
    WString folder = WithoutExtendedPrefix(workingFolder.empty() ? FolderOf(file) : workingFolder);
    SHELLEXECUTEINFOW info = MakeShellInfo();
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.lpParameters = OrNull(parameters);
    info.lpDirectory = OrNull(folder);
    info.nShow = quiet ? SW_HIDE : SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) {
        if (exitCode) *exitCode = ::GetLastError();
        return false;
    }
    // No handle: the file went to a program that was already running.
    if (info.hProcess) {
        KernelHandle process(info.hProcess);
        const DWORD code = WaitForExitCode(process.get(), waiter);
        if (exitCode) *exitCode = code;
    }
    return true;
}

ShellLaunchRequest BuildShellLaunchRequest(const WString& file, const WString& parameters, bool elevated,
                                           const WString& windowsFolder) {
    ShellLaunchRequest request{file, parameters, elevated ? L"runas" : L"open"};
    // Elevation of a batch file goes through the command interpreter, which needs the file
    // quoted and the whole command quoted once more.
    if (elevated && (HasExtension(file, L"bat") || HasExtension(file, L"cmd"))) {
        request.file = windowsFolder + L"\\System32\\cmd.exe";
        request.parameters = L"/C \"\"" + file + L"\" " + parameters + L"\"";
    }
    return request;
}

bool ShellLaunch(const WString& file, const WString& parameters, const WString& workingFolder, bool elevated) {
    ShellLaunchRequest request = BuildShellLaunchRequest(file, parameters, elevated, WindowsFolder());
    SHELLEXECUTEINFOW info = MakeShellInfo();
    info.lpVerb = request.verb;
    info.hwnd = elevated ? ::GetForegroundWindow() : nullptr;
    info.lpFile = request.file.c_str();
    info.lpParameters = OrNull(request.parameters);
    info.lpDirectory = OrNull(workingFolder);
    info.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&info)) {
        auto instance = reinterpret_cast<INT_PTR>(info.hInstApp);
        if (instance != SE_ERR_NOASSOC && instance != SE_ERR_ASSOCINCOMPLETE) return true;
        // No program for the verb: let the shell ask the user ("Open with") instead.
        info.fMask &= ~static_cast<ULONG>(SEE_MASK_FLAG_NO_UI);
        info.lpVerb = nullptr;
        if (!::ShellExecuteExW(&info)) return true;
    }
    if (info.hProcess) {
        KernelHandle process(info.hProcess);
        using GetProcessIdFn = DWORD(WINAPI*)(HANDLE);
        auto getProcessId = reinterpret_cast<GetProcessIdFn>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetProcessId")));
        if (getProcessId) ::AllowSetForegroundWindow(getProcessId(process.get()));
    }
    return true;
}

namespace {

int WaitForAnyWithMessagePump(const HANDLE* handles, DWORD count) {
    for (;;) {
        DWORD wait = ::MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT | QS_ALLPOSTMESSAGE,
                                                   MWMO_INPUTAVAILABLE);
        if (wait < WAIT_OBJECT_0 + count) return static_cast<int>(wait - WAIT_OBJECT_0);
        if (wait != WAIT_OBJECT_0 + count) return -1;
        MSG message;
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A modeless dialog (the status window) gets its keys only this way: Esc, Tab.
            HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
            if (root && ::IsDialogMessageW(root, &message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

}  // namespace

bool WaitWithMessagePump(HANDLE handle) { return WaitForAnyWithMessagePump(&handle, 1) == 0; }

int WaitWithMessagePump(HANDLE first, HANDLE second) {
    const HANDLE handles[] = {first, second};
    return WaitForAnyWithMessagePump(handles, 2);
}

bool IsLocalSystem() {
    KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    DWORD size = 0;
    if (::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return false;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    SidHandle system;
    if (!::AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, system.put()))
        return false;
    auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
    return ::EqualSid(user->User.Sid, system.get()) != FALSE;
}
