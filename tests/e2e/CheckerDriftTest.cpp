// The checker and the chainer on the same files: the prerequisites the chainer evaluates (its
// "Searching for:" lines in a silent run) are exactly the ones the checker lists, in the same
// order, whatever trap the file holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "e2e/Harness.h"

using e2e::Package;

namespace {

// The checker's report of a file: its exit code and its standard output.
struct CheckerRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out;
};

CheckerRun RunChecker(const std::wstring& iniPath, const std::wstring& outputPath) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const std::wstring program = test::BinaryFolder() + L"\\chainer-check.exe";
    std::wstring commandLine = L"\"" + program + L"\" \"" + iniPath + L"\"";
    PROCESS_INFORMATION process{};
    CheckerRun run;
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "cannot start chainer-check.exe: " << GetLastError();
    }
    CloseHandle(output);
    run.out = test::ReadBytes(outputPath);
    return run;
}

// The checker built for this machine (the native preset), beside this build's folder.
std::wstring NativeCheckerPath() { return test::BinaryFolder() + L"\\..\\native\\chainer-check"; }

// Wine starts a Linux program but gives no handle to wait on: a shell runs the native checker
// and writes its exit code to a file of its own once the report is complete.
CheckerRun RunNativeChecker(const std::wstring& iniPath, const std::wstring& outputPath) {
    CheckerRun run;
    const std::wstring rcPath = outputPath + L".rc";
    DeleteFileW(rcPath.c_str());
    const std::string script = "'" + test::UnixPath(NativeCheckerPath()) + "' '" + test::UnixPath(iniPath) + "' >'" +
                               test::UnixPath(outputPath) + "' 2>&1; echo $? >'" + test::UnixPath(rcPath) + ".part'; mv '" +
                               test::UnixPath(rcPath) + ".part' '" + test::UnixPath(rcPath) + "'";
    std::wstring commandLine = L"\"Z:\\bin\\sh\" -c \"" + test::Utf8ToWide(script) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start the native checker: " << GetLastError();
        return run;
    }
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    for (int i = 0; i < 3000 && !test::Exists(rcPath); ++i) Sleep(20);
    if (!test::Exists(rcPath)) {
        ADD_FAILURE() << "the native checker did not finish";
        return run;
    }
    run.exitCode = static_cast<DWORD>(std::atoi(test::ReadBytes(rcPath).c_str()));
    run.out = test::ReadBytes(outputPath);
    return run;
}

// "App<n>: <name> (line <k>)" starts each prerequisite of the text report.
std::vector<std::wstring> CheckerNames(const std::string& report) {
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(start, end - start);
        start = end + 1;
        size_t digits = 3;
        while (digits < line.size() && isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        if (line.rfind("App", 0) != 0 || digits == 3 || line.compare(digits, 2, ": ") != 0) continue;
        std::string name = line.substr(digits + 2);
        name.resize(name.rfind(" (line "));
        names.push_back(test::Utf8ToWide(name));
    }
    return names;
}

std::vector<std::wstring> SearchedNames(const std::vector<std::wstring>& log) {
    std::vector<std::wstring> names;
    const std::wstring label = L"Searching for:";
    for (const std::wstring& line : log)
        if (line.rfind(label, 0) == 0) names.push_back(line.substr(label.size()));
    return names;
}

// Every prerequisite is found at once (an existing key, or a type the chainer does not know,
// which counts as found), so a run installs nothing.
const std::wstring kHead = L"[GeneralOptions]\nOptions=q\n[PREREQ_CHAINER]\nLogFile=run.log\n";
const std::wstring kApp1 = L"[App1]\nSetupFile=a.exe\nSearchType1=5\nSearchString1=HKCU\\Software\n";
const std::wstring kApp2 = L"[App2]\nSetupFile=b.exe\nSearchType1=15\nSearchString1=anything\n";
const std::wstring kApp3 = L"[App3]\nUrl=https://downloads.example.invalid/c.exe\nSearchType1=5\nSearchString1=HKCU\\Software\n";

struct DriftCase {
    const char* name;
    std::wstring text;
    bool crlf = true;
    bool byteOrderMark = true;
    size_t expectedCount;  // what both must agree on, so that a case cannot pass by both reading nothing
};

std::string Utf16Bytes(const std::wstring& text, bool byteOrderMark) {
    std::string bytes = byteOrderMark ? std::string("\xFF\xFE") : std::string();
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) out += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    return out;
}

TEST(CheckerDrift, CheckerListsWhatTheChainerEvaluates) {
    const std::wstring index3 = L"[PREREQUISITES]\nApp1=First one\nApp2=Second\nApp3=Third\n";
    const DriftCase cases[] = {
        {"clean", kHead + index3 + kApp1 + kApp2 + kApp3, true, true, 3},
        {"search without its string",
         kHead + index3 + kApp1 + L"[App2]\nSetupFile=b.exe\nSearchType1=15\nSearchString1=x\nSearchType2=5\n" + kApp3,
         true, true, 1},
        {"gap in the numbering", kHead + L"[PREREQUISITES]\nApp1=First one\nApp3=Third\n" + kApp1 + kApp3, true, true,
         1},
        {"listed without a section", kHead + index3 + kApp1 + kApp3, true, true, 1},
        {"no location", kHead + index3 + kApp1 + L"[App2]\nSetupFle=b.exe\n" + kApp3, true, true, 1},
        {"misspelt search key", kHead + index3 + L"[App1]\nSetupFile=a.exe\nSerachType1=5\nSearchString1=HKCU\\X\n" +
                                    kApp2 + kApp3,
         true, true, 3},
        {"repeated index section", kHead + L"[PREREQUISITES]\nApp1=First one\n" + kApp1 + kApp2 + index3, true, true,
         1},
        {"names with blanks and signs", kHead + L"[PREREQUISITES]\nApp1=  Ünïcode name = with equals  \nApp2=x\n" +
                                            kApp1 + kApp2,
         true, true, 2},
        {"LF line ends", kHead + index3 + kApp1 + kApp2 + kApp3, false, true, 0},
        {"no byte-order mark", L"[PREREQUISITES]\nApp1=First one\n" + kHead + kApp1, true, false, 0},
        // The Windows runtime counts U+00A0 as white space: "App2\xA0" is App2.
        {"no-break space after a key", kHead + L"[PREREQUISITES]\nApp1=First one\nApp2\x00A0=Second\nApp3=Third\n" +
                                           kApp1 + kApp2 + kApp3,
         true, true, 3},
    };
    // Linux and Windows C libraries differ in their white space; the checker must not.
    const bool native = !test::UnixPath(NativeCheckerPath()).empty() && test::Exists(NativeCheckerPath());
    if (!native)
        std::fprintf(stderr, "the native checker is missing (build the native preset first): only the Windows "
                             "checker is compared\n");
    for (const DriftCase& c : cases) {
        SCOPED_TRACE(c.name);
        Package package;
        // Silent mode and the log are needed even where the trap hides the general options.
        const std::string bytes = Utf16Bytes(c.crlf ? WithCrLf(c.text) : c.text, c.byteOrderMark);
        package.WriteIniBytes(bytes);
        const e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        // The run's clean-up may have removed the file: the checker reads the same bytes.
        package.WriteIniBytes(bytes);
        const CheckerRun check = RunChecker(package.iniPath(), package.path(L"check.txt"));
        EXPECT_LE(check.exitCode, 1u) << check.out;
        const std::vector<std::wstring> checked = CheckerNames(check.out);
        const std::vector<std::wstring> log =
            test::Exists(package.path(L"run.log")) ? e2e::ReadLogLines(package.path(L"run.log"))
                                                   : std::vector<std::wstring>();
        EXPECT_EQ(SearchedNames(log), checked) << check.out;
        EXPECT_EQ(checked.size(), c.expectedCount) << check.out;
        if (!native) continue;
        const CheckerRun nativeCheck = RunNativeChecker(package.iniPath(), package.path(L"native.txt"));
        EXPECT_EQ(CheckerNames(nativeCheck.out), checked) << nativeCheck.out;
        EXPECT_EQ(nativeCheck.exitCode, check.exitCode) << nativeCheck.out;
    }
    if (!native) GTEST_SKIP() << "the native checker is missing: build the native preset (cmake --preset native) "
                                 "to compare it too";
}

// Each warning about a trap the chainer passes over in silence: both checkers give it, and a
// silent run does what its text says (a line of the log, a listed file left in place).
TEST(CheckerDrift, EachTrapWarningSaysWhatTheChainerDoes) {
    const std::wstring valueKey = L"Software\\VandrelTests\\Drift";
    test::SetRegString(HKEY_CURRENT_USER, valueKey, L"Version", L"1.0");
    const std::wstring versionValue = L"HKCU\\" + valueKey + L"\\Version";
    const std::wstring mustInstall = L"Search result:No acceptable version found. It must be installed from package.";
    using Text = std::wstring (*)(const std::wstring& packageFolder);
    const struct {
        const char* name;
        const char* code;
        Text chainerKeys;  // more of [PREREQ_CHAINER]
        std::wstring general;
        std::wstring app;  // the keys of [App1] after its SetupFile
        std::wstring logged;
        bool keepStays = false;  // keep.txt, listed, is still there after the run
        bool noSections = false;
    } cases[] = {
        {"a clean-up item with dots", "cleanup-file-dots",
         [](const std::wstring& f) { return L"CleanupFolders=" + f + L"\nCleanupFiles=" + f + L"\\sub\\..\\keep.txt\n"; },
         L"", L"SearchType1=5\nSearchString1=HKCU\\Software\n", L"", true},
        {"a clean-up item in another letter case", "cleanup-file-case",
         [](const std::wstring& f) {
             std::wstring upper = f;
             for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
             return L"CleanupFolders=" + f + L"\nCleanupFiles=" + upper + L"\\keep.txt\n";
         },
         L"", L"SearchType1=5\nSearchString1=HKCU\\Software\n", L"", true},
        {"a clean-up item outside the root", "cleanup-file-outside",
         [](const std::wstring& f) { return L"CleanupFolders=" + f + L"\\sub\nCleanupFiles=" + f + L"\\keep.txt\n"; },
         L"", L"SearchType1=5\nSearchString1=HKCU\\Software\n", L"", true},
        {"an extended clean-up item of no drive", "cleanup-file-extended",
         [](const std::wstring& f) {
             return L"CleanupFolders=" + f + L"\nCleanupFiles=" + test::UnixExtendedPath(f) + L"\\keep.txt\n";
         },
         L"", L"SearchType1=5\nSearchString1=HKCU\\Software\n", L"", true},
        {"an OS list joined by a bare comma", "os-list-comma", nullptr, L"",
         L"WinNT64Versions=Windows 7 x64,Windows 8.1 x64,Windows 10 x64,Windows 11 x64\nSearchType1=5\n"
         L"SearchString1=HKCU\\Software\n",
         L"Searching for:Probe"},
        {"a command search", "search-never-found", nullptr, L"", L"SearchType1=10\nSearchString1=tool.exe\n", mustInstall},
        {"a value comparison without RefContent", "search-never-found", nullptr, L"",
         L"SearchType1=9\nSearchString1=" + versionValue + L"\n", mustInstall},
        {"a version bound beyond 32 bits", "version-bound-unread", nullptr, L"",
         L"SearchType1=2\nSearchString1=" + versionValue + L"\nVerMin1=99999999999\n",
         L"Search result:An acceptable version was found."},
        {"a folder property in another letter case", "property-case", nullptr, L"",
         L"SearchType1=0\nSearchString1=[setupexedir]setup.exe\n", mustInstall},
        {"KeepFiles with a capital", "keep-files-value", nullptr, L"KeepFiles=Complete\n",
         L"SearchType1=5\nSearchString1=HKCU\\Software\n", L""},
        {"no section at all", "no-section", nullptr, L"", L"", L"", false, true},
    };
    const bool native = !test::UnixPath(NativeCheckerPath()).empty() && test::Exists(NativeCheckerPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Package package;
        test::WriteBytes(package.path(L"keep.txt"), "x");
        CreateDirectoryW(package.path(L"sub").c_str(), nullptr);
        const std::wstring text =
            c.noSections ? std::wstring(L"Options=q\nLogFile=run.log\n")
                         : L"[GeneralOptions]\nOptions=q\n" + c.general + L"[PREREQ_CHAINER]\nLogFile=run.log\n" +
                               (c.chainerKeys != nullptr ? c.chainerKeys(package.folder()) : std::wstring()) +
                               L"[PREREQUISITES]\nApp1=Probe\n[App1]\nSetupFile=missing.exe\n" + c.app;
        const std::string bytes = Utf16Bytes(WithCrLf(text), true);
        package.WriteIniBytes(bytes);
        const e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        if (!c.logged.empty())
            EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")), {c.logged}));
        if (c.keepStays) EXPECT_TRUE(test::Exists(package.path(L"keep.txt")));
        package.WriteIniBytes(bytes);
        const std::string mark = std::string("(") + c.code + ")";
        const CheckerRun check = RunChecker(package.iniPath(), package.path(L"check.txt"));
        EXPECT_EQ(check.exitCode, 1u) << check.out;
        EXPECT_NE(check.out.find(mark), std::string::npos) << check.out;
        if (!native) continue;
        const CheckerRun nativeCheck = RunNativeChecker(package.iniPath(), package.path(L"native.txt"));
        EXPECT_NE(nativeCheck.out.find(mark), std::string::npos) << nativeCheck.out;
    }
    test::DeleteRegTree(HKEY_CURRENT_USER, valueKey);
    if (!native) GTEST_SKIP() << "the native checker is missing: only the Windows checker was compared";
}

}  // namespace
