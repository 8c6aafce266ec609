#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/WString.h"

// What GetType answers for each class of the program's own exceptions.
enum class ExceptionType : std::int32_t {
    Std = 0,
    Unhandled = 1,
    Generic = 2,
    Win32 = 3,
    Cmd = 4,
    XmlParse = 5,
    ErrorSignaling = 6,
    Seh = 7,
};

// Which processor fault a SehException stands for: an access violation by its access (read,
// write, execution) and its address (null or other), everything else generic.
enum class SehKind : std::int32_t {
    Generic = 0,
    ReadNullPtr = 1,
    ReadBadPtr = 2,
    WriteNullPtr = 3,
    WriteBadPtr = 4,
    DepNullPtr = 5,
    DepBadPtr = 6,
};

inline constexpr std::uint32_t kDefaultExceptionCode = 0xE0010064u;
// Where an exception without a better location says it was raised.
inline constexpr wchar_t kExceptionHandlingSource[] = L"platform\\core\\ExceptionHandling";

// "EXCEPTION_GENERIC" for Generic, ...; "Exception ???" for a value outside the table.
const wchar_t* ExceptionTypeName(ExceptionType type);
// "SEH_AV_WRITE_NULLPTR" for WriteNullPtr, ...; the generic name for a value outside the table.
const wchar_t* SehKindName(SehKind kind);

// The root of the program's own exceptions; the virtual operations are in slot order.
class IException {
public:
    [[noreturn]] virtual void Throw() const = 0;
    // A heap copy of the same class; withStackTrace adds the current call stack to the copy's
    // message unless the message holds a stack trace already.
    virtual std::unique_ptr<IException> Clone(bool withStackTrace) const = 0;
    virtual ExceptionType GetType() const = 0;
    virtual ~IException() = default;
    virtual const wchar_t* GetTypeName() const = 0;
};

class Exception : public IException {
public:
    Exception() = default;
    Exception(WString message, WString file, std::int32_t line, std::uint32_t code = kDefaultExceptionCode);

    [[noreturn]] void Throw() const override;
    std::unique_ptr<IException> Clone(bool withStackTrace) const override;
    ExceptionType GetType() const override;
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
    SehException(WString message, WString file, std::int32_t line, SehKind sehKind, std::uint32_t faultCode);

    [[noreturn]] void Throw() const override;
    std::unique_ptr<IException> Clone(bool withStackTrace) const override;
    ExceptionType GetType() const override;
    const wchar_t* GetTypeName() const override;

    SehKind sehKind = SehKind::Generic;
    // The structured-exception code (0xC0000005, ...): the exit code when nothing catches it.
    std::uint32_t faultCode = 0;
};
