// Folders past the classic 260-character limit: an extraction folder that holds the installer,
// and a log file that is written there.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\LongPath";

// A folder under the package, more than 300 characters long in all, made component by
// component through the extended form, and removed the same way.
class LongFolder {
public:
    explicit LongFolder(const Package& package) : top_(package.folder() + L"\\" + std::wstring(100, L'a')) {
        path_ = top_;
        for (wchar_t letter : {L'b', L'c', L'd'}) path_ += L"\\" + std::wstring(100, letter);
        for (size_t at = top_.size(); at != std::wstring::npos; at = path_.find(L'\\', at + 1)) {
            if (!CreateDirectoryW((L"\\\\?\\" + path_.substr(0, at)).c_str(), nullptr)) ADD_FAILURE() << "cannot create";
        }
        if (!CreateDirectoryW((L"\\\\?\\" + path_).c_str(), nullptr)) ADD_FAILURE() << "cannot create";
    }
    ~LongFolder() { test::RemoveTree(L"\\\\?\\" + top_); }
    const std::wstring& path() const { return path_; }

private:
    std::wstring top_;
    std::wstring path_;
};

class LongPathTest : public e2e::EndToEndTest {
protected:
    LongPathTest() : EndToEndTest(kValueKey) {}
};

}  // namespace

// The folder is normalised and the installer's path built in it whole. The shell starts no
// program from a path past MAX_PATH (under Wine not even from its short form, measured), so
// the start fails with the system's text in the log and the mandatory prerequisite fails the
// run: a defined end, not a crash or a hang.
TEST_F(LongPathTest, AnInstallerInALongExtractionFolderIsLocatedAndItsStartFailureReported) {
    Package package;
    const LongFolder longFolder(package);
    const std::wstring& folder = longFolder.path();
    ASSERT_GT(folder.size(), 400u);
    ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(),
                          (L"\\\\?\\" + folder + L"\\runtime.exe").c_str(), FALSE));
    // Written with a "." component and a trailing blank, which normalising removes.
    package.WriteIni(L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + folder + L"\\. \n"
                     L"[PREREQUISITES]\nApp1=Runtime\n[App1]\nSetupFile=runtime.exe\nOptions=m\n"
                     L"NoUiCommandLine=--set-hkcu " + kValueKey + L" Runtime 2.0\n"
                     L"SearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\Runtime\nVerMin1=1.0\n"
                     L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Launching file:" + folder + L"\\runtime.exe"}));
    const auto failure = std::find_if(lines.begin(), lines.end(),
                                      [](const std::wstring& l) { return l.rfind(L"Launch failed. Error:", 0) == 0; });
    ASSERT_NE(failure, lines.end());
    EXPECT_GT(failure->size(), std::wstring(L"Launch failed. Error:").size()) << "the system's text is missing";
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"=====================End of Log====================="}));
}

TEST_F(LongPathTest, ALogFileInALongFolderIsWrittenThere) {
    Package package;
    const LongFolder longFolder(package);
    const std::wstring log = longFolder.path() + L"\\run.log";
    ASSERT_GT(log.size(), 400u);
    package.WriteIni(L"[GeneralOptions]\nOptions=q\n[PREREQUISITES]\nApp1=Found\n[App1]\nSetupFile=p.exe\n"
                     L"[PREREQ_CHAINER]\nLogFile=" + log + L"\n");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(L"\\\\?\\" + log),
                                     {L"<< Vandrel (x86) Log >>", L"Searching for:Found",
                                      L"No prerequisite must be installed.",
                                      L"=====================End of Log====================="}));
    // Nothing went to a fallback place beside the executable.
    EXPECT_EQ(GetFileAttributesW(package.path(L"setup.LOG").c_str()), INVALID_FILE_ATTRIBUTES);
}
