#pragma once
#include <windows.h>

// Runs work(parameter) on the calling thread with the crash hooks: its processor faults inside
// this program become SehException, and the first call in the process makes CrashFilter the
// top-level filter. Returns what work returns.
DWORD InstallCrashHooks(LPTHREAD_START_ROUTINE work, void* parameter);

// At the process's entry, before anything can fault: makes CrashFilter the top-level filter for
// every thread (a fault on any thread, also inside a system DLL, is reported and ends the process
// with its code, and the system's own fault handling with its dialogs never starts), gives the
// calling thread a stack reserve for its fault handling, and starts the thread that reports a
// stack overflow.
void InstallProcessCrashHandling();
// For an unattended run: no system dialog about a fault, a drive that is not ready or a file
// that cannot be opened.
void KeepSystemFaultDialogsAway();

// The top-level filter: reports the fault and ends the process with the fault's code.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* information);
