#include "platform/diagnostics/ExceptionHandling.h"

#include "platform/diagnostics/CrashReport.h"
#include "platform/diagnostics/Exception.h"
#include "platform/diagnostics/StackOverflowReporter.h"
#include "platform/diagnostics/StructuredExceptionTranslator.h"
#include "platform/diagnostics/TranslateStructuredException.h"

namespace {

bool hooksInstalled = false;

// Kept for a thread's own fault handling once its stack is exhausted (on Windows; Wine leaves
// the handling what is left either way).
constexpr DWORD kStackReserveBytes = 32 * 1024;

}  // namespace

DWORD InstallCrashHooks(LPTHREAD_START_ROUTINE work, void* parameter) {
    ThreadTranslatorScope translator(TranslateStructuredException);
    ULONG reserve = kStackReserveBytes;
    ::SetThreadStackGuarantee(&reserve);
    // Unlocked: two threads installing at once install the same filter twice, which is harmless.
    if (!hooksInstalled) {
        ::SetUnhandledExceptionFilter(CrashFilter);
        hooksInstalled = true;
    }
    return work(parameter);
}

void InstallProcessCrashHandling() {
    ULONG reserve = kStackReserveBytes;
    ::SetThreadStackGuarantee(&reserve);
    StartStackOverflowReporter();
    ::SetUnhandledExceptionFilter(CrashFilter);
    hooksInstalled = true;
}

void KeepSystemFaultDialogsAway() {
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* information) {
    const EXCEPTION_RECORD* record = information ? information->ExceptionRecord : nullptr;
    if (record && record->ExceptionCode == static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW)) HandOverStackOverflow(information);
    ReportCrashAndExit(CrashFilterText(information), record ? record->ExceptionCode : kDefaultExceptionCode);
}
