#pragma once
#include <windows.h>

// A stack overflow leaves the faulting thread too little for a stack trace: its report is
// written by a thread started at entry, which then already exists (starting one inside the
// filter would wait for the loader lock that the faulting thread may hold).
void StartStackOverflowReporter();

// Runs on what is left of the overflowed stack: hands the fault to the reporter, waits for its
// report and ends the process with the overflow's code.
[[noreturn]] void HandOverStackOverflow(EXCEPTION_POINTERS* information);
