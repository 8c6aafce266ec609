// A program of the same user lies in wait in the download folder and rewrites the downloaded
// installer the moment it appears there: same size, same file, its last-write time put back.
// Whether it gets in before the file is held or is shut out by the hold, the installer that
// runs is only ever the one that was checked.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2e/Harness.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\RewrittenFile";
constexpr DWORD kReadyWaitMs = 20000;

class RewrittenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::UseTestServers(servers_));
        ASSERT_FALSE(test::ServedMd5("installer.exe").empty());
        ASSERT_FALSE(test::ServedSha256("installer.exe").empty());
        test::DeleteRegTree(HKEY_CURRENT_USER, kValueKey);
    }
    void TearDown() override { test::DeleteRegTree(HKEY_CURRENT_USER, kValueKey); }
    test::TestServers servers_;
};

// The rewriter, started and watching the folder; its process handle.
HANDLE StartRewriter(const std::wstring& folder, const std::wstring& result) {
    std::wstring line = L"\"" + test::BinaryFolder() + L"\\FileRewriter.exe\" \"" + folder + L"\" setup.exe \"" +
                        result + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    for (DWORD waited = 0; !test::Exists(result + L".ready") && waited < kReadyWaitMs; waited += 10) {
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    return process.hProcess;
}

}  // namespace

TEST_F(RewrittenFileTest, AFileRewrittenWithItsTimesPutBackNeverRuns) {
    const struct {
        const char* name;
        const char* caseName;  // in the address: the server's log shows its requests
        bool https;
        std::wstring keys;
    } cases[] = {
        {"MD5", "rewritten-md5", false, L"MD5=" + test::ServedMd5("installer.exe") + L"\n"},
        {"SHA256", "rewritten-sha256", false, L"SHA256=" + test::ServedSha256("installer.exe") + L"\n"},
        // Nothing configured to check: the bytes that came over TLS must still be the ones held.
        {"https without a digest", "rewritten-tls", true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::DeleteRegTree(HKEY_CURRENT_USER, kValueKey);
        Package package;
        // Each run its own requests in the server's log.
        const std::string caseName = c.caseName + std::to_string(GetCurrentProcessId());
        const std::wstring path = L"/installer.exe?case=" + test::Utf8ToWide(caseName);
        package.WriteIni(L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
                         L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" +
                         (c.https ? servers_.HttpsUrl(path) : servers_.HttpUrl(path)) +
                         L"\nFolder=swap?setup.exe\n" + c.keys + L"Options=m\nNoUiCommandLine=--set-hkcu " +
                         kValueKey + L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                         L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n");
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl\\swap").c_str(), nullptr));
        const std::wstring result = package.path(L"rewriter.txt");
        HANDLE rewriter = StartRewriter(package.path(L"dl\\swap"), result);
        ASSERT_NE(rewriter, nullptr);
        ASSERT_TRUE(test::Exists(result + L".ready"));
        const e2e::RunResult run = package.Run();
        // A rewriter still waiting saw nothing: that fails the row below.
        if (WaitForSingleObject(rewriter, 5000) != WAIT_OBJECT_0) TerminateProcess(rewriter, 1);
        CloseHandle(rewriter);
        ASSERT_TRUE(run.finished);
        // One whole fetch: a refused file is not fetched again in the same run.
        EXPECT_EQ(test::NginxRequests("case=" + caseName).size(), 1u);
        const std::string outcome = test::ReadBytes(result);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        const std::wstring file = package.path(L"dl\\swap\\setup.exe");
        if (outcome == "rewrote") {
            // It got in before the hold: the file held is not the one that came.
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Download completed succesfully.",
                                                     L"Downloaded file was rejected.(Invalid size or MD5)."}));
            EXPECT_FALSE(e2e::ContainsInOrder(lines, {L"Downloaded file was accepted."}));
            EXPECT_FALSE(e2e::ContainsInOrder(lines, {L"Launching file:" + file}));
            EXPECT_EQ(run.exitCode, 1u);
            EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
        } else {
            // Shut out by the hold (32: sharing violation): the checked file runs.
            EXPECT_EQ(outcome, "refused=32");
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Downloaded file was accepted.", L"Launching file:" + file,
                                                     L"Return code of launched file:0"}));
            EXPECT_EQ(run.exitCode, 0u);
            EXPECT_TRUE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
        }
    }
}
