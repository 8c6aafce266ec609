// Unattended runs of a program that fails on purpose: the report goes to the log, followed by
// the log's closing line, and the process ends with the failure's code (read here, on the
// Windows side, in full).
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

const std::wstring kEndOfLog = L"=====================End of Log=====================\r\n";

}  // namespace

TEST(CrashProcess, UnattendedFailureIsLoggedAndEndsWithItsCode) {
    struct Case {
        const wchar_t* mode;
        DWORD exitCode;
        const wchar_t* report;
    };
    const Case cases[] = {
        {L"fault", 0xC0000005, L"-[EXCEPTION_UNHANDLED] (0xc0000005) at address [0x"},
        {L"seh", 0xC0000005, L"-[EXCEPTION_UNHANDLED] [SEH_AV_WRITE_NULLPTR] ACCESS_VIOLATION (0xc0000005) at address [0x"},
        {L"hresult", 0x8000000B, L"-[EXCEPTION_UNHANDLED] (0x8000000b) "},
        // Faults that no translator turns into an exception: the process-wide filter reports them.
        {L"system-main", 0xC0000005, L"-[EXCEPTION_UNHANDLED] (0xc0000005) at address [0x"},
        {L"system-worker", 0xC0000005, L"-[EXCEPTION_UNHANDLED] (0xc0000005) at address [0x"},
        // The report of an exhausted stack is written where there is stack, summary line first.
        {L"overflow-main", 0xC00000FD, L"-[EXCEPTION_UNHANDLED] (0xc00000fd) at address [0x"},
        {L"overflow-hooked", 0xC00000FD, L"-[EXCEPTION_UNHANDLED] (0xc00000fd) at address [0x"},
    };
    const std::wstring program = L"\"" + test::BinaryFolder() + L"\\FaultingProgram.exe\" ";
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.mode));
        test::TempFolder folder;
        const std::wstring log = folder / L"crash.log";
        EXPECT_EQ(test::RunCommand(program + c.mode + L" silent \"" + log + L"\"", 120000), c.exitCode);
        const std::wstring text = test::ReadUtf16File(log);
        const size_t report = text.find(c.report);
        ASSERT_NE(report, std::wstring::npos) << test::WideToUtf8(text);
        const size_t trace = text.find(L"\r\n*** Stack Trace (x86) ***\r\n\r\n[0x", report);
        EXPECT_NE(trace, std::wstring::npos);
        EXPECT_NE(text.find(L"]  MODULE_BASE_ADDRESS\r\n", trace), std::wstring::npos);
        ASSERT_GT(text.size(), kEndOfLog.size());
        EXPECT_EQ(text.substr(text.size() - kEndOfLog.size() - 2), kEndOfLog + L"\r\n");
        EXPECT_EQ(text.find(kEndOfLog), text.rfind(kEndOfLog)) << "one closing line";
    }
    // With the log off the code is all there is.
    EXPECT_EQ(test::RunCommand(program + L"hresult silent", 120000), 0x8000000Bu);
}
