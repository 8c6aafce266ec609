// The containers and strings of the C++ runtime report misuse through these helpers. The
// runtime's own versions throw std::length_error and its kin, whose message strings pull the
// runtime's old copy-on-write string, its std::string and, through them, std::random_device into
// the executable: about 75 KB for failures that never happen in a correct run. Here they raise
// the program's own failure instead, the HRESULT exception that the main flow does not catch,
// with the code the error model gives each kind; the out-of-memory ones stay std::bad_alloc,
// which callers catch.
// Linked into chainer.exe only, as an object: defining every helper of the runtime's object
// keeps that object out, and a helper missing here would make the link fail with duplicates.
#include <exception>
#include <new>
#include <typeinfo>

#include "platform/core/HResultException.h"

namespace std {
void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
// A bad argument, length or position given to a string or container operation.
void __throw_logic_error(const char*) { ThrowHResult(hresult::InvalidArg); }
void __throw_domain_error(const char*) { ThrowHResult(hresult::InvalidArg); }
void __throw_invalid_argument(const char*) { ThrowHResult(hresult::InvalidArg); }
void __throw_length_error(const char*) { ThrowHResult(hresult::InvalidArg); }
// An index outside a string or a list.
void __throw_out_of_range(const char*) { ThrowHResult(hresult::Bounds); }
void __throw_out_of_range_fmt(const char*, ...) { ThrowHResult(hresult::Bounds); }
void __throw_runtime_error(const char*) { ThrowHResult(hresult::Fail); }
void __throw_range_error(const char*) { ThrowHResult(hresult::Fail); }
void __throw_overflow_error(const char*) { ThrowHResult(hresult::Fail); }
void __throw_underflow_error(const char*) { ThrowHResult(hresult::Fail); }
}  // namespace std
