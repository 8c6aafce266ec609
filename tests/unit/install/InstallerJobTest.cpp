// An installer waited for under a time limit: what it started stays running after its normal
// exit, and everything of it ends once the limit has passed. The stand-in installer starts
// its children after a short pause, so that it has joined the job by then.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "install/InstallerJob.h"
#include "platform/core/UniqueHandle.h"
#include "support/TestSupport.h"

namespace {

constexpr DWORD kGenerousMs = 60000;

class InstallerJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(),
                              (folder_ / L"rec.exe").c_str(), FALSE));
    }
    void TearDown() override {
        // Nothing a case started may outlive it.
        for (DWORD pid : Spawned()) {
            KernelHandle child(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
            if (child && WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) TerminateProcess(child.get(), 1);
        }
    }

    KernelHandle Start(const std::wstring& arguments, HANDLE outerJob = nullptr) {
        std::wstring commandLine = L"\"" + (folder_ / L"rec.exe") + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                            &startup, &process))
            return KernelHandle();
        if (outerJob) {
            EXPECT_TRUE(AssignProcessToJobObject(outerJob, process.hProcess)) << GetLastError();
        }
        ResumeThread(process.hThread);
        CloseHandle(process.hThread);
        return KernelHandle(process.hProcess);
    }
    std::wstring Mark(const wchar_t* name) const { return folder_ / name; }
    // The process ids the installer noted for its children; an error of a start shows as 0.
    std::vector<DWORD> Spawned() const {
        std::vector<DWORD> pids;
        const std::string text = test::ReadBytes(folder_ / L"rec.exe.spawns");
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find("\r\n", start);
            pids.push_back(static_cast<DWORD>(std::strtoul(text.substr(start, end - start).c_str(), nullptr, 10)));
            start = end == std::string::npos ? text.size() : end + 2;
        }
        return pids;
    }
    static bool Running(DWORD pid) {
        KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
        return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
    }
    static bool WaitForEnd(DWORD pid) {
        KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
        return !process || WaitForSingleObject(process.get(), kGenerousMs) == WAIT_OBJECT_0;
    }

    test::TempFolder folder_{L"job"};
};

}  // namespace

TEST_F(InstallerJobTest, AChildLeftRunningAfterANormalExitIsNeitherWaitedForNorEnded) {
    std::vector<DWORD> children;
    {
        InstallerJob job(kGenerousMs);
        KernelHandle installer = Start(L"--sleep 300 --spawn --sleep 4000 --mark " + Mark(L"child") + L" --end --exit 7");
        ASSERT_TRUE(installer);
        EXPECT_EQ(job.WaitForExitCode(installer.get()), 7u);
        EXPECT_FALSE(job.timedOut());
        children = Spawned();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(Running(children[0]));
    }
    // Closing the job ends nothing either: the child finishes its own work.
    ASSERT_TRUE(WaitForEnd(children[0]));
    EXPECT_FALSE(test::ReadBytes(Mark(L"child")).empty());
}

TEST_F(InstallerJobTest, PastTheLimitTheInstallerAndWhatItStartedAreEnded) {
    InstallerJob job(1500);
    KernelHandle installer = Start(L"--sleep 300 --spawn --sleep 60000 --mark " + Mark(L"child") + L" --end --sleep 60000");
    ASSERT_TRUE(installer);
    EXPECT_EQ(job.WaitForExitCode(installer.get()), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_TRUE(job.timedOut());
    EXPECT_EQ(WaitForSingleObject(installer.get(), 0), WAIT_OBJECT_0);
    const std::vector<DWORD> children = Spawned();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_FALSE(Running(children[0]));
    EXPECT_TRUE(test::ReadBytes(Mark(L"child")).empty());
}

// A child started outside any job on purpose is the installer's to leave behind.
TEST_F(InstallerJobTest, AChildThatBrokeAwayOutlivesTheEnd) {
    InstallerJob job(1500);
    KernelHandle installer =
        Start(L"--sleep 300 --spawn-breakaway --sleep 3000 --mark " + Mark(L"child") + L" --end --sleep 60000");
    ASSERT_TRUE(installer);
    EXPECT_EQ(job.WaitForExitCode(installer.get()), static_cast<DWORD>(ERROR_TIMEOUT));
    const std::vector<DWORD> children = Spawned();
    ASSERT_EQ(children.size(), 1u);
    ASSERT_NE(children[0], 0u) << "the breakaway start was refused";
    ASSERT_TRUE(WaitForEnd(children[0]));
    EXPECT_FALSE(test::ReadBytes(Mark(L"child")).empty());
}

// The installer already belongs to a job (as when the chainer itself runs in one): the limit
// still ends it and what it started.
TEST_F(InstallerJobTest, AnInstallerInAJobAlreadyIsStillEndedWithItsChildren) {
    KernelHandle outer(CreateJobObjectW(nullptr, nullptr));
    ASSERT_TRUE(outer);
    InstallerJob job(1500);
    KernelHandle installer =
        Start(L"--sleep 300 --spawn --sleep 60000 --mark " + Mark(L"child") + L" --end --sleep 60000", outer.get());
    ASSERT_TRUE(installer);
    EXPECT_EQ(job.WaitForExitCode(installer.get()), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(installer.get(), 0), WAIT_OBJECT_0);
    const std::vector<DWORD> children = Spawned();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_FALSE(Running(children[0]));
}
