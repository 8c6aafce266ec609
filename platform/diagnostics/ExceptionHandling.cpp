#include "platform/diagnostics/ExceptionHandling.h"

#include <cwchar>
#include <exception>
#include <new>

#include "platform/core/HResultException.h"
#include "platform/core/HexText.h"
#include "platform/core/InteractiveMode.h"
#include "platform/core/SystemMessageText.h"
#include "platform/diagnostics/CrashResult.h"
#include "platform/diagnostics/ExceptionPresenter.h"
#include "platform/diagnostics/Logger.h"
#include "platform/diagnostics/LoggerText.h"
#include "platform/diagnostics/StackTrace.h"
#include "platform/diagnostics/StructuredExceptionTranslator.h"

namespace {

constexpr unsigned kCrashSummaryResource = 65001;
constexpr ULONG_PTR kAccessRead = 0;
constexpr ULONG_PTR kAccessWrite = 1;
constexpr ULONG_PTR kAccessExecute = 8;
constexpr std::uint32_t kUnexpected = 0x8000FFFFu;  // E_UNEXPECTED

bool hooksInstalled = false;

// Kept for a thread's own fault handling once its stack is exhausted (on Windows; Wine leaves
// the handling what is left either way).
constexpr DWORD kStackReserveBytes = 32 * 1024;
// A stack overflow leaves the faulting thread too little for a stack trace: its report is
// written by a thread started at entry, which then already exists (starting one inside the
// filter would wait for the loader lock that the faulting thread may hold).
// An unattended run must end even when the report waits for a lock the faulting thread held.
constexpr DWORD kUnattendedReportLimitMs = 120000;
HANDLE overflowRequested = nullptr;
HANDLE overflowReported = nullptr;
DWORD reporterThread = 0;
EXCEPTION_POINTERS* volatile overflowFault = nullptr;

struct CodeName {
    std::uint32_t code;
    const char* name;
};
constexpr CodeName kStructuredCodeNames[] = {
    {0x80000001, "GUARD_PAGE"},          {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},          {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},      {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"}, {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"}, {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},  {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"}, {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},     {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},  {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},    {0xC00000FD, "STACK_OVERFLOW"},
};

const char* StructuredCodeName(std::uint32_t code) {
    for (const CodeName& entry : kStructuredCodeNames)
        if (entry.code == code) return entry.name;
    return nullptr;
}

void AppendAddress(WString& text, const void* address) {
    AppendHex(text, static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(address)));
}

void AppendAnsi(WString& text, const char* ansi) {
    while (*ansi) text += static_cast<wchar_t>(*ansi++);
}

std::int32_t SehKindOf(const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2) return seh_kind::Generic;
    const std::int32_t atOther = record.ExceptionInformation[1] != 0;
    switch (record.ExceptionInformation[0]) {
    case kAccessRead: return seh_kind::ReadNullPtr + atOther;
    case kAccessWrite: return seh_kind::WriteNullPtr + atOther;
    case kAccessExecute: return seh_kind::DepNullPtr + atOther;
    default: return seh_kind::Generic;
    }
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The source location of the faulting frame, from the first frame line of its stack trace
// ("[0x...]  name() -> file:line"). That line is the whole of a one-frame trace, so the trace
// already made serves, and the symbol engine, slow to start on a large program, starts once.
void FindFaultLocation(const WString& trace, WString& file, std::int32_t& line) {
    size_t start = trace.find(kStackTraceHeading);
    if (start == WString::npos) return;
    start += wcslen(kStackTraceHeading);
    const size_t lineEnd = trace.find(L'\n', start);
    start = trace.find(L" -> ", start);
    if (lineEnd == WString::npos || start == WString::npos || start > lineEnd) return;
    start += 4;
    size_t end = lineEnd;
    const size_t colon = trace.rfind(L':', end);
    if (colon == WString::npos || colon < start) return;
    std::int32_t number = 0;
    bool digits = false;
    for (size_t i = colon + 1; i < end; ++i) {
        if (trace[i] >= L'0' && trace[i] <= L'9' && number < 100000000) {
            number = number * 10 + (trace[i] - L'0');
            digits = true;
        } else if (!IsBlank(trace[i])) {
            return;
        }
    }
    if (!digits) return;
    end = colon;
    while (start < end && IsBlank(trace[start])) ++start;
    while (end > start && IsBlank(trace[end - 1])) --end;
    file.assign(trace, start, end - start);
    line = number;
}

WString ResourceText(unsigned id) {
    // With a zero length LoadStringW hands out the resource's own read-only text, whatever its size.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? WString(text, static_cast<size_t>(length)) : WString();
}

void DropFinalLineBreaks(WString& text) {
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
}

WString UnhandledPrefix() {
    WString text = L"[";
    text += ExceptionTypeName(exception_type::Unhandled);
    text += L"] ";
    return text;
}

// "(0x8000000b) " and the system's text of the code.
void AppendHResult(WString& text, std::uint32_t code) {
    text += L"(";
    AppendHex(text, code);
    text += L") ";
    WString message = SystemMessageText(code);
    DropFinalLineBreaks(message);
    text += message;
    text += L"\r\n";
}

}  // namespace

const wchar_t* ExceptionTypeName(std::int32_t type) {
    static const wchar_t* const kNames[] = {
        L"EXCEPTION_STD",  L"EXCEPTION_UNHANDLED", L"EXCEPTION_GENERIC",         L"EXCEPTION_WIN32",
        L"EXCEPTION_CMD",  L"EXCEPTION_XML_PARSE", L"EXCEPTION_ERROR_SIGNALING", L"EXCEPTION_SEH",
    };
    return type >= 0 && type < 8 ? kNames[type] : L"Exception ???";
}

const wchar_t* SehKindName(std::int32_t kind) {
    static const wchar_t* const kNames[] = {
        L"SEH_GENERIC",          L"SEH_AV_READ_NULLPTR", L"SEH_AV_READ_BADPTR", L"SEH_AV_WRITE_NULLPTR",
        L"SEH_AV_WRITE_BADPTR", L"SEH_AV_DEP_NULLPTR",  L"SEH_AV_DEP_BADPTR",
    };
    return kind >= 0 && kind < 7 ? kNames[kind] : kNames[0];
}

Exception::Exception(WString message_, WString file_, std::int32_t line_, std::uint32_t code_)
    : message(std::move(message_)), code(code_), file(std::move(file_)), line(line_) {}

void Exception::Throw() const { throw *this; }

std::unique_ptr<IException> Exception::Clone(bool withStackTrace) const {
    auto copy = std::make_unique<Exception>(*this);
    if (withStackTrace) copy->AddCurrentStackTrace();
    return copy;
}

std::int32_t Exception::GetType() const { return exception_type::Generic; }

const wchar_t* Exception::GetTypeName() const { return ExceptionTypeName(GetType()); }

void Exception::AddCurrentStackTrace() {
    if (message.find(kStackTraceHeading) != WString::npos) return;
    // GCC has unwound the throwing frames before any handler runs: the trace shows the handler's stack.
    CONTEXT context{};
    CaptureCallerContext(context);
    message += L"\r\n";
    AppendStackTrace(message, &context, kStackTraceFrameLimit);
}

SehException::SehException(WString message_, WString file_, std::int32_t line_, std::int32_t sehKind_,
                           std::uint32_t faultCode_)
    : Exception(std::move(message_), std::move(file_), line_), sehKind(sehKind_), faultCode(faultCode_) {}

void SehException::Throw() const { throw *this; }

std::unique_ptr<IException> SehException::Clone(bool withStackTrace) const {
    auto copy = std::make_unique<SehException>(*this);
    if (withStackTrace) copy->AddCurrentStackTrace();
    return copy;
}

std::int32_t SehException::GetType() const { return exception_type::Seh; }

const wchar_t* SehException::GetTypeName() const { return SehKindName(sehKind); }

void TranslateStructuredException(std::uint32_t code, EXCEPTION_POINTERS* information) {
    if (!information || !information->ExceptionRecord)
        throw SehException(L"Unidentified SEH Exception !", kExceptionHandlingSource, __LINE__, seh_kind::Generic, code);
    const EXCEPTION_RECORD& record = *information->ExceptionRecord;
    const std::int32_t kind = SehKindOf(record);
    WString message = L"[";
    message += SehKindName(kind);
    message += L"] ";
    if (const char* name = StructuredCodeName(code)) {
        AppendAnsi(message, name);
        message += L" (";
    } else {
        message += L"Unknown SEH Exception (";
    }
    AppendHex(message, code);
    message += L") at address [";
    AppendAddress(message, record.ExceptionAddress);
    message += L"]\r\n";
    AppendStackTrace(message, information->ContextRecord, kStackTraceFrameLimit);
    WString file = kExceptionHandlingSource;
    std::int32_t line = __LINE__;
    FindFaultLocation(message, file, line);
    throw SehException(std::move(message), std::move(file), line, kind, code);
}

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

namespace {

DWORD WINAPI ReportStackOverflow(void*) {
    ::WaitForSingleObject(overflowRequested, INFINITE);
    EXCEPTION_POINTERS* information = overflowFault;
    const std::uint32_t code = static_cast<std::uint32_t>(EXCEPTION_STACK_OVERFLOW);
    WString details;
    try {
        details = UnhandledPrefix();
        details += L"(";
        AppendHex(details, code);
        details += L") at address [";
        AppendAddress(details, information->ExceptionRecord->ExceptionAddress);
        details += L"]\r\n";
        // The summary first: the trace may stop at a lock that the faulting thread holds.
        if (LoggingEnabled) Logger::WriteLine(WString(details, 0, details.size() - 2));
        WString trace;
        AppendStackTrace(trace, information->ContextRecord, kStackTraceFrameLimit);
        details += trace;
        if (LoggingEnabled) {
            DropFinalLineBreaks(trace);
            if (!trace.empty()) Logger::WriteLine(trace);
        }
        const WString pointers = CrashReportPointers(code);
        if (LoggingEnabled) Logger::WriteLine(kEndOfLogText);
        if (!pointers.empty()) details += L"\r\n" + pointers;
    } catch (...) {
    }
    try {
        if (InteractiveMode) {
            ErrorPresentation presentation{nullptr, L"Error", ResourceText(kCrashSummaryResource), details,
                                           ExceptionTypeName(exception_type::Unhandled), kExceptionHandlingSource};
            PresentError(presentation);
        }
    } catch (...) {
    }
    ::SetEvent(overflowReported);
    ::TerminateProcess(::GetCurrentProcess(), code);
    return code;
}

// Runs on what is left of the overflowed stack: hands over and waits, nothing more.
[[noreturn]] void HandOverStackOverflow(EXCEPTION_POINTERS* information) {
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

}  // namespace

void InstallProcessCrashHandling() {
    ULONG reserve = kStackReserveBytes;
    ::SetThreadStackGuarantee(&reserve);
    overflowRequested = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    overflowReported = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overflowRequested && overflowReported) {
        // The reporter lives as long as the process; nothing waits for it at the normal end.
        HANDLE thread = ::CreateThread(nullptr, 0, ReportStackOverflow, nullptr, 0, &reporterThread);
        if (thread) {
            ::CloseHandle(thread);
        } else {
            reporterThread = 0;
        }
    }
    ::SetUnhandledExceptionFilter(CrashFilter);
    hooksInstalled = true;
}

void KeepSystemFaultDialogsAway() {
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

WString CrashFilterText(const EXCEPTION_POINTERS* information) {
    WString text = UnhandledPrefix();
    if (!information) return text;
    if (const EXCEPTION_RECORD* record = information->ExceptionRecord) {
        text += L"(";
        AppendHex(text, record->ExceptionCode);
        text += L") at address [";
        AppendAddress(text, record->ExceptionAddress);
        text += L"]\r\n";
    }
    AppendStackTrace(text, information->ContextRecord, kStackTraceFrameLimit);
    return text;
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* information) {
    const EXCEPTION_RECORD* record = information ? information->ExceptionRecord : nullptr;
    if (record && record->ExceptionCode == static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW)) HandOverStackOverflow(information);
    ReportCrashAndExit(CrashFilterText(information), record ? record->ExceptionCode : kDefaultExceptionCode);
}

UncaughtReport DescribeCurrentException() {
    UncaughtReport report{UnhandledPrefix(), kUnexpected};
    WString& text = report.text;
    try {
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
        text += L"No exception\r\n";
    } catch (const HResultException& e) {
        report.exitCode = static_cast<std::uint32_t>(e.code());
        AppendHResult(text, report.exitCode);
    } catch (const Exception& e) {
        const bool fault = e.GetType() == exception_type::Seh;
        report.exitCode = fault ? static_cast<const SehException&>(e).faultCode : e.code;
        // A translated fault's message starts with its kind in brackets already.
        if (!fault) {
            text += L"[";
            text += e.GetTypeName();
            text += L"] ";
        }
        text += e.message;
    } catch (const std::bad_alloc&) {
        report.exitCode = static_cast<std::uint32_t>(hresult::OutOfMemory);
        AppendHResult(text, report.exitCode);
    } catch (...) {
        // Only the kind: the text of a foreign exception may hold anything.
        text += L"[";
        text += ExceptionTypeName(exception_type::Std);
        text += L"]\r\n";
    }
    return report;
}

void ReportUncaughtException() {
    // The stack of the throw is still there: nothing unwinds before terminate is called.
    CONTEXT context{};
    CaptureCallerContext(context);
    UncaughtReport report;
    report.exitCode = kUnexpected;
    try {
        report = DescribeCurrentException();
        if (report.text.find(kStackTraceHeading) == WString::npos)
            AppendStackTrace(report.text, &context, kStackTraceFrameLimit);
    } catch (...) {
        // Out of memory while describing: end with what is known.
    }
    ReportCrashAndExit(report.text, report.exitCode);
}

void ReportCrashAndExit(const WString& details, std::uint32_t exitCode) {
    try {
        if (LoggingEnabled) {
            WString line = details;
            DropFinalLineBreaks(line);
            Logger::WriteLine(line);
        }
        const WString pointers = CrashReportPointers(exitCode);
        if (LoggingEnabled) Logger::WriteLine(kEndOfLogText);
        if (InteractiveMode) {
            ErrorPresentation presentation{nullptr, L"Error", ResourceText(kCrashSummaryResource),
                                           pointers.empty() ? details : details + L"\r\n" + pointers,
                                           ExceptionTypeName(exception_type::Unhandled), kExceptionHandlingSource};
            PresentError(presentation);
        }
    } catch (...) {
    }
    // Nothing of the crashed process runs any more: no static destructors, no second closing line.
    ::TerminateProcess(::GetCurrentProcess(), exitCode);
    ::ExitProcess(exitCode);
}
