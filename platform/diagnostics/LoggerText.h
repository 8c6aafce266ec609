#pragma once
#include <windows.h>

#include <array>
#include <cstdint>

#include "platform/core/WString.h"
#include "sys/WindowsVersion.h"

// It begins with a line break, which separates the runs when a log file is appended to.
inline constexpr wchar_t kLogBanner[] = L"\r\n<< Vandrel (x86) Log >>\r\n";
inline constexpr wchar_t kEndOfLogText[] = L"=====================End of Log=====================\r\n";
inline constexpr wchar_t kUnknownCpuBrand[] = L"UnkownCPU";

// One log line as it is written, in one piece: the local time as "YYYY-MM-DD hh-mm-ss"
// (hyphens, not colons), "-", the text as given, "\r\n".
WString LogLineText(const SYSTEMTIME& time, const WString& text);

// The header of each opening of the log: the banner, the OS line, the CPU line, an empty line.
std::array<WString, 4> LogHeaderPieces(const WindowsVersionInfo& version, const WString& cpuBrand);

// The processor's 48-byte brand string up to its first zero byte, from the ANSI code page
// (leading blanks kept); "UnkownCPU" when the highest extended leaf does not reach 0x80000004.
WString CpuBrandText(uint32_t highestExtendedLeaf, const char (&brand)[48]);

// The brand text of the processor this runs on.
WString ReadCpuBrand();
