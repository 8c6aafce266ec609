// Silent runs that find their prerequisite's file already in the download folder, where any
// program of the user could have put it: it runs only when it passes the checks of a fresh
// download, and one that fails is deleted and fetched again; the file that runs cannot be
// changed, removed or replaced while its installer runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\PresentFile";
constexpr const wchar_t* kProductCode = L"{686ACE4B-A3F0-4332-BFFE-732F89326934}";

std::wstring Config(const Package& package, const std::wstring& url, const std::wstring& section) {
    return L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
           L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" + url + L"\n" + section +
           L"[PREREQ_CHAINER]\nLogFile=run.log\n";
}

// The recording installer, found once it has written its value.
std::wstring InstallsItself(const std::wstring& commandLine = L"") {
    return L"Options=m\nNoUiCommandLine=" + commandLine + L"--set-hkcu " + kValueKey +
           L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\Runtime\nVerMin1=1.0\n";
}

class PresentFileTest : public e2e::ServedEndToEndTest {
protected:
    PresentFileTest() : ServedEndToEndTest(kValueKey) {}
    void CleanUp() override {
        ServedEndToEndTest::CleanUp();
        test::RunCommand(std::wstring(L"msiexec.exe /x ") + kProductCode + L" /qn", 60000);
    }
};

}  // namespace

TEST_F(PresentFileTest, APresentFileRunsOnlyWhenItPassesTheChecksOfAFreshDownload) {
    const std::wstring installer = test::BinaryFolder() + L"\\RecordingInstaller.exe";
    const struct {
        const char* name;
        const char* caseName;  // in the address; the server's log tells whether it was asked for
        bool https;
        std::wstring section;
        bool plantedIsTheInstaller;  // else a few bytes that are no program
        bool passes;
        size_t requests;
        DWORD exitCode;
        bool installed;
    } cases[] = {
        {"wrong digest: deleted, fetched again, installed", "present-wrong", false, InstallerMd5(), false, false, 1,
         0, true},
        // Nothing vouches for it, however it got there: it is fetched and rejected as any such
        // download is, and nothing runs.
        {"plain http without a digest: never launched", "present-nodigest", false, L"", true, false, 1, 1, false},
        {"right digest: installed, nothing fetched", "present-right", false, InstallerMd5(), true, true, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        const std::wstring path = L"/installer.exe?case=" + test::Utf8ToWide(c.caseName);
        const std::wstring url = c.https ? servers_.HttpsUrl(path) : servers_.HttpUrl(path);
        package.WriteIni(Config(package, url, L"Folder=present?setup.exe\n" + c.section + InstallsItself()));
        const std::wstring file = package.path(L"dl\\present\\setup.exe");
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl\\present").c_str(), nullptr));
        if (c.plantedIsTheInstaller) {
            ASSERT_TRUE(CopyFileW(installer.c_str(), file.c_str(), FALSE));
        } else {
            test::WriteBytes(file, "tampered");
        }
        const e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(test::NginxRequests(std::string("case=") + c.caseName).size(), c.requests);
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey), c.installed);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        // Checked once: the launch finds the file the download phase holds.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Present file passed the download checks:" + file),
                  c.passes ? 1 : 0);
        if (c.passes) {
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Present file passed the download checks:" + file,
                                                     L"Launching file:" + file, L"Return code of launched file:0"}));
            EXPECT_FALSE(e2e::ContainsInOrder(lines, {L"Starting download of:Runtime"}));
        } else {
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Present file failed the download checks:" + file,
                                                     L"Starting download of:Runtime",
                                                     L"Download completed succesfully."}));
        }
        if (c.installed) {
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Launching file:" + file, L"Return code of launched file:0"}));
        } else {
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Downloaded file was rejected.(Invalid size or MD5)."}));
            EXPECT_FALSE(e2e::ContainsInOrder(lines, {L"Launching file:" + file}));
            EXPECT_FALSE(test::Exists(file + L".calls")) << "the planted installer ran";
        }
    }
}

// A package or a script is read by its host process (msiexec, cmd.exe) after that process has
// started, while the chainer still holds it.
TEST_F(PresentFileTest, AHeldPackageOrScriptIsReadByItsHost) {
    const std::wstring search = L"SearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\Runtime\nVerMin1=1.0\n";
    const struct {
        const char* name;
        const wchar_t* fileName;
        std::wstring section;
        bool script;  // else the package fixture
    } cases[] = {
        {"windows installer package", L"InstallFixture.msi",
         std::wstring(L"NoUiCommandLine=/qn\nSearchType1=3\nSearchString1=") + kProductCode + L"\nVerMin1=1.4\n",
         false},
        {"batch file", L"setup.cmd", search, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        const std::wstring url = servers_.HttpsUrl(std::wstring(L"/") + c.fileName + L"?case=present-host");
        package.WriteIni(Config(package, url, std::wstring(L"Folder=present?") + c.fileName + L"\nOptions=m\n" + c.section));
        const std::wstring file = package.path(std::wstring(L"dl\\present\\") + c.fileName);
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl\\present").c_str(), nullptr));
        if (c.script) {
            test::WriteBytes(file, "@reg add HKCU\\" + test::WideToUtf8(kValueKey) +
                                       " /v Runtime /d 2.0 /f >nul\r\n@exit /b 0\r\n");
        } else {
            ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\fixtures\\install\\InstallFixture.msi").c_str(),
                                  file.c_str(), FALSE));
        }
        const e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(test::NginxRequests("case=present-host").empty());
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                         {L"Present file passed the download checks:" + file, L"Launching file:" + file,
                                          L"Return code of launched file:0",
                                          L"Search result:An acceptable version was found."}));
    }
}

// The installer's own file cannot be renamed away or deleted while it runs, so that nothing can
// be put in its place; from the package, where nothing holds it, the same rename succeeds.
// (Writing to a running program is refused by Windows itself in both cases.)
TEST_F(PresentFileTest, TheFileOfARunningDownloadedInstallerCannotBeSwapped) {
    const struct {
        const char* name;
        bool downloaded;
        const char* own;
    } cases[] = {
        {"downloaded: held", true, "write=32 rename=32 delete=32\r\n"},
        {"from the package: not held", false, "write=32 rename=0 delete=5\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        const std::wstring install = InstallsItself(L"--try-own-file ");
        std::wstring file;
        if (c.downloaded) {
            package.WriteIni(Config(package, servers_.HttpsUrl(L"/installer.exe?case=present-held"),
                                    L"Folder=present?setup.exe\n" + install));
            file = package.path(L"dl\\present\\setup.exe");
        } else {
            package.AddTool(L"RecordingInstaller.exe", L"rec.exe");
            std::wstring config = Config(package, L"", install);
            config.replace(config.find(L"Url=\n"), 5, L"SetupFile=rec.exe\n");
            config.replace(config.find(L"[PREREQUISITES]"), 0, L"ExtractionFolder=" + package.folder() + L"\n");
            package.WriteIni(config);
            file = package.path(L"rec.exe");
        }
        const e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(test::ReadBytes(file + L".own"), c.own);
    }
}
