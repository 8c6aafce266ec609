// Cancel in basic UI mode while the transfer waits on WinINet for something that does not come:
// the run must still end (log, final check, exit code) within seconds. Runs only in the GUI
// sandbox (scripts/gui-sandbox.sh), with the network test servers.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

#include <cstdio>
#include <functional>

#include "support/GuiSandbox.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kTitle = L"Vandrel Prerequisites Setup";
constexpr const wchar_t* kCancelButton = L"2";
constexpr const wchar_t* kWait = L"60000";

DWORD Drive(const std::wstring& arguments) {
    return test::RunCommand(L"\"" + test::BinaryFolder() + L"\\WindowDriver.exe\" " + arguments, 120000);
}

size_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

std::wstring Search(const std::wstring& name) {
    return L"SearchType1=2\nSearchString1=HKCU\\Software\\VandrelTests\\GuiCancel\\" + name + L"\nVerMin1=1.0\n";
}

bool WaitUntil(const std::function<bool()>& reached, HANDLE process) {
    for (int i = 0; i < 300; ++i) {
        if (reached()) return true;
        if (WaitForSingleObject(process, 100) != WAIT_TIMEOUT) return false;
    }
    return false;
}

class GuiCancelTest : public e2e::ServedEndToEndTest {
protected:
    void SetUp() override {
        if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
        ServedEndToEndTest::SetUp();
    }
};

}  // namespace

// A read that stalls after the first bytes, a send that the server never answers, an FTP
// open whose reply comes a minute later and an FTP data connection that goes silent: Cancel ends the transfer with the cancel code, the next
// download is not started and the run goes on to its end with 0, without waiting for WinINet.
TEST_F(GuiCancelTest, CancelEndsTheRunWhateverTheTransferWaitsFor) {
    const std::wstring tag = L"gui-cancel-wait-" + std::to_wstring(GetCurrentProcessId());
    const std::string tagText = test::WideToUtf8(tag);
    const std::string ftpPath = "/late-open/60/big.bin/" + tagText;
    const struct {
        const char* name;
        std::wstring url;
        std::function<bool(const Package&)> pending;  // the operation is in flight now
    } cases[] = {
        {"stalled read", servers_.ScriptedUrl(L"/stall/1000/300000/" + tag + L"-read/f.exe"),
         [](const Package& package) { return FileSize(package.path(L"dl\\cancel\\f.exe.part")) >= 1000; }},
        {"send never answered", servers_.ScriptedUrl(L"/hang/" + tag + L"-send/f.exe"),
         [&](const Package&) { return !test::ScriptedRequests(tagText + "-send").empty(); }},
        {"late FTP open", servers_.FtpUrl(servers_.ftp, test::Utf8ToWide(ftpPath)),
         [&](const Package&) { return !test::FtpSession("ftp", ftpPath).empty(); }},
        // Wine's data-available check of the stalled data connection waits on its thread.
        {"stalled FTP data", servers_.FtpUrl(servers_.ftp, L"/stall/1000/big.bin/" + tag + L"-ftp-data/f.exe"),
         [](const Package& package) { return FileSize(package.path(L"dl\\cancel\\f.exe.part")) >= 1000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Package package;
        package.WriteIni(L"[GeneralOptions]\nOptions=b\nExtractionFolder=" + package.folder() +
                         L"\nDownloadFolder=" + package.path(L"dl") + L"\n[PREREQUISITES]\nApp1=Runtime\nApp2=Tools\n[App1]\nUrl=" +
                         c.url + L"\nFolder=cancel\n" + Search(L"Runtime") + L"[App2]\nUrl=" +
                         servers_.HttpUrl(L"/small.bin?case=" + tag + L"-next") + L"\n" + Search(L"Tools") +
                         L"[PREREQ_CHAINER]\nLogFile=run.log\n");
        HANDLE process = package.Start();
        EXPECT_EQ(Drive(L"wait-text \"" + kTitle + L"\" 1034 \"Downloading Runtime\" " + kWait), 0u);
        EXPECT_TRUE(WaitUntil([&] { return c.pending(package); }, process));
        const DWORD clicked = GetTickCount();
        EXPECT_EQ(Drive(L"click \"" + kTitle + L"\" " + kCancelButton + L" " + kWait), 0u);
        // A run that hangs after the dialog has gone fails here, and is ended.
        const DWORD code = package.Finish(process, 60000);
        const bool ended = code != e2e::kStillRunning;
        std::printf("%s: the run ended %lu ms after Cancel\n", c.name, GetTickCount() - clicked);
        EXPECT_TRUE(ended);
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                         {L"Starting download of:Runtime", L"Download failed. Error:-536870904",
                                          L"Download was canceled.",
                                          L"After running prerequisites we have:  Reboot was required=false"}));
        EXPECT_TRUE(test::NginxRequests(tagText + "-next").empty()) << "the next download was not to start";
        CleanUp();
    }
}
