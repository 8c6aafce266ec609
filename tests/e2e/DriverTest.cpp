// The driver's outcome of a run and the log it leaves: header, decisions, closing line,
// and the interboot key, which survives only a pending reboot.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

using e2e::Package;

namespace {

const std::wstring kFoundKey = L"Software\\Vandrel Tests\\Driver";

// One prerequisite whose registry value is present, so nothing must be installed.
const wchar_t kOneFoundPrerequisite[] =
    L"[GeneralOptions]\nOptions=q\n"
    L"[PREREQUISITES]\nApp1=Driver Runtime\n"
    L"[App1]\nSetupFile=runtime.exe\nRetValPropName=EARLIER\n"
    L"SearchType1=2\nSearchString1=HKCU\\Software\\Vandrel Tests\\Driver\\Version\nVerMin1=1.0\n"
    L"[PREREQ_CHAINER]\nLogFile=run.log\n";

class DriverTest : public e2e::EndToEndTest {
protected:
    DriverTest() : EndToEndTest(kFoundKey) {}
    void SetUp() override {
        EndToEndTest::SetUp();
        test::SetRegString(HKEY_CURRENT_USER, kFoundKey, L"Version", L"1.5");
        // The result that this package's run before a reboot would have left.
        test::SetRegString(HKEY_CURRENT_USER, e2e::kInterbootKey, L"EARLIER", L"3010");
    }
};

}  // namespace

TEST_F(DriverTest, NothingToInstallEndsWithZeroAndDeletesTheInterbootKey) {
    Package package;
    package.WriteIni(kOneFoundPrerequisite);
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));

    std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    ASSERT_GE(lines.size(), 5u);
    // The header: a blank line, the banner, the OS and CPU lines and an empty line, unstamped.
    EXPECT_EQ(lines[0], L"");
    EXPECT_EQ(lines[1], L"<< Vandrel (x86) Log >>");
    EXPECT_EQ(lines[2].rfind(L"OS Version: ", 0), 0u) << test::WideToUtf8(lines[2]);
    EXPECT_EQ(lines[3].rfind(L"CPU: ", 0), 0u) << test::WideToUtf8(lines[3]);
    EXPECT_EQ(lines[4], L"");
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"No prerequisite must be installed.",
                                             L"=====================End of Log=====================", L""}));
    EXPECT_EQ(lines.back(), L"");
}

// The value under a name this package does not record under is another run's: it stays.
TEST_F(DriverTest, WithoutPrerequisitesNothingIsDecidedAndOtherRunsResultsStay) {
    Package package;
    package.WriteIni(L"[GeneralOptions]\nOptions=q\n[PREREQ_CHAINER]\nLogFile=run.log\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    DWORD type = 0;
    std::string data;
    EXPECT_TRUE(test::ReadRegValue(HKEY_CURRENT_USER, e2e::kInterbootKey, L"EARLIER", type, data));
    std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    for (const std::wstring& line : lines) EXPECT_NE(line, L"No prerequisite must be installed.");
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"=====================End of Log====================="}));
}

TEST_F(DriverTest, ASecondRunAppendsToTheLogWithOneByteOrderMark) {
    Package package;
    package.WriteIni(kOneFoundPrerequisite);
    ASSERT_TRUE(package.Run().finished);
    // A run with a "PREREQ_CHAINER" section removes its configuration file at the end.
    package.WriteIni(kOneFoundPrerequisite);
    ASSERT_TRUE(package.Run().finished);
    std::string bytes = test::ReadBytes(package.path(L"run.log"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
    std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"<< Vandrel (x86) Log >>", L"No prerequisite must be installed.",
                                             L"=====================End of Log=====================", L"",
                                             L"<< Vandrel (x86) Log >>", L"No prerequisite must be installed.",
                                             L"=====================End of Log====================="}));
}

// Where the log goes: the configured path, the common application data folder's fallback
// when the configured folder does not exist, and nowhere without a LogFile.
TEST_F(DriverTest, LogPlacement) {
    struct Case {
        const char* name;
        const wchar_t* chainerSection;
        bool inPackage;
        bool inCommonFolder;
    };
    const Case cases[] = {
        {"configured", L"[PREREQ_CHAINER]\nLogFile=run.log\n", true, false},
        {"configured folder missing", L"[PREREQ_CHAINER]\nLogFile=C:\\no\\such\\folder\\run.log\n", false, true},
        {"no LogFile", L"[PREREQ_CHAINER]\nCleanupFolders=\n", false, false},
        {"empty LogFile", L"[PREREQ_CHAINER]\nLogFile=\n", false, false},
    };
    const std::wstring commonLog = e2e::CommonLogFolder() + L"\\setup.LOG";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(commonLog.c_str());
        Package package;
        package.WriteIni(std::wstring(L"[GeneralOptions]\nOptions=q\n") + c.chainerSection);
        ASSERT_TRUE(package.Run().finished);
        EXPECT_EQ(test::Exists(package.path(L"run.log")), c.inPackage);
        EXPECT_EQ(test::Exists(commonLog), c.inCommonFolder);
        if (c.inCommonFolder) {
            EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(commonLog),
                                             {L"<< Vandrel (x86) Log >>",
                                              L"=====================End of Log====================="}));
        }
        EXPECT_FALSE(test::Exists(package.path(L"setup.LOG")));
    }
    DeleteFileW(commonLog.c_str());
}
