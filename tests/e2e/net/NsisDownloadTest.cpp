// Installers made with NSIS (tests/fixtures/nsis), downloaded over HTTPS with their digests
// and run silently with /S: success installs and is found, the installer's own error code
// fails the run, and a second run finds everything and downloads nothing.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\Nsis";

std::wstring Config(const Package& package, const std::wstring& name, const std::wstring& url) {
    return L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") + L"\n[PREREQUISITES]\nApp1=" + name +
           L"\n[App1]\nUrl=" + url + L"\nFolder=nsis\nMD5=" + test::ServedMd5(test::WideToUtf8(name) + ".exe") +
           L"\nSHA256=" + test::ServedSha256(test::WideToUtf8(name) + ".exe") +
           L"\nOptions=m\nNoUiCommandLine=/S\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\" + name +
           L"\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n";
}

class NsisDownloadTest : public e2e::ServedEndToEndTest {
protected:
    NsisDownloadTest() : ServedEndToEndTest(kValueKey) {}
};

}  // namespace

TEST_F(NsisDownloadTest, DownloadedInstallersAreCheckedRunWithSlashSAndJudgedByTheirExitCode) {
    const struct {
        const wchar_t* name;
        DWORD returnCode;
        DWORD exitCode;
        bool installed;
    } cases[] = {{L"NsisOk", 0, 0, true}, {L"NsisFails", 23, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.name));
        ASSERT_EQ(test::ServedSha256(test::WideToUtf8(c.name) + ".exe").size(), 64u);
        CleanUp();
        Package package;
        const std::string tag = "e2e-nsis-" + test::WideToUtf8(c.name);
        const std::wstring config = Config(package, c.name, servers_.HttpsUrl(std::wstring(L"/") + c.name +
                                                                              L".exe?case=" + test::Utf8ToWide(tag)));
        package.WriteIni(config);
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::wstring installer = package.path(L"dl\\nsis\\" + std::wstring(c.name) + L".exe");
        EXPECT_EQ(test::ReadBytes(installer + L".calls"), "\"" + test::WideToUtf8(installer) + "\" /S\r\n");
        DWORD type = 0;
        std::string data;
        EXPECT_EQ(test::ReadRegValue(HKEY_CURRENT_USER, kValueKey, c.name, type, data), c.installed);
        EXPECT_TRUE(e2e::ContainsInOrder(
            e2e::ReadLogLines(package.path(L"run.log")),
            {L"Search result:No acceptable version found. It must be downloaded.", L"Starting download of:" + std::wstring(c.name),
             L"Download completed succesfully.", L"Downloaded file was accepted.", L"Launching file:" + installer,
             L"Return code of launched file:" + std::to_wstring(c.returnCode),
             L"After running prerequisites we have:  Reboot was required=false"}));
        // The downloaded installer is removed at the end, whatever it returned.
        EXPECT_FALSE(test::Exists(installer));
        EXPECT_EQ(test::NginxRequests(tag).size(), 1u);
        if (!c.installed) continue;

        package.WriteIni(config);
        run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(test::NginxRequests(tag).size(), 1u);
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                         {L"Search result:An acceptable version was found.",
                                          L"No prerequisite must be installed."}));
    }
}
