// Silent runs that find their prerequisite's file already in the download folder, where any
// program of the user could have put it: it runs only when it passes the checks of a fresh
// download, and one that fails is deleted and fetched again; the file that runs cannot be
// changed, removed or replaced while its installer runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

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

std::wstring Md5Of(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    BYTE digest[16];
    DWORD length = sizeof digest;
    std::wstring text;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_MD5, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
        for (BYTE b : digest) text += {L"0123456789abcdef"[b >> 4], L"0123456789abcdef"[b & 15]};
    }
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
    return text;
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
        // TLS vouches for the bytes on the wire, not for what lies in a folder others write to.
        {"https without a digest: fetched again, installed", "present-https-nodigest", true, L"", true, false, 1, 0,
         true},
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
        const std::string planted =
            c.script ? "@reg add HKCU\\" + test::WideToUtf8(kValueKey) + " /v Runtime /d 2.0 /f >nul\r\n@exit /b 0\r\n"
                     : test::ReadBytes(test::BinaryFolder() + L"\\fixtures\\install\\InstallFixture.msi");
        const std::wstring url = servers_.HttpsUrl(std::wstring(L"/") + c.fileName + L"?case=present-host");
        // Only a digest vouches for a file found in place.
        package.WriteIni(Config(package, url, std::wstring(L"Folder=present?") + c.fileName + L"\nOptions=m\nMD5=" +
                                                  Md5Of(planted) + L"\n" + c.section));
        const std::wstring file = package.path(std::wstring(L"dl\\present\\") + c.fileName);
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(package.path(L"dl\\present").c_str(), nullptr));
        test::WriteBytes(file, planted);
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

// The first installer renames the folder above the second one's held file and puts another
// program at the same path: the path text is the same, the file is not, and it is not run.
TEST_F(PresentFileTest, AFileBehindARenamedFolderIsNotLaunched) {
    Package package;
    const std::wstring swapped = package.path(L"dl\\second");
    const std::wstring file = swapped + L"\\setup.exe";
    const std::wstring md5 = InstallerMd5();
    // Each run its own requests in the server's log.
    const std::string caseName = "present-swapped" + std::to_string(GetCurrentProcessId());
    auto app = [&](const wchar_t* name, const wchar_t* folder, const std::wstring& actions) {
        return std::wstring(L"[") + name + L"]\nUrl=" + servers_.HttpUrl(L"/installer.exe?case=" + test::Utf8ToWide(caseName)) +
               L"\nFolder=" + folder + L"?setup.exe\n" + md5 + L"Options=m\nNoUiCommandLine=" + actions +
               L"--set-hkcu " + kValueKey + L" " + name + L" 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
               L"\\" + name + L"\nVerMin1=1.0\n";
    };
    package.WriteIni(L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
                     L"\n[PREREQUISITES]\nApp1=App1\nApp2=App2\n" + app(L"App1", L"first", L"--swap-folder \"" +
                     swapped + L"\" setup.exe ") + app(L"App2", L"second", L"") +
                     L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(test::NginxRequests("case=" + caseName).size(), 2u);
    ASSERT_TRUE(test::Exists(swapped + L".moved\\setup.exe")) << "the folder was not renamed";
    EXPECT_FALSE(test::Exists(file + L".calls")) << "the program put in its place ran";
    EXPECT_FALSE(test::Exists(swapped + L".moved\\setup.exe.calls"));
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Downloaded file was accepted.", L"Downloaded file was accepted.",
                                      L"Launching file:" + package.path(L"dl\\first\\setup.exe"),
                                      L"Return code of launched file:0", L"Launching file:" + file,
                                      L"Return code of launched file:3758096418"}));
}
