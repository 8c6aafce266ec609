#include <gtest/gtest.h>

#include <thread>

#include "support/TestSupport.h"
#include "sys/ProcessExecution.h"

namespace {

// A copy of the recording installer in a fresh folder; its calls file tells what it received.
class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring source = test::BinaryFolder() + L"\\RecordingInstaller.exe";
        ASSERT_TRUE(CopyFileW(source.c_str(), recorder().c_str(), FALSE));
    }
    std::wstring recorder() const { return folder / L"rec.exe"; }
    std::string calls() const { return test::ReadBytes(recorder() + L".calls"); }

    test::TempFolder folder{L"proc"};
};

}  // namespace

TEST_F(RecorderFixture, RunProcessAndWaitGivesTheExitCode) {
    DWORD code = 0;
    ASSERT_TRUE(RunProcessAndWait(recorder(), L"rec.exe --exit 3010", NORMAL_PRIORITY_CLASS, &code));
    EXPECT_EQ(code, 3010u);
    EXPECT_NE(calls().find("rec.exe --exit 3010|"), std::string::npos);
}

TEST_F(RecorderFixture, RunProcessAndWaitReportsAFailedStartInTheExitCode) {
    DWORD code = 0;
    EXPECT_FALSE(RunProcessAndWait(folder / L"missing.exe", L"", NORMAL_PRIORITY_CLASS, &code));
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(RunProcessAndWait(folder / L"missing.exe", L"", NORMAL_PRIORITY_CLASS));  // no output wanted
}

TEST_F(RecorderFixture, ShellOpenAndWaitPassesParametersShowStateAndFolder) {
    const struct {
        const char* name;
        std::wstring file;
        std::wstring parameters;
        bool quiet;
        const char* expectedShow;
    } cases[] = {
        {"quiet hides the window", recorder(), L"--exit 7", true, "|show=0|"},
        {"otherwise shown normally", recorder(), L"--exit 7", false, "|show=1|"},
        {"long-path prefix is dropped", L"\\\\?\\" + recorder(), L"--exit 7", true, "|show=0|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW((recorder() + L".calls").c_str());
        DWORD code = 0;
        ASSERT_TRUE(ShellOpenAndWait(c.file, c.parameters, L"", c.quiet, &code));
        EXPECT_EQ(code, 7u);
        std::string recorded = calls();
        EXPECT_NE(recorded.find(c.expectedShow), std::string::npos) << recorded;
        // Without a working folder the program starts in its own folder, without the prefix.
        EXPECT_NE(recorded.find("|cwd=" + test::WideToUtf8(folder.path())), std::string::npos) << recorded;
    }
}

TEST_F(RecorderFixture, ShellOpenAndWaitWithoutParametersPassesNone) {
    DWORD code = 99;
    ASSERT_TRUE(ShellOpenAndWait(recorder(), L"", L"", true, &code));
    EXPECT_EQ(code, 0u);
    std::string recorded = calls();
    // The command line is the program alone: nothing follows its (possibly quoted) path.
    size_t bar = recorded.find('|');
    ASSERT_NE(bar, std::string::npos);
    std::string commandLine = recorded.substr(0, bar);
    while (!commandLine.empty() && commandLine.back() == ' ') commandLine.pop_back();
    EXPECT_TRUE(commandLine.ends_with("rec.exe") || commandLine.ends_with("rec.exe\"")) << commandLine;
}

// An installer on a share, given in the extended-length form, reaches the shell as a share path.
TEST(ProcessExecution, ShellOpenAndWaitTakesExtendedSharePaths) {
    std::wstring uncFolder = test::WineUncFolder();
    if (uncFolder.empty()) GTEST_SKIP() << "needs Wine's folder for UNC servers";
    // Kept afterwards: tests in other binaries make their servers in it at the same time.
    CreateDirectoryW(uncFolder.c_str(), nullptr);
    std::wstring server = L"hproc" + std::to_wstring(GetCurrentProcessId());
    std::wstring serverFolder = uncFolder + L"\\" + server;
    // Wine reuses process ids, and an earlier run's server folder can outlive its removal.
    auto made = [](const std::wstring& folder) {
        return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    };
    ASSERT_TRUE(made(serverFolder));
    ASSERT_TRUE(made(serverFolder + L"\\share"));
    std::wstring source = test::BinaryFolder() + L"\\RecordingInstaller.exe";
    ASSERT_TRUE(CopyFileW(source.c_str(), (serverFolder + L"\\share\\rec.exe").c_str(), FALSE));
    DWORD code = 0;
    EXPECT_TRUE(ShellOpenAndWait(L"\\\\?\\UNC\\" + server + L"\\share\\rec.exe", L"--exit 5", L"", true, &code));
    EXPECT_EQ(code, 5u);
    test::RemoveTree(serverFolder);
}

TEST(ProcessExecution, ShellOpenAndWaitOfAMissingFileGivesTheShellError) {
    test::TempFolder folder{L"proc"};
    DWORD code = 0;
    EXPECT_FALSE(ShellOpenAndWait(folder / L"nothing-here.exe", L"", L"", true, &code));
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ProcessExecution, ShellLaunchElevatesBatchFilesThroughTheInterpreter) {
    const struct {
        const wchar_t* file;
        bool elevated;
        const wchar_t* expectedFile;
        const wchar_t* expectedParameters;
        const wchar_t* expectedVerb;
    } cases[] = {
        {L"C:\\x\\job.CMD", true, L"C:\\windows\\System32\\cmd.exe", L"/C \"\"C:\\x\\job.CMD\" -a 1\"", L"runas"},
        {L"C:\\x\\job.bat", true, L"C:\\windows\\System32\\cmd.exe", L"/C \"\"C:\\x\\job.bat\" -a 1\"", L"runas"},
        {L"C:\\x\\job.CMD", false, L"C:\\x\\job.CMD", L"-a 1", L"open"},
        {L"C:\\x\\tool.exe", true, L"C:\\x\\tool.exe", L"-a 1", L"runas"},
        {L"cmd", true, L"cmd", L"-a 1", L"runas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.file));
        ShellLaunchRequest request = BuildShellLaunchRequest(c.file, L"-a 1", c.elevated, L"C:\\windows");
        EXPECT_EQ(request.file, c.expectedFile);
        EXPECT_EQ(request.parameters, c.expectedParameters);
        EXPECT_STREQ(request.verb, c.expectedVerb);
    }
}

TEST_F(RecorderFixture, ShellLaunchStartsWithoutWaitingAndHidden) {
    EXPECT_TRUE(ShellLaunch(recorder(), L"--exit 0", folder.path(), false));
    for (int i = 0; i < 200 && calls().empty(); ++i) Sleep(50);
    EXPECT_NE(calls().find("|show=0|"), std::string::npos);
    EXPECT_TRUE(ShellLaunch(folder / L"missing.exe", L"", L"", false));  // failures are not reported
}

TEST(ProcessExecution, WaitWithMessagePumpReturnsOnlyWhenSignalled) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD self = GetCurrentThreadId();
    MSG peek;
    PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE);  // make sure this thread has a queue
    // Messages keep arriving while the event is unset; the pump must outlast all of them.
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i) PostThreadMessageW(self, WM_APP, 0, 0);
        Sleep(200);
        SetEvent(event);
    });
    EXPECT_TRUE(WaitWithMessagePump(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    poster.join();
    CloseHandle(event);
}

TEST(ProcessExecution, WaitWithMessagePumpFailsOnABadHandle) {
    EXPECT_FALSE(WaitWithMessagePump(nullptr));
}

TEST(ProcessExecution, AnElevatedAdministratorIsNotLocalSystem) {
    // Wine's token user is an ordinary (administrator) account.
    EXPECT_FALSE(IsLocalSystem());
}
