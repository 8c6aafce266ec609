// An error that nothing in the chainer catches ends in the crash report: a ParentPrereq that
// names no prerequisite (a typing error in the INI) raises E_BOUNDS while the selection runs.
#include <gtest/gtest.h>

#include "e2e/Harness.h"

using e2e::Package;

TEST(UncaughtError, MisspeltParentEndsWithItsHResultAndACompleteLog) {
    Package package;
    package.WriteIni(
        L"[GeneralOptions]\nOptions=q\n"
        L"[PREREQUISITES]\nApp1=Runtime Addon\nApp2=Runtime Base\n"
        L"[App1]\nSetupFile=addon.exe\nParentPrereq=Runtim Base\n"
        L"SearchType1=2\nSearchString1=HKCU\\Software\\Vandrel Tests\\No Such Key\\Version\nVerMin1=1.0\n"
        L"[App2]\nSetupFile=base.exe\n"
        L"SearchType1=2\nSearchString1=HKCU\\Software\\Vandrel Tests\\No Such Key\\Base\nVerMin1=1.0\n"
        L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);  // unattended: no dialog waits for anybody
    EXPECT_EQ(run.exitCode, 0x8000000Bu);

    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Prerequisite selected for install:Runtime Addon", L"",
                                             L"*** Stack Trace (x86) ***", L"",
                                             L"=====================End of Log=====================", L""}));
    size_t report = 0;
    for (; report < lines.size(); ++report)
        if (lines[report].rfind(L"[EXCEPTION_UNHANDLED] (0x8000000b) ", 0) == 0) break;
    ASSERT_LT(report, lines.size()) << "no crash report in the log";
    // The closing line comes once, last.
    EXPECT_EQ(lines[lines.size() - 2], L"=====================End of Log=====================");
    size_t closings = 0;
    for (const std::wstring& line : lines) closings += line == L"=====================End of Log=====================";
    EXPECT_EQ(closings, 1u);
    // Codes, addresses and symbol names only: nothing of the configuration or the environment.
    for (size_t i = report; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find(L"No Such Key"), std::wstring::npos) << test::WideToUtf8(lines[i]);
        EXPECT_EQ(lines[i].find(L"Runtim"), std::wstring::npos) << test::WideToUtf8(lines[i]);
    }
}
