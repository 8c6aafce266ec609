/*
 * Turns a processor fault into a C++ exception that carries a readable message, a source location
 * and the fault's code. The exception record supplies the kind of fault and its name, and the
 * thread context supplies the stack trace. The message is built first, because the source location
 * is then parsed out of the trace inside it. Every path ends in a throw, so control never returns
 * to the faulting instruction.
 */
#include "platform/diagnostics/TranslateStructuredException.h"

#include <cwchar>

#include "platform/diagnostics/CrashReport.h"
#include "platform/diagnostics/Exception.h"
#include "platform/diagnostics/StackTrace.h"

namespace {

// Values of the first parameter of an access violation record, which says what the instruction
// tried to do; the second parameter is the address it tried to reach.
constexpr ULONG_PTR kAccessRead = 0;
constexpr ULONG_PTR kAccessWrite = 1;
constexpr ULONG_PTR kAccessExecute = 8;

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

void AppendAnsi(WString& text, const char* ansi) {
    while (*ansi) text += static_cast<wchar_t>(*ansi++);
}

// Only an access violation with both parameters is classified further; any other code is Generic.
// Null means address 0 exactly: reading a member at offset 8 through a null pointer faults at
// address 8 and counts as ReadBadPtr.
SehKind SehKindOf(const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2) return SehKind::Generic;
    const bool atNull = record.ExceptionInformation[1] == 0;
    switch (record.ExceptionInformation[0]) {
    case kAccessRead: return atNull ? SehKind::ReadNullPtr : SehKind::ReadBadPtr;
    case kAccessWrite: return atNull ? SehKind::WriteNullPtr : SehKind::WriteBadPtr;
    case kAccessExecute: return atNull ? SehKind::DepNullPtr : SehKind::DepBadPtr;
    default: return SehKind::Generic;
    }
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The source location of the faulting frame, from the first frame line of its stack trace
// ("[0x...]  name() -> file:line"). That line is the whole of a one-frame trace, so the trace
// already made serves, and the symbol engine, slow to start on a large program, starts once.
void FindFaultLocation(const WString& trace, WString& file, std::int32_t& line) {
    // Each early return leaves file and line untouched, so the caller's defaults survive a trace
    // that has no usable location.
    size_t start = trace.find(kStackTraceHeading);
    if (start == WString::npos) return;
    start += wcslen(kStackTraceHeading);
    const size_t lineEnd = trace.find(L'\n', start);
    start = trace.find(L" -> ", start);
    // An arrow beyond the line end belongs to a later frame, whose location would be wrong for
    // this fault.
    if (lineEnd == WString::npos || start == WString::npos || start > lineEnd) return;
    start += 4;
    size_t end = lineEnd;
    // The last colon is the one before the line number: in "C:\a.cpp:42" the drive's colon is
    // passed over. Without a number the drive's colon is found, and the letters after it end the
    // search below.
    const size_t colon = trace.rfind(L':', end);
    if (colon == WString::npos || colon < start) return;
    std::int32_t number = 0;
    bool digits = false;
    for (size_t i = colon + 1; i < end; ++i) {
        // The bound keeps the next step within 32 bits: 99999999 may still grow to 999999999,
        // while a further digit falls through to the return.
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

}  // namespace

void TranslateStructuredException(std::uint32_t code, EXCEPTION_POINTERS* information) {
    if (!information || !information->ExceptionRecord)
        throw SehException(L"Unidentified SEH Exception !", kExceptionHandlingSource, __LINE__, SehKind::Generic, code);
    const EXCEPTION_RECORD& record = *information->ExceptionRecord;
    const SehKind kind = SehKindOf(record);
    WString message = L"[";
    message += SehKindName(kind);
    message += L"] ";
    if (const char* name = StructuredCodeName(code)) {
        AppendAnsi(message, name);
        message += L" ";
    } else {
        message += L"Unknown SEH Exception ";
    }
    AppendFaultSummary(message, code, record.ExceptionAddress);
    AppendStackTrace(message, information->ContextRecord, kStackTraceFrameLimit);
    WString file = kExceptionHandlingSource;
    std::int32_t line = __LINE__;
    // Must come before the throw, which moves message away.
    FindFaultLocation(message, file, line);
    throw SehException(std::move(message), std::move(file), line, kind, code);
}
