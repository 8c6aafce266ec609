// ExactSize where no server announces a length, so that the transfer has nothing to refuse
// before the data: an HTTP answer without Content-Length and an FTP transfer (no size is
// announced under Wine). The digest is right in every row; a size one below the file's own
// stops the transfer when the data passes it, one above is refused by the check after the
// download, the exact size is accepted.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\UnannouncedSize";

class UnannouncedSizeTest : public e2e::ServedEndToEndTest {
protected:
    UnannouncedSizeTest() : ServedEndToEndTest(kValueKey) {}
};

}  // namespace

TEST_F(UnannouncedSizeTest, TheDownloadedFilesOwnSizeDecides) {
    const std::uint32_t size = static_cast<std::uint32_t>(
        test::ReadBytes(test::NetFixtureFolder() + L"\\www\\installer.exe").size());
    ASSERT_GT(size, 1000u);
    const std::wstring md5 = test::ServedMd5("installer.exe");
    ASSERT_FALSE(md5.empty());
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    const struct {
        const char* source;
        std::wstring url;
    } sources[] = {
        {"http without Content-Length", servers_.ScriptedUrl(L"/unannounced/installer.exe/case-" + pid)},
        {"ftp", servers_.FtpUrl(servers_.ftp, L"/installer.exe")},
    };
    for (const auto& source : sources) {
        for (int delta : {-1, 0, 1}) {
            SCOPED_TRACE(std::string(source.source) + ", ExactSize " + std::to_string(delta) + " from the file's");
            CleanUp();
            Package package;
            package.WriteIni(L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
                             L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" + source.url +
                             L"\nFolder=sized?installer.exe\nMD5=" + md5 +
                             L"\nExactSize=" + std::to_wstring(static_cast<long long>(size) + delta) +
                             L"\nOptions=m\nNoUiCommandLine=--set-hkcu " + kValueKey +
                             L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                             L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n");
            e2e::RunResult run = package.Run();
            ASSERT_TRUE(run.finished);
            const bool accepted = delta == 0;
            EXPECT_EQ(run.exitCode, accepted ? 0u : 1u);
            EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey), accepted);
            // Past ExactSize nothing more is written; a file that ends short is the check's to refuse.
            const std::vector<std::wstring> outcome =
                delta < 0 ? std::vector<std::wstring>{L"Download failed. Error:-536870877"}
                          : std::vector<std::wstring>{L"Download completed succesfully.",
                                                      accepted ? L"Downloaded file was accepted."
                                                               : L"Downloaded file was rejected.(Invalid size or MD5)."};
            std::vector<std::wstring> expected{L"Starting download of:Runtime"};
            expected.insert(expected.end(), outcome.begin(), outcome.end());
            expected.push_back(L"After running prerequisites we have:  Reboot was required=false");
            EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")), expected));
            // Installed and removed, or refused and deleted.
            const std::wstring file = package.path(L"dl\\sized\\installer.exe");
            EXPECT_FALSE(test::Exists(file));
            EXPECT_FALSE(test::Exists(file + L".part"));
        }
    }
}
