#pragma once
#include <cstdint>

// Failures nobody is prepared for (an index outside a list, out of memory, a bad
// argument) travel as an exception carrying one HRESULT; the main flow does not catch it.
// Kept free of <windows.h> so that decision logic using it also builds natively.
namespace hresult {
inline constexpr std::int32_t Fail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t OutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr std::int32_t InvalidArg = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t Bounds = static_cast<std::int32_t>(0x8000000Bu);
}  // namespace hresult

class HResultException {
public:
    explicit HResultException(std::int32_t code) : code_(code) {}
    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

[[noreturn]] inline void ThrowHResult(std::int32_t code) { throw HResultException(code); }
