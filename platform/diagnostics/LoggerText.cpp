/*
 * Builds the text the log writes, as strings only: nothing here touches a file. A line is made
 * from a time the caller passes in, and the header from version data and a processor name gathered
 * beforehand. Reading the processor is separate from turning its bytes into text, so CpuBrandText
 * depends on its arguments alone and ReadCpuBrand feeds it.
 */
#include "platform/diagnostics/LoggerText.h"

#include "platform/core/DecimalText.h"

#include <cpuid.h>

#include <cstring>

namespace {

constexpr uint32_t kBrandLastLeaf = 0x80000004u;

// Pads on the left with zeros and never cuts: 7 at width 2 gives "07", 123 at width 2 stays "123".
void AppendPadded(WString& text, unsigned value, size_t width) {
    WString digits = DecimalText(value);
    if (digits.size() < width) text.append(width - digits.size(), L'0');
    text += digits;
}

}  // namespace

WString LogLineText(const SYSTEMTIME& time, const WString& text) {
    WString line;
    // 19 characters of time, the hyphen after it and the two of the line break make 22.
    line.reserve(22 + text.size());
    AppendPadded(line, time.wYear, 4);
    line += L'-';
    AppendPadded(line, time.wMonth, 2);
    line += L'-';
    AppendPadded(line, time.wDay, 2);
    line += L' ';
    AppendPadded(line, time.wHour, 2);
    line += L'-';
    AppendPadded(line, time.wMinute, 2);
    line += L'-';
    AppendPadded(line, time.wSecond, 2);
    line += L'-';
    line += text;
    line += L"\r\n";
    return line;
}

std::array<WString, 4> LogHeaderPieces(const WindowsVersionInfo& version, const WString& cpuBrand) {
    WString os = L"OS Version: " + DecimalText(version.majorVersion) + L"." +
                 DecimalText(version.minorVersion) + L"." + DecimalText(version.buildNumber) + L" SP" +
                 DecimalText(version.servicePack) + L" (" + (version.isServer ? L"server" : L"workstation") +
                 L") [" + (version.is64BitOs ? L"x64" : L"x86") + L"]\r\n";
    return {kLogBanner, os, L"CPU: " + cpuBrand + L"\r\n", L"\r\n"};
}

WString CpuBrandText(uint32_t highestExtendedLeaf, const char (&brand)[48]) {
    if (highestExtendedLeaf < kBrandLastLeaf) return kUnknownCpuBrand;
    const void* zero = std::memchr(brand, 0, sizeof brand);
    // A brand that fills all 48 bytes has no zero byte, so the array's size bounds the length.
    int length = static_cast<int>(zero ? static_cast<const char*>(zero) - brand : sizeof brand);
    if (length == 0) return WString();
    int wide = ::MultiByteToWideChar(CP_ACP, 0, brand, length, nullptr, 0);
    if (wide <= 0) return WString();
    WString text(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, brand, length, text.data(), wide);
    return text;
}

WString ReadCpuBrand() {
    unsigned regs[4] = {};
    // __get_cpuid checks the leaf against the highest one and answers 0 beyond it.
    uint32_t highest = __get_cpuid_max(0x80000000u, nullptr);
    char brand[48] = {};
    if (highest >= kBrandLastLeaf) {
        // Each leaf yields 16 bytes in the order EAX, EBX, ECX, EDX; the second one fills bytes 16
        // to 31.
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
            std::memcpy(brand + leaf * 16, regs, sizeof regs);
        }
    }
    return CpuBrandText(highest, brand);
}
