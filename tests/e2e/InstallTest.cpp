// Silent runs that install prerequisites: the installer each one gets with its command line,
// what a failure does to the rest of the list and to the exit code, the log of a start that
// fails, and a Windows Installer package installed through the shell and found afterwards.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

using e2e::Package;

namespace {

// The recording installer writes HKCU\<kValueKey>\<prerequisite> when told to, which is what
// each prerequisite's search looks for.
const std::wstring kValueKey = L"Software\\VandrelTests\\Install";

struct App {
    std::wstring name;
    std::wstring section;  // the keys of its own section
};

// A silent configuration whose package files lie in the package folder itself.
std::wstring Config(const Package& package, const std::wstring& generalOptions, const std::vector<App>& apps) {
    std::wstring text = L"[GeneralOptions]\nOptions=" + generalOptions + L"\nExtractionFolder=" + package.folder() +
                        L"\n[PREREQUISITES]\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"App" + std::to_wstring(i + 1) + L"=" + apps[i].name + L"\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"[App" + std::to_wstring(i + 1) + L"]\n" + apps[i].section;
    return text + L"[PREREQ_CHAINER]\nLogFile=run.log\n";
}

// Found once the installer has written its value.
std::wstring SearchForOwnValue(const std::wstring& name) {
    return L"SearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\" + name + L"\nVerMin1=1.0\n";
}
std::wstring SetsOwnValue(const std::wstring& name) { return L"--set-hkcu " + kValueKey + L" " + name + L" 2.0"; }

// The command lines a recorder received, one per start, without the rest of their lines.
std::vector<std::string> CommandLines(const std::wstring& recorder) {
    std::vector<std::string> lines;
    const std::string calls = test::ReadBytes(recorder + L".calls");
    for (size_t start = 0; start < calls.size();) {
        size_t end = calls.find("\r\n", start);
        lines.push_back(calls.substr(start, calls.find('|', start) - start));
        start = end == std::string::npos ? calls.size() : end + 2;
    }
    return lines;
}

std::wstring SystemText(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    return text;
}

bool HasLineStartingWith(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
    for (const std::wstring& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

class InstallTest : public e2e::EndToEndTest {
protected:
    InstallTest() : EndToEndTest(kValueKey) {}
};

}  // namespace

// The run mode picks the command line ("b" before "q"), and a package prerequisite's command
// line reaches its installer exactly as written, folder properties included.
TEST_F(InstallTest, APackageInstallerRunsWithTheCommandLineOfTheRunModeAndIsFoundAfterwards) {
    const struct {
        const wchar_t* generalOptions;
        const wchar_t* marker;
    } cases[] = {{L"q", L"no-ui"}, {L"bq", L"basic"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.generalOptions));
        CleanUp();
        Package package;
        package.AddTool(L"RecordingInstaller.exe", L"runtime.exe");
        const std::wstring setsValue = SetsOwnValue(L"Runtime") + L" [SystemFolder]";
        package.WriteIni(Config(package, c.generalOptions,
                                {{L"Runtime", L"SetupFile=runtime.exe\nOptions=m\nCommandLine=--exit 7 full\n"
                                              L"BasicUiCommandLine=" + setsValue + L" basic\n"
                                              L"NoUiCommandLine=" + setsValue + L" no-ui\n" +
                                              SearchForOwnValue(L"Runtime")}}));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));

        const std::vector<std::string> calls = CommandLines(package.path(L"runtime.exe"));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].ends_with(" " + test::WideToUtf8(setsValue + L" " + c.marker))) << calls[0];

        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(
            lines, {L"Searching for:Runtime", L"Search result:No acceptable version found. It must be installed from package.",
                    L"Prerequisite selected for install:Runtime", L"Starting installing prerequisites in silent mode.",
                    L"Launching file:" + package.path(L"runtime.exe"), L"Return code of launched file:0",
                    // The final re-evaluation finds it and deselects it.
                    L"Searching for:Runtime", L"Search result:An acceptable version was found.",
                    L"Prerequisite selected for install:Runtime",
                    L"After running prerequisites we have:  Reboot was required=false",
                    L"=====================End of Log====================="}));
        EXPECT_FALSE(HasLineStartingWith(lines, L"  Reboot was refused="));
        EXPECT_FALSE(HasLineStartingWith(lines, L"Rebooting machine..."));
    }
}

// A package unpacked deep in a folder tree: its own path is longer than 260 characters, and
// the run still finds its configuration beside it and installs from the package.
TEST_F(InstallTest, APackageInAFolderOf300CharactersInstallsItsPrerequisite) {
    // Wine starts no installer from such a path either, so the package's files lie elsewhere.
    test::TempFolder files(L"deepfiles");
    const std::wstring deep = std::wstring(140, L'd') + L"\\" + std::wstring(140, L'e') + L"\\pkg";
    Package package(L"setup.exe", deep);
    ASSERT_GE(package.folder().size(), 300u);
    if (!e2e::CanStartFromLongPaths()) GTEST_SKIP() << "no way here to start a program from such a path";
    ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(), (files / L"runtime.exe").c_str(),
                          FALSE));
    package.WriteIni(L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + files.path() +
                     L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nSetupFile=runtime.exe\nOptions=m\nNoUiCommandLine=" +
                     SetsOwnValue(L"Runtime") + L"\n" + SearchForOwnValue(L"Runtime") +
                     L"[PREREQ_CHAINER]\nLogFile=" + (files / L"run.log") + L"\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(CommandLines(files / L"runtime.exe").size(), 1u) << "the prerequisite was installed";
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(files / L"run.log"),
                                     {L"Searching for:Runtime", L"Launching file:" + (files / L"runtime.exe"),
                                      L"Return code of launched file:0", L"Search result:An acceptable version was found."}));
}

// A "file://" download is run where it lies, and its command line has the folder properties
// expanded, unlike a package prerequisite's.
TEST_F(InstallTest, ALocalDownloadRunsInPlaceWithItsCommandLineExpanded) {
    Package package;
    package.AddTool(L"RecordingInstaller.exe", L"local.exe");
    std::wstring url = L"file:///" + package.path(L"local.exe");
    for (wchar_t& ch : url)
        if (ch == L'\\') ch = L'/';
    package.WriteIni(Config(package, L"q",
                            {{L"Local", L"Url=" + url + L"\nOptions=m\nNoUiCommandLine=" + SetsOwnValue(L"Local") +
                                            L" [SystemFolder]\n" + SearchForOwnValue(L"Local")}}));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);

    wchar_t systemFolder[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_SYSTEMX86, nullptr, 0, systemFolder), S_OK);
    const std::vector<std::string> calls = CommandLines(package.path(L"local.exe"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].ends_with(" " + test::WideToUtf8(SetsOwnValue(L"Local") + L" " + systemFolder + L"\\")))
        << calls[0];
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Launching file:" + package.path(L"local.exe"),
                                      L"Return code of launched file:0", L"Search result:An acceptable version was found."}));
}

// The second of three installers fails: a mandatory one stops the phase and fails the final
// check; any other lets the third run and the final check decide on the mandatory ones.
TEST_F(InstallTest, AFailedInstallerStopsTheRestOnlyWhenMandatory) {
    const struct {
        const wchar_t* secondOptions;
        bool thirdRuns;
        DWORD exitCode;
    } cases[] = {
        {L"m", false, 1},
        {L"", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.secondOptions));
        CleanUp();
        Package package;
        std::vector<App> apps;
        for (const wchar_t* name : {L"First", L"Second", L"Third"}) {
            const std::wstring file = std::wstring(name) + L".exe";
            package.AddTool(L"RecordingInstaller.exe", file);
            const bool second = std::wstring(name) == L"Second";
            apps.push_back({name, L"SetupFile=" + file + L"\nOptions=" + (second ? c.secondOptions : L"m") +
                                      L"\nNoUiCommandLine=" + (second ? L"--exit 1" : SetsOwnValue(name)) +
                                      L"\nRetValPropName=" + name + L"\n" + SearchForOwnValue(name)});
        }
        package.WriteIni(Config(package, L"q", apps));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(CommandLines(package.path(L"First.exe")).size(), 1u);
        EXPECT_EQ(CommandLines(package.path(L"Second.exe")).size(), 1u);
        EXPECT_EQ(CommandLines(package.path(L"Third.exe")).size(), c.thirdRuns ? 1u : 0u);
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));

        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        std::vector<std::wstring> expected = {L"Launching file:" + package.path(L"First.exe"),
                                              L"Return code of launched file:0",
                                              L"Launching file:" + package.path(L"Second.exe"),
                                              L"Return code of launched file:1"};
        if (c.thirdRuns)
            expected.insert(expected.end(),
                            {L"Launching file:" + package.path(L"Third.exe"), L"Return code of launched file:0"});
        expected.push_back(L"After running prerequisites we have:  Reboot was required=false");
        EXPECT_TRUE(e2e::ContainsInOrder(lines, expected));
        // The second one started; only its code says it failed.
        EXPECT_FALSE(HasLineStartingWith(lines, L"Launch failed. Error:"));
        if (!c.thirdRuns) {
            EXPECT_FALSE(HasLineStartingWith(lines, L"Launching file:" + package.path(L"Third.exe")));
        }
    }
}

// An installer that cannot be started is a return code like any other, logged with the
// system's text for it: a missing file, and an MSIX package (no deployment service here).
TEST_F(InstallTest, AFailedStartIsLoggedWithItsSystemText) {
    const struct {
        const wchar_t* setupFile;
        bool create;
        DWORD code;
    } cases[] = {
        {L"missing.exe", false, ERROR_FILE_NOT_FOUND},
        {L"app.msix", true, ERROR_FUNCTION_FAILED},
        // An empty name is the package folder itself, which is no installer.
        {L"", false, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.setupFile));
        CleanUp();
        Package package;
        if (c.create) test::WriteBytes(package.path(c.setupFile), "not a package");
        package.WriteIni(Config(package, L"q",
                                {{L"Broken", std::wstring(L"SetupFile=") + c.setupFile +
                                                 L"\nOptions=m\nNoUiCommandLine=/q\n" + SearchForOwnValue(L"Broken")}}));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1u);

        std::wstring text = SystemText(c.code);
        ASSERT_FALSE(text.empty());
        // The system's text ends with its own line break, which the log keeps.
        ASSERT_TRUE(text.ends_with(L"\r\n"));
        text.resize(text.size() - 2);
        EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                         {L"Launching file:" + package.path(c.setupFile),
                                          L"Launch failed. Error:" + text, L"",
                                          L"Return code of launched file:" + std::to_wstring(c.code)}));
    }
}

// A Windows Installer package is opened through the shell, whose "open" verb passes "/qn" on,
// and is found afterwards by its product code.
class InstallMsiTest : public InstallTest {
protected:
    static constexpr const wchar_t* kProductCode = L"{686ACE4B-A3F0-4332-BFFE-732F89326934}";

    void SetUp() override {
        InstallTest::SetUp();
        Uninstall();
    }
    void TearDown() override {
        Uninstall();
        InstallTest::TearDown();
    }
    static DWORD Uninstall() {
        return test::RunCommand(std::wstring(L"msiexec.exe /x ") + kProductCode + L" /qn", 60000);
    }
};

TEST_F(InstallMsiTest, APackageIsInstalledQuietlyAndFoundByItsProductCode) {
    Package package;
    ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\fixtures\\install\\InstallFixture.msi").c_str(),
                          package.path(L"InstallFixture.msi").c_str(), FALSE));
    package.WriteIni(Config(package, L"q",
                            {{L"Fixture", std::wstring(L"SetupFile=InstallFixture.msi\nOptions=m\nNoUiCommandLine=/qn\n"
                                                       L"SearchType1=3\nSearchString1=") +
                                              kProductCode + L"\nVerMin1=1.4\n"}}));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(e2e::ContainsInOrder(
        e2e::ReadLogLines(package.path(L"run.log")),
        {L"Search result:No acceptable version found. It must be installed from package.",
         L"Launching file:" + package.path(L"InstallFixture.msi"), L"Return code of launched file:0",
         L"Searching for:Fixture", L"Search result:An acceptable version was found."}));
    // It really was installed: removing it succeeds.
    EXPECT_EQ(Uninstall(), 0u);
}
