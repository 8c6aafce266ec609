/*
 * Checks the functions that produce the log's text, with fixed times, versions and processor data,
 * so each result can be compared letter by letter without a file or a logger. Only the last test
 * asks the real processor, and it can therefore check no more than the form of the answer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/diagnostics/LoggerText.h"

namespace {

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    // Set to the highest value to show that milliseconds are neither printed nor rounded: 02.999
    // seconds must still give 02.
    time.wMilliseconds = 999;
    return time;
}

}  // namespace

TEST(LoggerText, LogLineTextStampsTheTextWithHyphens) {
    // The year 999 shows the padding to four digits, and its empty text shows that the stamp and
    // hyphen are written even with nothing after them.
    struct Case {
        SYSTEMTIME time;
        std::wstring text, stamp;
    } cases[] = {
        {Time(2022, 9, 14, 15, 14, 2), L"Download was canceled.", L"2022-09-14 15-14-02"},
        {Time(2023, 1, 2, 3, 4, 5), L"  Detail line", L"2023-01-02 03-04-05"},
        {Time(999, 12, 31, 23, 59, 59), L"", L"0999-12-31 23-59-59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stamp.begin(), c.stamp.end()));
        EXPECT_EQ(LogLineText(c.time, c.text), c.stamp + L"-" + c.text + L"\r\n") << "the text exactly as given";
    }
}

TEST(LoggerText, LogHeaderPiecesNameTheSystemAndTheProcessor) {
    struct Case {
        WindowsVersionInfo version;
        std::wstring cpu, osLine;
    } cases[] = {
        {{11, 0, 22631, 0, false, true}, L"  Some CPU @ 3.0GHz", L"OS Version: 11.0.22631 SP0 (workstation) [x64]\r\n"},
        {{6, 1, 7601, 1, true, false}, L"UnkownCPU", L"OS Version: 6.1.7601 SP1 (server) [x86]\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.majorVersion);
        std::array<std::wstring, 4> pieces = LogHeaderPieces(c.version, c.cpu);
        EXPECT_EQ(pieces[0], L"\r\n<< Vandrel (x86) Log >>\r\n");
        EXPECT_EQ(pieces[1], c.osLine);
        EXPECT_EQ(pieces[2], L"CPU: " + c.cpu + L"\r\n");
        EXPECT_EQ(pieces[3], L"\r\n");
    }
}

TEST(LoggerText, CpuBrandTextStopsAtTheFirstZeroAndNeedsTheBrandLeaves) {
    char brand[48] = {};
    // The 39 bytes are 19 of the name, the zero and 19 that must be ignored.
    std::memcpy(brand, "  Vendor(R) Model 9\0junk after the zero", 39);
    EXPECT_EQ(CpuBrandText(0x80000004u, brand), L"  Vendor(R) Model 9") << "leading blanks kept";
    EXPECT_EQ(CpuBrandText(0x80000008u, brand), L"  Vendor(R) Model 9");
    // The brand string comes from the CPUID leaves 0x80000002 to 0x80000004, 16 bytes each. With
    // 0x80000003 as the highest leaf the last 16 would be missing, so the replacement text is
    // used.
    EXPECT_EQ(CpuBrandText(0x80000003u, brand), L"UnkownCPU");
    EXPECT_EQ(CpuBrandText(0, brand), L"UnkownCPU");

    char full[48];
    std::memset(full, 'A', sizeof full);
    EXPECT_EQ(CpuBrandText(0x80000004u, full), std::wstring(48, L'A')) << "no zero: all 48 bytes";
}

TEST(LoggerText, ReadCpuBrandNamesThisProcessor) {
    std::wstring brand = ReadCpuBrand();
    EXPECT_FALSE(brand.empty());
    EXPECT_EQ(brand.find(L'\0'), std::wstring::npos);
    EXPECT_LE(brand.size(), 48u);
}
