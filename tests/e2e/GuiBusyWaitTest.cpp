// Cancel in basic UI mode while the chainer waits out a busy server's Retry-After: the wait ends
// at once and the run goes to its end. Runs only in the GUI sandbox (scripts/gui-sandbox.sh),
// with the network test servers.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

#include <algorithm>
#include <cstdio>

#include "support/GuiSandbox.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kTitle = L"Vandrel Prerequisites Setup";
const std::wstring kBusyLine = L"Server busy, retrying in 100 seconds.";

class GuiBusyWaitTest : public e2e::ServedEndToEndTest {
protected:
    void SetUp() override {
        if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
        ServedEndToEndTest::SetUp();
    }

    static DWORD Drive(const std::wstring& arguments) {
        return test::RunCommand(L"\"" + test::BinaryFolder() + L"\\WindowDriver.exe\" " + arguments, 120000);
    }
};

}  // namespace

// The server answers 503 with "Retry-After: 100" once; Cancel comes while the chainer waits. The
// download ends as cancelled, the next one is not started, and the run ends with its usual
// lines long before the 100 seconds are out (the time from the click is printed, not checked).
TEST_F(GuiBusyWaitTest, CancelEndsTheWaitForABusyServer) {
    const std::wstring tag = L"gui-busy-cancel-" + std::to_wstring(GetCurrentProcessId());
    Package package;
    const std::wstring search = L"SearchType1=2\nSearchString1=HKCU\\Software\\VandrelTests\\GuiBusy\\";
    package.WriteIni(L"[GeneralOptions]\nOptions=b\nExtractionFolder=" + package.folder() + L"\nDownloadFolder=" +
                     package.path(L"dl") + L"\n[PREREQUISITES]\nApp1=Runtime\nApp2=Tools\n[App1]\nUrl=" +
                     servers_.ScriptedUrl(L"/busy/1/503/s100/3000/" + tag + L"/f.exe") + L"\nFolder=busy\n" + search +
                     L"Runtime\nVerMin1=1.0\n[App2]\nUrl=" + servers_.HttpUrl(L"/small.bin?case=" + tag + L"-next") +
                     L"\n" + search + L"Tools\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n");
    HANDLE process = package.Start();
    EXPECT_EQ(Drive(L"wait-text \"" + kTitle + L"\" 1034 \"Downloading Runtime\" 60000"), 0u);
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting && WaitForSingleObject(process, 100) == WAIT_TIMEOUT; ++i) {
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        waiting = std::find(lines.begin(), lines.end(), kBusyLine) != lines.end();
    }
    EXPECT_TRUE(waiting) << "the chainer was to wait for the busy server";
    const DWORD clicked = GetTickCount();
    EXPECT_EQ(Drive(L"click \"" + kTitle + L"\" 2 60000"), 0u);
    // Well below the 100 s wait: a run still waiting then fails here, and is ended.
    const DWORD code = package.Finish(process, 60000);
    const bool ended = code != e2e::kStillRunning;
    std::printf("the run ended %lu ms after Cancel\n", GetTickCount() - clicked);
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Starting download of:Runtime", kBusyLine, L"Download failed. Error:-536870904",
                                      L"Download was canceled.",
                                      L"After running prerequisites we have:  Reboot was required=false"}));
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(tag)).size(), 1u) << "the busy server was not asked again";
    EXPECT_TRUE(test::NginxRequests(test::WideToUtf8(tag) + "-next").empty()) << "the next download was not to start";
    EXPECT_FALSE(test::Exists(package.path(L"dl\\busy\\f.exe")));
}
