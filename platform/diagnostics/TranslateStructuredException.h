#pragma once
#include <windows.h>

#include <cstdint>

// The translator of the hooked threads: builds the message ("[SEH_AV_WRITE_NULLPTR] ACCESS_VIOLATION
// (0xc0000005) at address [0x...]" and the stack trace of the fault) and throws a SehException.
[[noreturn]] void TranslateStructuredException(std::uint32_t code, EXCEPTION_POINTERS* information);
