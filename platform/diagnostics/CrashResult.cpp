#include "platform/diagnostics/CrashResult.h"

#include <windows.h>

#include "platform/diagnostics/Logger.h"

namespace {

CrashResultWriter registeredWriter = nullptr;
volatile LONG writerCalled = 0;

}  // namespace

void SetCrashResultWriter(CrashResultWriter writer) { registeredWriter = writer; }

WString CrashReportPointers(std::uint32_t exitCode) {
    WString lines;
    if (LoggingEnabled) {
        lines += L"Log file: ";
        lines += Logger::Process().CurrentPath();
        lines += L"\r\n";
    }
    // A second fault, on this thread inside the writer or on another one, reports without it.
    if (registeredWriter && ::InterlockedExchange(&writerCalled, 1) == 0) {
        const WString result = registeredWriter(exitCode);
        if (!result.empty()) {
            lines += L"Result file: ";
            lines += result;
            lines += L"\r\n";
        }
    }
    return lines;
}
