/*
 * Implements the program's throwable exceptions and the names that reports print for them. Throw
 * and Clone dispatch on the dynamic class, so a caller holding only an IException can rethrow or
 * copy it without losing the fields of SehException. Clone adds a stack trace to the copy alone
 * and leaves the original message as it was.
 */
#include "platform/diagnostics/Exception.h"

#include <windows.h>

#include "platform/diagnostics/StackTrace.h"

const wchar_t* ExceptionTypeName(ExceptionType type) {
    // Indexed by the enum's value, so the order must match ExceptionType: Seh is 7, the last
    // entry.
    static const wchar_t* const kNames[] = {
        L"EXCEPTION_STD",  L"EXCEPTION_UNHANDLED", L"EXCEPTION_GENERIC",         L"EXCEPTION_WIN32",
        L"EXCEPTION_CMD",  L"EXCEPTION_XML_PARSE", L"EXCEPTION_ERROR_SIGNALING", L"EXCEPTION_SEH",
    };
    const auto index = static_cast<std::int32_t>(type);
    return index >= 0 && index < 8 ? kNames[index] : L"Exception ???";
}

const wchar_t* SehKindName(SehKind kind) {
    static const wchar_t* const kNames[] = {
        L"SEH_GENERIC",          L"SEH_AV_READ_NULLPTR", L"SEH_AV_READ_BADPTR", L"SEH_AV_WRITE_NULLPTR",
        L"SEH_AV_WRITE_BADPTR", L"SEH_AV_DEP_NULLPTR",  L"SEH_AV_DEP_BADPTR",
    };
    const auto index = static_cast<std::int32_t>(kind);
    return index >= 0 && index < 7 ? kNames[index] : kNames[0];
}

Exception::Exception(WString message_, WString file_, std::int32_t line_, std::uint32_t code_)
    : message(std::move(message_)), code(code_), file(std::move(file_)), line(line_) {}

// A throw expression copies by static type, so a subclass without its own override would be thrown
// as a plain Exception.
void Exception::Throw() const { throw *this; }

std::unique_ptr<IException> Exception::Clone(bool withStackTrace) const {
    auto copy = std::make_unique<Exception>(*this);
    if (withStackTrace) copy->AddCurrentStackTrace();
    return copy;
}

ExceptionType Exception::GetType() const { return ExceptionType::Generic; }

const wchar_t* Exception::GetTypeName() const { return ExceptionTypeName(GetType()); }

void Exception::AddCurrentStackTrace() {
    if (message.find(kStackTraceHeading) != WString::npos) return;
    // GCC has unwound the throwing frames before any handler runs: the trace shows the handler's stack.
    CONTEXT context{};
    CaptureCallerContext(context);
    message += L"\r\n";
    AppendStackTrace(message, &context, kStackTraceFrameLimit);
}

// The base's code keeps its default; the fault's own code goes only into faultCode.
SehException::SehException(WString message_, WString file_, std::int32_t line_, SehKind sehKind_,
                           std::uint32_t faultCode_)
    : Exception(std::move(message_), std::move(file_), line_), sehKind(sehKind_), faultCode(faultCode_) {}

void SehException::Throw() const { throw *this; }

std::unique_ptr<IException> SehException::Clone(bool withStackTrace) const {
    auto copy = std::make_unique<SehException>(*this);
    if (withStackTrace) copy->AddCurrentStackTrace();
    return copy;
}

ExceptionType SehException::GetType() const { return ExceptionType::Seh; }

// Names the kind instead of the class: WriteNullPtr (3) gives SEH_AV_WRITE_NULLPTR, not
// EXCEPTION_SEH.
const wchar_t* SehException::GetTypeName() const { return SehKindName(sehKind); }
