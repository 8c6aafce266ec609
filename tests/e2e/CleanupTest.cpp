// The clean-up at the end of a run: what the run removes, what it leaves, and how the
// package's clean-up script is started, observed through a PowerShell stand-in.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "e2e/PowerShellStandIn.h"
#include "tests/support/CleanupCommandReader.h"

using e2e::Package;
using e2e::PowerShellStandIn;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\Cleanup";
const wchar_t kEndOfLog[] = L"=====================End of Log=====================";
const char kScriptText[] = "# the package's clean-up\r\n";

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring Listed(const std::vector<std::wstring>& files) {
    std::wstring value;
    for (const std::wstring& file : files) value += file + L"\x0001";
    return value;
}

// files: a CleanupFiles value, as Listed makes it.
std::wstring Section(const std::wstring& files, const std::wstring& root, const std::wstring& script,
                     const std::wstring& logFile = L"") {
    return L"[PREREQ_CHAINER]\nCleanupFiles=" + files + L"\nCleanupFolders=" + root +
           L"\nCleanupScript=" + script + L"\n" + (logFile.empty() ? L"" : L"LogFile=" + logFile + L"\n");
}

std::wstring LastLine(const std::wstring& logPath) {
    std::vector<std::wstring> lines = e2e::ReadLogLines(logPath);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines.empty() ? L"<no log>" : lines.back();
}

void MakeFile(const std::wstring& path, const char* text = "x") {
    for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    test::WriteBytes(path, text);
}

class CleanupRunTest : public e2e::EndToEndTest {
protected:
    CleanupRunTest() : EndToEndTest(kValueKey) {}
    void SetUp() override {
        EndToEndTest::SetUp();
        copiesBefore_ = e2e::TempScriptCopies();
    }
    void TearDown() override {
        for (const std::wstring& copy : NewCopies()) DeleteFileW(copy.c_str());
        EndToEndTest::TearDown();
    }
    std::vector<std::wstring> NewCopies() const {
        std::vector<std::wstring> copies;
        for (const std::wstring& copy : e2e::TempScriptCopies())
            if (std::find(copiesBefore_.begin(), copiesBefore_.end(), copy) == copiesBefore_.end())
                copies.push_back(copy);
        return copies;
    }
    // The one start of the script: the paths it is handed, its copy of the script, the folder
    // it starts in and that it starts hidden.
    void ExpectOneStart(const PowerShellStandIn& powerShell, const std::vector<std::wstring>& paths,
                        const std::wstring& scriptFolder) const {
        const std::vector<PowerShellStandIn::Start> starts = powerShell.Starts();
        ASSERT_EQ(starts.size(), 1u);
        test::CleanupCommand command;
        ASSERT_TRUE(test::ReadCleanupCommand(starts[0].arguments, command)) << test::WideToUtf8(starts[0].arguments);
        EXPECT_EQ(command.paths, paths);
        EXPECT_EQ(command.rest, L" -retry_count 10");
        EXPECT_EQ(NewCopies(), std::vector<std::wstring>{command.script});
        EXPECT_EQ(test::ReadBytes(command.script), kScriptText);
        EXPECT_EQ(starts[0].show, L"0");
        EXPECT_EQ(starts[0].folder, scriptFolder);
    }

private:
    std::vector<std::wstring> copiesBefore_;
};

}  // namespace

TEST_F(CleanupRunTest, WithoutTheSectionNothingIsRemovedAndNoScriptRuns) {
    PowerShellStandIn powerShell;
    Package package;
    MakeFile(package.path(L"data.bin"));
    package.WriteIni(L"[GeneralOptions]\nOptions=q\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(Sorted(test::ListFolder(package.folder())),
              (std::vector<std::wstring>{L"data.bin", L"setup.exe", L"setup.ini"}));
    EXPECT_TRUE(powerShell.Starts().empty());
    EXPECT_TRUE(NewCopies().empty());
}

// Whatever the exit code: the listed file below the root goes with the folders it leaves
// empty, and so does the configuration file; a file outside the root, one reached through
// "..", and one in a sibling folder that merely shares the root's name as a prefix stay.
TEST_F(CleanupRunTest, TheSectionRemovesWhatLiesBelowTheRootAndStartsTheScript) {
    const struct {
        const char* name;
        bool failingPrerequisite;
        DWORD exitCode;
    } cases[] = {
        {"nothing to install", false, 0},
        {"final check failed", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        PowerShellStandIn powerShell;
        Package package;
        test::TempFolder outside(L"outside");
        const std::wstring& root = package.folder();
        const std::wstring sibling = root + L"x";
        const std::wstring outsideName = outside.path().substr(outside.path().rfind(L'\\') + 1);
        MakeFile(package.path(L"sub\\deep\\data.bin"));
        MakeFile(package.path(L"keep\\kept.txt"));
        MakeFile(outside / L"keep.txt");
        MakeFile(sibling + L"\\f.txt");
        MakeFile(package.path(L"clean.ps1"), kScriptText);
        std::wstring files = Listed({package.path(L"sub\\deep\\data.bin"), outside / L"keep.txt",
                                     root + L"\\..\\" + outsideName + L"\\keep.txt", sibling + L"\\f.txt"});
        std::wstring ini = L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + root + L"\n";
        if (c.failingPrerequisite) {
            package.AddTool(L"RecordingInstaller.exe", L"rec.exe");
            ini += L"[PREREQUISITES]\nApp1=Never found\n[App1]\nSetupFile=rec.exe\nOptions=m\nNoUiCommandLine=--exit 0\n"
                   L"SearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\Never\nVerMin1=1.0\n";
        }
        package.WriteIni(ini + Section(files, root, package.path(L"clean.ps1"), package.path(L"run.log")));

        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        std::vector<std::wstring> left = {L"clean.ps1", L"keep", L"run.log", L"setup.exe"};
        if (c.failingPrerequisite) left.insert(left.end(), {L"rec.exe", L"rec.exe.calls"});
        EXPECT_EQ(Sorted(test::ListFolder(root)), Sorted(left));
        EXPECT_TRUE(test::Exists(package.path(L"keep\\kept.txt")));
        EXPECT_TRUE(test::Exists(outside / L"keep.txt"));
        EXPECT_TRUE(test::Exists(sibling + L"\\f.txt"));
        EXPECT_EQ(LastLine(package.path(L"run.log")), kEndOfLog);
        ExpectOneStart(powerShell, {package.path(L"clean.ps1"), package.exePath()}, root);
        test::RemoveTree(sibling);
        for (const std::wstring& copy : NewCopies()) DeleteFileW(copy.c_str());
    }
}

// root\A\B\setup.exe: the script is also handed B and A, which hold nothing but the way down
// to the executable; the root itself is not.
TEST_F(CleanupRunTest, TheExecutableTwoLevelsBelowTheRoot) {
    PowerShellStandIn powerShell;
    Package package(L"A\\B\\setup.exe");
    const std::wstring& root = package.folder();
    MakeFile(package.path(L"A\\B\\data.bin"));
    MakeFile(package.path(L"scripts\\clean.ps1"), kScriptText);
    package.WriteIni(Section(Listed({package.path(L"A\\B\\data.bin")}), root, package.path(L"scripts\\clean.ps1")));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(test::ListFolder(package.path(L"A\\B")), std::vector<std::wstring>{L"setup.exe"});
    ExpectOneStart(powerShell,
                   {package.path(L"scripts\\clean.ps1"), package.exePath(), root + L"\\A\\B", root + L"\\A"},
                   root + L"\\scripts");
}

// No root: every listed file that exists goes, wherever it lies, but no folder is removed; of
// the folders up to the drive the script gets those that hold at most one entry (here the
// package folder; the temporary folder and those above it hold more), and the script's own
// path even when it lies outside the package.
TEST_F(CleanupRunTest, AnEmptyRoot) {
    PowerShellStandIn powerShell;
    Package package;
    test::TempFolder elsewhere(L"outside");
    MakeFile(package.path(L"data.bin"));
    MakeFile(elsewhere / L"sub\\listed.txt");
    MakeFile(elsewhere / L"clean.ps1", kScriptText);
    package.WriteIni(Section(Listed({package.path(L"data.bin"), elsewhere / L"sub\\listed.txt"}), L"",
                             elsewhere / L"clean.ps1"));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(test::ListFolder(package.folder()), std::vector<std::wstring>{L"setup.exe"});
    EXPECT_FALSE(test::Exists(elsewhere / L"sub\\listed.txt"));
    EXPECT_TRUE(test::Exists(elsewhere / L"sub"));
    ExpectOneStart(powerShell, {elsewhere / L"clean.ps1", package.exePath(), package.folder()}, elsewhere.path());
}

namespace {

// What the test folders' removal cannot take away under Wine: links (it would follow them) and
// names that end in a dot.
void RemoveLinksAndDottedNames(const std::wstring& folder) {
    if (test::UnderWine())
        test::RunUnixTool(L"Z:\\usr\\bin\\find",
                          L"\"" + test::Utf8ToWide(test::UnixPath(folder)) + L"\" ( -type l -o -name *. ) -delete");
}

// A folder link at link to a sibling folder of link's folder.
bool MakeFolderLink(const std::wstring& link, const std::wstring& siblingOfLinkFolder) {
    if (!test::MakeLink(link, L"../" + siblingOfLinkFolder)) return false;
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::wstring DoubledBackslashes(const std::wstring& path) {
    std::wstring doubled;
    for (wchar_t c : path) doubled += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return doubled;
}

std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

struct Layout {
    std::wstring root;
    std::vector<std::wstring> listed;
    std::vector<std::wstring> gone;
    std::vector<std::wstring> kept;
    std::vector<std::wstring> stillReadOnly;
    std::vector<std::wstring> logged;  // lines of the run's log, in order
};

}  // namespace

// Which listed files go and which stay: below the root they go, wherever the executable is,
// and read-only ones too; a root is one folder however its backslashes are written; what lies
// behind a link below the root is not below it. The configuration file goes in every row.
TEST_F(CleanupRunTest, ListedFilesGoWhenTheyLieBelowTheRoot) {
    using Make = Layout (*)(const Package&, const test::TempFolder&);
    const struct {
        const char* name;
        Make make;
    } cases[] = {
        {"a root that does not hold the executable",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"sub\\f.txt");
             MakeFile(p.path(L"data.bin"));
             return {o.path(), {o / L"sub\\f.txt", p.path(L"data.bin")}, {o / L"sub\\f.txt", o / L"sub"},
                     {o.path(), p.path(L"data.bin")}};
         }},
        {"a root written with doubled backslashes",
         [](const Package&, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"sub\\f.txt");
             MakeFile(o / L"sub2\\g.txt");
             MakeFile(o.path() + L"x\\h.txt");
             return {DoubledBackslashes(o.path()) + L"\\\\",
                     {o / L"sub\\f.txt", DoubledBackslashes(o / L"sub2\\g.txt"), o.path() + L"x\\h.txt"},
                     {o / L"sub", o / L"sub2"},
                     {o.path(), o.path() + L"x\\h.txt"}};
         }},
        // The drive's top is no folder to empty: the listed file goes, its folder stays.
        {"the drive written with doubled backslashes",
         [](const Package&, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"victim\\v.txt");
             return {o.path().substr(0, 2) + L"\\\\", {o / L"victim\\v.txt"}, {o / L"victim\\v.txt"}, {o / L"victim"}};
         }},
        {"a link below the root",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"f.txt");
             if (!MakeFolderLink(p.path(L"data"), NameOf(o.path()))) return {};
             return {p.folder(), {p.path(L"data\\f.txt")}, {}, {o / L"f.txt", p.path(L"data")}};
         }},
        {"read-only files",
         [](const Package& p, const test::TempFolder&) -> Layout {
             MakeFile(p.path(L"ro\\ro.txt"));
             SetFileAttributesW(p.path(L"ro\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
             return {p.folder(), {p.path(L"ro\\ro.txt")}, {p.path(L"ro")}, {}};
         }},
        // Without its prefix the text would be a path relative to the package folder.
        {"an extended path that is no drive or network path",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"victim\\v.txt");
             const std::wstring unix = test::UnixExtendedPath(o.path());
             if (unix.size() <= 8) return {};
             const std::wstring decoy = p.path(unix.substr(4) + L"\\victim\\v.txt");
             MakeFile(decoy);
             return {unix + L"\\victim", {unix + L"\\victim\\v.txt"}, {}, {o / L"victim\\v.txt", decoy}, {},
                     {L"Not deleted (not a drive or network path):" + unix + L"\\victim\\v.txt"}};
         }},
        // "e.txt." written in the extended form is that name, not "e.txt".
        {"a trailing dot in the extended form",
         [](const Package& p, const test::TempFolder&) -> Layout {
             const std::wstring dotted = L"\\\\?\\" + p.path(L"e.txt.");
             MakeFile(p.path(L"e.txt"));
             test::WriteBytes(dotted, "x");
             return {p.folder(), {dotted}, {dotted}, {p.path(L"e.txt")}};
         }},
        // "C:hc.txt" is relative to a folder of drive C: never taken, whatever the current folders.
        {"a drive-relative item",
         [](const Package& p, const test::TempFolder&) -> Layout {
             const std::wstring drive = p.folder().substr(0, 2);
             MakeFile(drive + L"\\hc.txt");
             MakeFile(p.path(L"hc.txt"));
             return {L"", {drive + L"hc.txt"}, {}, {drive + L"\\hc.txt", p.path(L"hc.txt")}};
         }},
        // Neither the link nor what it leads to: not deleted, no attribute cleared.
        {"a listed link to a read-only file outside the root",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"target.txt");
             SetFileAttributesW((o / L"target.txt").c_str(), FILE_ATTRIBUTE_READONLY);
             if (!test::MakeLink(p.path(L"flink"), L"../" + NameOf(o.path()) + L"/target.txt", false)) return {};
             return {p.folder(), {p.path(L"flink")}, {}, {o / L"target.txt", p.path(L"flink")}, {o / L"target.txt"},
                     {L"Not deleted (a folder, a link, missing or in use):" + p.path(L"flink")}};
         }},
        // (Wine keeps no read-only bit on a folder, so only Windows shows that it stays.)
        {"a listed folder link and a listed folder",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"f.txt");
             CreateDirectoryW(p.path(L"dir").c_str(), nullptr);
             if (!MakeFolderLink(p.path(L"dlink"), NameOf(o.path()))) return {};
             return {p.folder(), {p.path(L"dlink"), p.path(L"dir")}, {}, {o / L"f.txt", p.path(L"dlink"), p.path(L"dir")}};
         }},
        {"a link at the root",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"f.txt");
             if (!MakeFolderLink(p.path(L"lnk"), NameOf(o.path()))) return {};
             return {p.path(L"lnk"), {p.path(L"lnk\\f.txt")}, {}, {o / L"f.txt"}, {},
                     {L"Not deleted (reached through a link):" + p.path(L"lnk\\f.txt")}};
         }},
        {"a link above the root",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"sub\\f.txt");
             if (!MakeFolderLink(p.path(L"lnk"), NameOf(o.path()))) return {};
             return {p.path(L"lnk\\sub"), {p.path(L"lnk\\sub\\f.txt")}, {}, {o / L"sub\\f.txt"}};
         }},
        {"a link with an empty root",
         [](const Package& p, const test::TempFolder& o) -> Layout {
             MakeFile(o / L"deep\\f.txt");
             if (!MakeFolderLink(p.path(L"lnk"), NameOf(o.path()))) return {};
             return {L"", {p.path(L"lnk\\deep\\f.txt")}, {}, {o / L"deep\\f.txt"}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        PowerShellStandIn powerShell;
        Package package;
        test::TempFolder outside(L"outside");
        const Layout layout = c.make(package, outside);
        ASSERT_FALSE(layout.listed.empty()) << "the layout could not be made";
        const std::wstring log = package.path(L"run.log");
        package.WriteIni(L"[GeneralOptions]\nOptions=q\n" + Section(Listed(layout.listed), layout.root, L"", log));
        SetFileAttributesW(package.iniPath().c_str(), FILE_ATTRIBUTE_READONLY);
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_FALSE(test::Exists(package.iniPath()));
        for (const std::wstring& path : layout.gone) EXPECT_FALSE(test::Exists(path)) << test::WideToUtf8(path);
        for (const std::wstring& path : layout.kept) EXPECT_TRUE(test::Exists(path)) << test::WideToUtf8(path);
        for (const std::wstring& path : layout.stillReadOnly) {
            EXPECT_TRUE(IsReadOnly(path)) << test::WideToUtf8(path);
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        if (!layout.logged.empty()) EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(log), layout.logged));
        DeleteFileW((package.folder().substr(0, 2) + L"\\hc.txt").c_str());
        RemoveLinksAndDottedNames(package.folder());
        test::RemoveTree(outside.path() + L"x");
    }
}

// The chainer started through a folder link below the root: its configuration file is the one
// it read and goes, while a listed file reached through that link stays.
TEST_F(CleanupRunTest, TheConfigurationFileGoesAlsoThroughALink) {
    Package package(L"setup.exe", L"real\\pkg");
    const std::wstring top = package.folder().substr(0, package.folder().rfind(L"\\real\\"));
    MakeFile(package.path(L"data.bin"));
    ASSERT_TRUE(test::MakeLink(top + L"\\lnk", L"real"));
    const std::wstring log = top + L"\\run.log";
    package.WriteIni(L"[GeneralOptions]\nOptions=q\n" + Section(Listed({top + L"\\lnk\\pkg\\data.bin"}), top, L"", log));
    std::wstring commandLine = L"\"" + top + L"\\lnk\\pkg\\setup.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               test::BinaryFolder().c_str(), &startup, &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
    package.CheckFinishedRun(exitCode);
    EXPECT_FALSE(test::Exists(package.iniPath()));
    EXPECT_TRUE(test::Exists(package.path(L"data.bin")));
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(log),
                                     {L"Not deleted (reached through a link):" + top + L"\\lnk\\pkg\\data.bin"}));
    RemoveLinksAndDottedNames(top);
}

// Apostrophes (plain and typographic), "$(...)", ";", backticks, blanks and non-ASCII letters
// in the folders, the executable, the script and a listed file: each path reaches the script
// as one literal path, and the listed file is deleted like any other.
TEST_F(CleanupRunTest, HostileNamesReachTheScriptAsTheirOwnPaths) {
    PowerShellStandIn powerShell;
    const std::wstring a = L"A'$(Remove-Item -Recurse ~)", b = L"B; `echo` & \x00FCber\x2019s";
    Package package(a + L"\\" + b + L"\\set'up $(x).exe");
    const std::wstring& root = package.folder();
    const std::wstring script = package.path(L"clean's $(y); `z` \x2018q\x2019.ps1");
    const std::wstring hostileFile = package.path(a + L"\\it's;$(x)`y \x00E9\x201B.txt");
    MakeFile(script, kScriptText);
    MakeFile(hostileFile);
    package.WriteIni(Section(Listed({hostileFile}), root, script));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(test::Exists(hostileFile));
    EXPECT_FALSE(test::Exists(package.iniPath()));
    ExpectOneStart(powerShell, {script, package.exePath(), root + L"\\" + a + L"\\" + b, root + L"\\" + a}, root);
}

// No script to copy, or no PowerShell in the system folder: no process, no copy left in the
// temporary folder; the files are removed all the same.
TEST_F(CleanupRunTest, NoProcessWithoutTheScriptOrPowerShell) {
    const struct {
        const char* name;
        bool scriptExists;
        PowerShellStandIn::Kind powerShell;
    } cases[] = {
        {"script missing", false, PowerShellStandIn::Kind::Recorder},
        {"PowerShell missing", true, PowerShellStandIn::Kind::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PowerShellStandIn powerShell(c.powerShell);
        Package package;
        MakeFile(package.path(L"data.bin"));
        if (c.scriptExists) MakeFile(package.path(L"clean.ps1"), kScriptText);
        package.WriteIni(Section(Listed({package.path(L"data.bin")}), package.folder(), package.path(L"clean.ps1")));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        std::vector<std::wstring> left = {L"setup.exe"};
        if (c.scriptExists) left.push_back(L"clean.ps1");
        EXPECT_EQ(Sorted(test::ListFolder(package.folder())), Sorted(left));
        EXPECT_TRUE(powerShell.Starts().empty());
        EXPECT_TRUE(NewCopies().empty());
    }
}

// A run that ends by an error nothing handles (here a ParentPrereq naming no prerequisite)
// ends with that error's code and skips the clean-up: the listed file, the configuration file
// and the script stay, and no script is started.
TEST_F(CleanupRunTest, AnUnhandledErrorEndsTheRunWithoutTheCleanUp) {
    PowerShellStandIn powerShell;
    Package package;
    MakeFile(package.path(L"data.bin"));
    MakeFile(package.path(L"clean.ps1"), kScriptText);
    package.WriteIni(L"[GeneralOptions]\nOptions=q\n[PREREQUISITES]\nApp1=Addon\n[App1]\nSetupFile=addon.exe\n"
                     L"ParentPrereq=No such prerequisite\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                     L"\\Never\nVerMin1=1.0\n" +
                     Section(Listed({package.path(L"data.bin")}), package.folder(), package.path(L"clean.ps1")));
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0x8000000Bu);
    EXPECT_TRUE(test::Exists(package.path(L"data.bin")));
    EXPECT_TRUE(test::Exists(package.iniPath()));
    EXPECT_TRUE(powerShell.Starts().empty());
    EXPECT_TRUE(NewCopies().empty());
}
