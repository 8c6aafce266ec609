#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/core/WString.h"

// Starting other programs and waiting for them. None of these throws for a failed start:
// the result says so, and the exit-code output then holds the Windows error code.
// Empty strings reach Windows as null pointers.

// How a started process is waited for: without one given, without a limit.
class ProcessWaiter {
public:
    // The exit code to report for the process.
    virtual DWORD WaitForExitCode(HANDLE process) = 0;

protected:
    ~ProcessWaiter() = default;
};

bool RunProcessAndWait(const WString& application, const WString& commandLine, DWORD creationFlags,
                       DWORD* exitCode = nullptr, ProcessWaiter* waiter = nullptr);
bool ShellOpenAndWait(const WString& file, const WString& parameters, const WString& workingFolder, bool quiet,
                      DWORD* exitCode = nullptr, ProcessWaiter* waiter = nullptr);
// Does not wait and reports nothing about the started program.
bool ShellLaunch(const WString& file, const WString& parameters, const WString& workingFolder, bool elevated);
// Waits without a limit while dispatching the calling thread's messages, so that its windows
// stay responsive. False when the wait itself failed.
bool WaitWithMessagePump(HANDLE handle);
// The same for the first of two handles: 0 or 1 for the one that was signalled, -1 when the
// wait failed.
int WaitWithMessagePump(HANDLE first, HANDLE second);
bool IsLocalSystem();

// The pieces of a shell start that ShellLaunch decides before calling the shell; exposed so
// that the batch-file rule can be checked without starting anything.
struct ShellLaunchRequest {
    WString file;
    WString parameters;
    const wchar_t* verb = L"open";
};
ShellLaunchRequest BuildShellLaunchRequest(const WString& file, const WString& parameters, bool elevated,
                                           const WString& windowsFolder);
