#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/core/WString.h"

// "(0x<code>) at address [0x<address>]\r\n": how every report names a fault.
void AppendFaultSummary(WString& text, std::uint32_t code, const void* address);
// The filter's report: "[EXCEPTION_UNHANDLED] (0x<code>) at address [0x<address>]" and the stack trace.
WString CrashFilterText(const EXCEPTION_POINTERS* information);

// What an exception that nothing caught reports, and the process's exit code for it.
struct UncaughtReport {
    WString text;
    std::uint32_t exitCode = 0;
};
// Of the exception currently handled on this thread (inside std::terminate: the uncaught one).
UncaughtReport DescribeCurrentException();
// The terminate handler: reports the uncaught exception and ends the process with its code.
[[noreturn]] void ReportUncaughtException();

// Reports a crash and ends the process with exitCode: the text goes to the log (when it is on),
// followed by the log's closing line, and into the error report dialog while InteractiveMode
// holds; an unattended run shows nothing, so nobody has to be there to close anything.
[[noreturn]] void ReportCrashAndExit(const WString& details, std::uint32_t exitCode);
// The same report of a fault whose stack trace may never finish (it may stop at a lock that the
// faulting thread holds): the summary is logged before the trace is taken. Returns when the
// report is done; ending the process is left to the caller.
void ReportFaultSummaryFirst(const EXCEPTION_POINTERS& information);
