// Servers that would hold a silent run for ever: one that accepts the request and never
// answers, one that redirects to itself. Each run must give up the download, fail the
// mandatory prerequisite and end.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\DownloadWaitLimit";

bool StartsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

class DownloadWaitLimitTest : public e2e::ServedEndToEndTest {
protected:
    DownloadWaitLimitTest() : ServedEndToEndTest(kValueKey) {}
};

}  // namespace

TEST_F(DownloadWaitLimitTest, ASendNeverAnsweredAndARedirectLoopEndTheRun) {
    const std::wstring tag = L"wait-limit-" + std::to_wstring(GetCurrentProcessId());
    const struct {
        const char* name;
        std::wstring kind;
        std::wstring cause;  // how the log names why the download failed
        size_t mostRequests;
    } cases[] = {
        // 12002: the time-out, after the 30 s that a stalled read is given too.
        {"send never answered", L"hang", L"Download failed. Error:12002", 1},
        // 12156: the redirect failure, after the first request and ten redirects followed.
        {"redirect loop", L"loop", L"Download failed. Error:12156", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        const std::wstring segment = tag + L"-" + c.kind;
        Package package;
        package.WriteIni(L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
                         L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" +
                         servers_.ScriptedUrl(L"/" + c.kind + L"/" + segment + L"/f.exe") +
                         L"\nFolder=limit\nOptions=m\nNoUiCommandLine=--set-hkcu " + kValueKey +
                         L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                         L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n");
        e2e::RunResult run = package.Run(180000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1u);
        const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
        bool named = false;
        for (const std::wstring& line : log) named = named || StartsWith(line, c.cause);
        EXPECT_TRUE(named) << "no line starting with " << test::WideToUtf8(c.cause);
        EXPECT_TRUE(e2e::ContainsInOrder(log, {L"Starting download of:Runtime",
                                               L"After running prerequisites we have:  Reboot was required=false"}));
        const size_t requests = test::ScriptedRequests(test::WideToUtf8(segment)).size();
        EXPECT_GE(requests, 1u);
        EXPECT_LE(requests, c.mostRequests);
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
    }
}
