// Silent runs that download their prerequisites from the test servers, check them, install
// them and clean up after themselves; a run killed in the middle of a transfer and the next
// run that resumes it; a second run that finds everything installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\Download";

struct Download {
    std::wstring name;
    std::wstring url;
    std::wstring section;  // further keys of its section
};

// A silent run whose downloads go to <package>\dl.
std::wstring Config(const Package& package, const std::vector<Download>& apps, const std::wstring& general = L"") {
    std::wstring text = L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") + L"\n" + general +
                        L"[PREREQUISITES]\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"App" + std::to_wstring(i + 1) + L"=" + apps[i].name + L"\n";
    for (size_t i = 0; i < apps.size(); ++i)
        text += L"[App" + std::to_wstring(i + 1) + L"]\nUrl=" + apps[i].url + L"\n" + apps[i].section;
    return text + L"[PREREQ_CHAINER]\nLogFile=run.log\n";
}

// The recording installer, found once it has written its value.
std::wstring InstallsItself(const std::wstring& name) {
    return L"Options=m\nNoUiCommandLine=--set-hkcu " + kValueKey + L" " + name + L" 2.0\nSearchType1=2\nSearchString1=HKCU\\" +
           kValueKey + L"\\" + name + L"\nVerMin1=1.0\n";
}

class DownloadTest : public e2e::ServedEndToEndTest {
protected:
    DownloadTest() : ServedEndToEndTest(kValueKey) {}
};

}  // namespace

// Downloaded, checked, installed and found by the final check; the download is removed at the
// end. Plain HTTP needs the MD5; HTTPS is accepted on its certificate alone.
TEST_F(DownloadTest, ADownloadedInstallerIsCheckedInstalledAndRemoved) {
    const struct {
        const char* name;
        std::wstring url;
        std::wstring md5;
    } cases[] = {
        {"http with md5", servers_.HttpUrl(L"/installer.exe?case=e2e-http"), InstallerMd5()},
        {"https without md5", servers_.HttpsUrl(L"/installer.exe?case=e2e-https"), L""},
        {"http redirected to https", servers_.HttpUrl(L"/to-https/installer.exe?case=e2e-up"), InstallerMd5()},
        {"https with sha256", servers_.HttpsUrl(L"/installer.exe?case=e2e-sha"), InstallerSha256()},
        {"http with sha256 alone", servers_.HttpUrl(L"/installer.exe?case=e2e-http-sha"), InstallerSha256()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIni(Config(package, {{L"Runtime", c.url, L"Folder=tools\n" + c.md5 + InstallsItself(L"Runtime")}}));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        const std::wstring installer = package.path(L"dl\\tools\\installer.exe");
        EXPECT_TRUE(e2e::ContainsInOrder(
            e2e::ReadLogLines(package.path(L"run.log")),
            {L"Search result:No acceptable version found. It must be downloaded.",
             L"Starting installing prerequisites in silent mode.", L"Starting download of:Runtime",
             L"Download completed succesfully.", L"Downloaded file was accepted.", L"Launching file:" + installer,
             L"Return code of launched file:0", L"Search result:An acceptable version was found.",
             L"After running prerequisites we have:  Reboot was required=false"}));
        EXPECT_FALSE(test::Exists(installer));
        EXPECT_FALSE(test::Exists(installer + L".part"));
        // What the installer wrote beside itself is the only thing left.
        EXPECT_EQ(test::ListFolder(package.path(L"dl\\tools")), std::vector<std::wstring>{L"installer.exe.calls"});
    }
}

// The second run finds the prerequisite installed and fetches nothing.
TEST_F(DownloadTest, ASecondRunFindsEverythingAndDownloadsNothing) {
    Package package;
    const std::wstring url = servers_.HttpUrl(L"/installer.exe?case=e2e-second");
    package.WriteIni(Config(package, {{L"Runtime", url, InstallerMd5() + InstallsItself(L"Runtime")}}));
    e2e::RunResult first = package.Run();
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, 0u);
    EXPECT_EQ(test::NginxRequests("case=e2e-second").size(), 1u);

    // The run's clean-up removed its configuration file.
    package.WriteIni(Config(package, {{L"Runtime", url, InstallerMd5() + InstallsItself(L"Runtime")}}));
    e2e::RunResult second = package.Run();
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(test::NginxRequests("case=e2e-second").size(), 1u);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Search result:An acceptable version was found.",
                                             L"No prerequisite must be installed."}));
}

// A run killed while the file arrives leaves its ".part"; the next run asks only for the rest
// (here from a faster address to the same local file), installs the whole and tells in its
// result where it went on and how much it fetched.
TEST_F(DownloadTest, APartialFileOfAKilledRunIsResumedByTheNextRun) {
    Package package;
    const std::wstring section = L"Folder=resumed?setup.exe\n" + InstallerMd5() + InstallsItself(L"Runtime");
    const std::wstring partial = package.path(L"dl\\resumed\\setup.exe.part");
    package.WriteIni(Config(package, {{L"Runtime", servers_.HttpUrl(L"/slow/installer.exe?case=e2e-killed"), section}}));
    HANDLE process = package.Start();
    for (int i = 0; i < 600; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(partial.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0) break;
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) break;
    }
    TerminateProcess(process, 0xDEAD);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    const std::string kept = test::ReadBytes(partial);
    ASSERT_FALSE(kept.empty());

    package.WriteIni(Config(package, {{L"Runtime", servers_.HttpUrl(L"/installer.exe?case=e2e-resumed"), section}}) +
                     L"ResultFile=result.json\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    const std::vector<std::string> requests = test::NginxRequests("case=e2e-resumed");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find(" 206 \"bytes=" + std::to_string(kept.size()) + "-\""), std::string::npos)
        << requests[0];
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Downloaded file was accepted.",
                                      L"Launching file:" + package.path(L"dl\\resumed\\setup.exe"),
                                      L"Return code of launched file:0"}));
    const std::vector<std::string> checked = e2e::CheckResultFile(package.path(L"result.json"));
    ASSERT_FALSE(checked.empty());
    ASSERT_EQ(checked[0], "valid") << (checked.size() > 1 ? checked[1] : "");
    const auto fact = std::find_if(checked.begin(), checked.end(),
                                   [](const std::string& line) { return line.starts_with("download Runtime "); });
    ASSERT_NE(fact, checked.end()) << test::ReadBytes(package.path(L"result.json"));
    unsigned long long bytes = 0, resumedAt = 0, fetched = 0;
    ASSERT_EQ(std::sscanf(fact->c_str(), "download Runtime bytes %llu resumedAt %llu fetched %llu", &bytes, &resumedAt,
                          &fetched),
              3)
        << *fact;
    EXPECT_EQ(resumedAt, kept.size());
    EXPECT_EQ(resumedAt + fetched, bytes) << *fact;
}

// Downloads that must not be installed: the run logs the failure or the rejection, installs
// nothing and fails the final check.
TEST_F(DownloadTest, AFileThatCannotBeTrustedIsNeverInstalled) {
    const struct {
        const char* name;
        std::wstring url;
        std::wstring md5;
        std::wstring line;
    } cases[] = {
        {"untrusted certificate", servers_.UntrustedUrl(L"/installer.exe"), L"", L"Download failed. Error:12045"},
        {"https redirected to http", servers_.HttpsUrl(L"/to-http/installer.exe"), L"", L"Download failed. Error:12040"},
        {"plain http without md5", servers_.HttpUrl(L"/installer.exe?case=e2e-nomd5"), L"",
         L"Downloaded file was rejected.(Invalid size or MD5)."},
        {"https with a wrong sha256", servers_.HttpsUrl(L"/installer.exe?case=e2e-badsha"),
         InstallerMd5() + L"SHA256=" + test::ServedSha256("big.bin") + L"\n",
         L"Downloaded file was rejected.(Invalid size or MD5)."},
        {"a server that drops every connection", servers_.ScriptedUrl(L"/drop/e2e/installer.exe"), InstallerMd5(),
         L"Downloaded file was rejected.(Invalid size or MD5)."},
        {"a server whose bodies never come", servers_.ScriptedUrl(L"/headers-only/5000/e2e/installer.exe"),
         InstallerMd5(), L"Download failed. Error:-536870897"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIni(Config(package, {{L"Runtime", c.url, c.md5 + InstallsItself(L"Runtime")}}));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1u);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Starting download of:Runtime", c.line,
                                                 L"After running prerequisites we have:  Reboot was required=false"}));
        for (const std::wstring& line : lines) EXPECT_EQ(line.find(L"Launching file:"), std::wstring::npos) << line;
        EXPECT_FALSE(test::Exists(package.path(L"dl\\installer.exe")));
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
    }
}

// FTP: a run resumes a partial file of 1 MiB with "REST 1048576" where the server honours it and
// fetches the whole file again where it does not; either way the digest is checked and the
// installer runs. Without an MD5 nothing fetched over FTP is run, and a refused login installs
// nothing and never shows the URL's password.
TEST_F(DownloadTest, FtpDownloadsResumeAreVerifiedAndNeverRunUnchecked) {
    const std::wstring md5 = L"MD5=" + test::ServedMd5("big-installer.exe") + L"\n";
    const std::string whole = test::ReadBytes(test::NetFixtureFolder() + L"\\www\\big-installer.exe");
    ASSERT_GT(whole.size(), 1048576u);
    const struct {
        const char* name;
        int port;
        const char* server;
        std::wstring credentials;
        std::wstring md5;
        bool installed;
        std::string reply;  // the reply to REST, when one is sent
    } cases[] = {
        {"rest honoured", servers_.ftp, "ftp", L"", md5, true, "-> 350 Restarting at position 1048576."},
        {"rest refused", servers_.ftpNoRest, "ftpnorest", L"", md5, true, "-> 502 Command not implemented."},
        // Nothing could tell a spliced file: the partial file is not continued (no REST).
        {"no md5", servers_.ftp, "ftp", L"", L"", false, ""},
        {"login refused", servers_.ftpAuth, "ftpauth", L"a%20b:secret-word@", md5, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        const std::wstring url = L"ftp://" + c.credentials + L"127.0.0.1:" + std::to_wstring(c.port) +
                                 L"/big-installer.exe";
        const std::wstring installer = package.path(L"dl\\ftp\\setup.exe");
        package.WriteIni(Config(package, {{L"Runtime", url, L"Folder=ftp?setup.exe\n" + c.md5 + InstallsItself(L"Runtime")}}));
        ::CreateDirectoryW(package.path(L"dl").c_str(), nullptr);
        ::CreateDirectoryW(package.path(L"dl\\ftp").c_str(), nullptr);
        test::WriteBytes(installer + L".part", whole.substr(0, 1048576));

        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.installed ? 0u : 1u);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey), c.installed);
        std::vector<std::wstring> expected{L"Starting download of:Runtime"};
        if (c.installed) {
            expected.insert(expected.end(), {L"Download completed succesfully.", L"Downloaded file was accepted.",
                                             L"Launching file:" + installer, L"Return code of launched file:0"});
        } else if (c.md5.empty()) {
            expected.insert(expected.end(), {L"Download completed succesfully.",
                                             L"Downloaded file was rejected.(Invalid size or MD5)."});
        }
        EXPECT_TRUE(e2e::ContainsInOrder(lines, expected));
        for (const std::wstring& line : lines) EXPECT_EQ(line.find(L"secret-word"), std::wstring::npos) << test::WideToUtf8(line);

        if (c.md5.empty()) {
            const std::vector<std::string> session = test::FtpSession(c.server, "/big-installer.exe");
            EXPECT_FALSE(session.empty());
            for (const std::string& line : session) EXPECT_FALSE(line.starts_with("<- REST")) << line;
        }
        if (!c.reply.empty()) {
            const std::vector<std::string> session = test::FtpSession(c.server, "/big-installer.exe");
            const auto rest = std::find(session.begin(), session.end(), "<- REST 1048576");
            ASSERT_NE(rest, session.end());
            ASSERT_NE(rest + 1, session.end());
            EXPECT_EQ(rest[1], c.reply);
        }
        if (!c.installed && c.md5.empty()) {
            // A rejected file is deleted.
            EXPECT_FALSE(test::Exists(installer));
            EXPECT_FALSE(test::Exists(installer + L".part"));
        }
        if (!c.installed && !c.md5.empty()) {
            // A transfer that never started keeps the partial file for the next run.
            EXPECT_EQ(test::ReadBytes(installer + L".part").size(), 1048576u);
        }
    }
}
