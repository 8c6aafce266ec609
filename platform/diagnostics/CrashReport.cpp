#include "platform/diagnostics/CrashReport.h"

#include <exception>
#include <new>

#include "platform/core/HResultException.h"
#include "platform/core/HexText.h"
#include "platform/core/InteractiveMode.h"
#include "platform/core/SystemMessageText.h"
#include "platform/diagnostics/CrashResult.h"
#include "platform/diagnostics/Exception.h"
#include "platform/diagnostics/ExceptionPresenter.h"
#include "platform/diagnostics/Logger.h"
#include "platform/diagnostics/LoggerText.h"
#include "platform/diagnostics/StackTrace.h"

namespace {

constexpr unsigned kCrashSummaryResource = 65001;
constexpr std::uint32_t kUnexpected = 0x8000FFFFu;  // E_UNEXPECTED

WString ResourceText(unsigned id) {
    // With a zero length LoadStringW hands out the resource's own read-only text, whatever its size.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? WString(text, static_cast<size_t>(length)) : WString();
}

void DropFinalLineBreaks(WString& text) {
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
}

void AppendBracketedName(WString& text, const wchar_t* name) {
    text += L"[";
    text += name;
    text += L"] ";
}

// "[EXCEPTION_UNHANDLED] ", followed by the fault summary when there is a record.
WString UnhandledFaultSummary(const EXCEPTION_RECORD* record) {
    WString text;
    AppendBracketedName(text, ExceptionTypeName(ExceptionType::Unhandled));
    if (record) AppendFaultSummary(text, record->ExceptionCode, record->ExceptionAddress);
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

void AppendFaultSummary(WString& text, std::uint32_t code, const void* address) {
    text += L"(";
    AppendHex(text, code);
    text += L") at address [";
    AppendHex(text, static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(address)));
    text += L"]\r\n";
}

WString CrashFilterText(const EXCEPTION_POINTERS* information) {
    if (!information) return UnhandledFaultSummary(nullptr);
    WString text = UnhandledFaultSummary(information->ExceptionRecord);
    AppendStackTrace(text, information->ContextRecord, kStackTraceFrameLimit);
    return text;
}

UncaughtReport DescribeCurrentException() {
    UncaughtReport report{UnhandledFaultSummary(nullptr), kUnexpected};
    WString& text = report.text;
    try {
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
        text += L"No exception\r\n";
    } catch (const HResultException& e) {
        report.exitCode = static_cast<std::uint32_t>(e.code());
        AppendHResult(text, report.exitCode);
    } catch (const Exception& e) {
        const bool fault = e.GetType() == ExceptionType::Seh;
        report.exitCode = fault ? static_cast<const SehException&>(e).faultCode : e.code;
        // A translated fault's message starts with its kind in brackets already.
        if (!fault) AppendBracketedName(text, e.GetTypeName());
        text += e.message;
    } catch (const std::bad_alloc&) {
        report.exitCode = static_cast<std::uint32_t>(hresult::OutOfMemory);
        AppendHResult(text, report.exitCode);
    } catch (...) {
        // Only the kind: the text of a foreign exception may hold anything.
        text += L"[";
        text += ExceptionTypeName(ExceptionType::Std);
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

namespace {

// One log line of a report, without its final line breaks; nothing when that leaves it empty.
void LogReportText(WString text) {
    if (!LoggingEnabled) return;
    DropFinalLineBreaks(text);
    if (!text.empty()) Logger::WriteLine(text);
}

void PresentCrashReport(const WString& details) {
    if (!InteractiveMode) return;
    ErrorPresentation presentation{nullptr, L"Error", ResourceText(kCrashSummaryResource), details,
                                   ExceptionTypeName(ExceptionType::Unhandled), kExceptionHandlingSource};
    PresentError(presentation);
}

}  // namespace

void ReportCrashAndExit(const WString& details, std::uint32_t exitCode) {
    try {
        LogReportText(details);
        const WString pointers = CrashReportPointers(exitCode);
        if (LoggingEnabled) Logger::WriteLine(kEndOfLogText);
        PresentCrashReport(pointers.empty() ? details : details + L"\r\n" + pointers);
    } catch (...) {
    }
    // Nothing of the crashed process runs any more: no static destructors, no second closing line.
    ::TerminateProcess(::GetCurrentProcess(), exitCode);
    ::ExitProcess(exitCode);
}

void ReportFaultSummaryFirst(const EXCEPTION_POINTERS& information) {
    WString details;
    try {
        details = UnhandledFaultSummary(information.ExceptionRecord);
        LogReportText(details);
        WString trace;
        AppendStackTrace(trace, information.ContextRecord, kStackTraceFrameLimit);
        details += trace;
        LogReportText(std::move(trace));
        const WString pointers = CrashReportPointers(information.ExceptionRecord->ExceptionCode);
        if (LoggingEnabled) Logger::WriteLine(kEndOfLogText);
        if (!pointers.empty()) details += L"\r\n" + pointers;
    } catch (...) {
    }
    try {
        PresentCrashReport(details);
    } catch (...) {
    }
}
