#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/core/WString.h"

// Exception types (GetType) and the kinds of structured exceptions (sehKind).
namespace exception_type {
inline constexpr std::int32_t Std = 0;
inline constexpr std::int32_t Unhandled = 1;
inline constexpr std::int32_t Generic = 2;
inline constexpr std::int32_t Win32 = 3;
inline constexpr std::int32_t Cmd = 4;
inline constexpr std::int32_t XmlParse = 5;
inline constexpr std::int32_t ErrorSignaling = 6;
inline constexpr std::int32_t Seh = 7;
}  // namespace exception_type

namespace seh_kind {
inline constexpr std::int32_t Generic = 0;
inline constexpr std::int32_t ReadNullPtr = 1;
inline constexpr std::int32_t ReadBadPtr = 2;
inline constexpr std::int32_t WriteNullPtr = 3;
inline constexpr std::int32_t WriteBadPtr = 4;
inline constexpr std::int32_t DepNullPtr = 5;
inline constexpr std::int32_t DepBadPtr = 6;
}  // namespace seh_kind

inline constexpr std::uint32_t kDefaultExceptionCode = 0xE0010064u;
// Where an exception without a better location says it was raised.
inline constexpr wchar_t kExceptionHandlingSource[] = L"platform\\core\\ExceptionHandling";

// "EXCEPTION_GENERIC" for 2, ...; "Exception ???" for a value outside the table.
const wchar_t* ExceptionTypeName(std::int32_t type);
// "SEH_AV_WRITE_NULLPTR" for 3, ...; the generic name for a value outside the table.
const wchar_t* SehKindName(std::int32_t kind);

// The root of the program's own exceptions; the virtual operations are in slot order.
class IException {
public:
    [[noreturn]] virtual void Throw() const = 0;
    // A heap copy of the same class; withStackTrace adds the current call stack to the copy's
    // message unless the message holds a stack trace already.
    virtual std::unique_ptr<IException> Clone(bool withStackTrace) const = 0;
    virtual std::int32_t GetType() const = 0;
    virtual ~IException() = default;
    virtual const wchar_t* GetTypeName() const = 0;
};

class Exception : public IException {
public:
    Exception() = default;
    Exception(WString message, WString file, std::int32_t line, std::uint32_t code = kDefaultExceptionCode);

    [[noreturn]] void Throw() const override;
    std::unique_ptr<IException> Clone(bool withStackTrace) const override;
    std::int32_t GetType() const override;
    const wchar_t* GetTypeName() const override;

    WString message;  // may end with a stack trace
    std::uint32_t code = kDefaultExceptionCode;
    WString file;
    std::int32_t line = 0;

protected:
    void AddCurrentStackTrace();
};

// A processor fault turned into an exception on a thread with the crash hooks.
class SehException : public Exception {
public:
    SehException() = default;
    SehException(WString message, WString file, std::int32_t line, std::int32_t sehKind, std::uint32_t faultCode);

    [[noreturn]] void Throw() const override;
    std::unique_ptr<IException> Clone(bool withStackTrace) const override;
    std::int32_t GetType() const override;
    const wchar_t* GetTypeName() const override;

    std::int32_t sehKind = seh_kind::Generic;
    // The structured-exception code (0xC0000005, ...): the exit code when nothing catches it.
    std::uint32_t faultCode = 0;
};

// The translator of the hooked threads: builds the message ("[SEH_AV_WRITE_NULLPTR] ACCESS_VIOLATION
// (0xc0000005) at address [0x...]" and the stack trace of the fault) and throws a SehException.
[[noreturn]] void TranslateStructuredException(std::uint32_t code, EXCEPTION_POINTERS* information);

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
