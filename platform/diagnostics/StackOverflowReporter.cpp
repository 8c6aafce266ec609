#include "platform/diagnostics/StackOverflowReporter.h"

#include <cstdint>

#include "platform/core/InteractiveMode.h"
#include "platform/diagnostics/CrashReport.h"

namespace {

// An unattended run must end even when the report waits for a lock the faulting thread held.
constexpr DWORD kUnattendedReportLimitMs = 120000;
HANDLE overflowRequested = nullptr;
HANDLE overflowReported = nullptr;
DWORD reporterThread = 0;
EXCEPTION_POINTERS* volatile overflowFault = nullptr;

DWORD WINAPI ReportStackOverflow(void*) {
    ::WaitForSingleObject(overflowRequested, INFINITE);
    ReportFaultSummaryFirst(*overflowFault);
    ::SetEvent(overflowReported);
    const auto code = static_cast<std::uint32_t>(EXCEPTION_STACK_OVERFLOW);
    ::TerminateProcess(::GetCurrentProcess(), code);
    return code;
}

}  // namespace

void StartStackOverflowReporter() {
    overflowRequested = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    overflowReported = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!overflowRequested || !overflowReported) return;
    // The reporter lives as long as the process; nothing waits for it at the normal end.
    HANDLE thread = ::CreateThread(nullptr, 0, ReportStackOverflow, nullptr, 0, &reporterThread);
    if (thread) {
        ::CloseHandle(thread);
    } else {
        reporterThread = 0;
    }
}

void HandOverStackOverflow(EXCEPTION_POINTERS* information) {
    const DWORD code = static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW);
    if (reporterThread != 0 && reporterThread != ::GetCurrentThreadId()) {
        // The first overflow is reported; a second one waits for that report, which ends the process.
        if (::InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&overflowFault), information,
                                                nullptr) == nullptr)
            ::SetEvent(overflowRequested);
        ::WaitForSingleObject(overflowReported, InteractiveMode ? INFINITE : kUnattendedReportLimitMs);
    }
    ::TerminateProcess(::GetCurrentProcess(), code);
    ::ExitProcess(code);
}
