#pragma once
#include <cstdint>

// Failures nobody is prepared for (an index outside a list, out of memory, a bad
// argument) travel as an exception carrying one HRESULT; the main flow does not catch it,
// so it ends in the crash report, which logs its code and text and exits with the code.
// Kept free of <windows.h> so that decision logic using it also builds natively.
namespace hresult {
inline constexpr std::int32_t Fail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t OutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr std::int32_t InvalidArg = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t Bounds = static_cast<std::int32_t>(0x8000000Bu);

// A Windows error as an HRESULT: a positive code e becomes 0x80070000 plus its low 16 bits;
// zero and values that already are HRESULTs stay as they are.
constexpr std::int32_t FromWin32(std::uint32_t error) {
    return static_cast<std::int32_t>(error) <= 0 ? static_cast<std::int32_t>(error)
                                                 : static_cast<std::int32_t>((error & 0xFFFFu) | 0x80070000u);
}
}  // namespace hresult

class HResultException {
public:
    explicit HResultException(std::int32_t code) : code_(code) {}
    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

[[noreturn]] inline void ThrowHResult(std::int32_t code) { throw HResultException(code); }
[[noreturn]] inline void ThrowWin32Error(std::uint32_t error) { ThrowHResult(hresult::FromWin32(error)); }
