// The run from start to exit code: finding and reading the configuration file, the
// Windows Installer guard, and what an executable started from a shared folder loads.
#include <gtest/gtest.h>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

using e2e::Package;

namespace {

const wchar_t kLogOnly[] =
    L"[PREREQ_CHAINER]\n"
    L"LogFile=run.log\n";

// A run without a log of its own writes to the shared log folders: each case starts without them.
class Entry : public e2e::EndToEndTest {
protected:
    void CleanUp() override {
        EndToEndTest::CleanUp();
        DeleteFileW((e2e::CommonLogFolder() + L"\\setup.LOG").c_str());
        test::RemoveTree(e2e::TempLogFolder());
    }
};

}  // namespace

TEST_F(Entry, WithoutConfigurationFileExitsZeroAndWritesNothing) {
    Package package;
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(test::ListFolder(package.folder()), std::vector<std::wstring>{L"setup.exe"});
    EXPECT_FALSE(test::Exists(e2e::CommonLogFolder() + L"\\setup.LOG"));
    EXPECT_FALSE(test::Exists(e2e::TempLogFolder()));
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));
}

TEST_F(Entry, ReadsTheConfigurationNamedAfterItsOwnBaseName) {
    Package package(L"setup.v2.exe");
    package.WriteIni(kLogOnly);  // setup.v2.ini
    // A decoy that a run cutting the name at the first dot would read instead.
    test::WriteUtf16File(package.path(L"setup.ini"), L"[PREREQ_CHAINER]\nLogFile=decoy.log\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(test::Exists(package.path(L"run.log")));
    EXPECT_FALSE(test::Exists(package.path(L"decoy.log")));
}

// Files that must all be read as "no prerequisites, default options": the run exits 0.
// Only a file with CR LF line ends is read at all, so only that one switches the log on.
TEST_F(Entry, UnusualConfigurationFilesStillEndWithZero) {
    struct Case {
        const char* name;
        std::string bytes;
        bool logged;
    };
    auto utf16 = [](const std::wstring& text) {
        std::string bytes = "\xFF\xFE";
        for (wchar_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return bytes;
    };
    const Case cases[] = {
        {"empty file", "", false},
        {"only the byte-order mark", "\xFF\xFE", false},
        {"one odd byte after the mark", "\xFF\xFE[", false},
        {"LF line ends", utf16(L"[PREREQ_CHAINER]\nLogFile=run.log\n"), false},
        {"CR LF line ends", utf16(L"[PREREQ_CHAINER]\r\nLogFile=run.log\r\n"), true},
        {"a second byte-order mark", utf16(L"\xFEFF[PREREQ_CHAINER]\r\nLogFile=run.log\r\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIniBytes(c.bytes);
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(test::Exists(package.path(L"run.log")), c.logged);
        EXPECT_FALSE(test::Exists(e2e::CommonLogFolder() + L"\\setup.LOG"));
    }
}

// Another Windows Installer execution holds "Global\_MSIExecute": the chainer waits for it
// and goes on when it is released; when its holder dies holding it, the wait is abandoned.
TEST_F(Entry, WaitsForTheWindowsInstallerMutex) {
    struct Case {
        const wchar_t* mode;
        DWORD exitCode;
    };
    const Case cases[] = {{L"release", 0}, {L"abandon", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.mode));
        Package package;
        package.WriteIni(L"[GeneralOptions]\nOptions=q\n");
        std::wstring ready = L"chainer-test-ready-" + std::to_wstring(GetCurrentProcessId());
        std::wstring go = L"chainer-test-go-" + std::to_wstring(GetCurrentProcessId());
        HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        HANDLE goEvent = CreateEventW(nullptr, TRUE, FALSE, go.c_str());
        std::wstring holder = test::BinaryFolder() + L"\\MutexHolder.exe";
        std::wstring commandLine = L"\"" + holder + L"\" " + c.mode + L" " + ready + L" " + go;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION holderProcess{};
        ASSERT_TRUE(CreateProcessW(holder.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &holderProcess));
        ASSERT_EQ(WaitForSingleObject(readyEvent, 30000), WAIT_OBJECT_0);
        // Kept open by the test, the mutex outlives its holder, so a chainer that reaches it
        // only after the holder has gone still finds it released or abandoned.
        HANDLE keep = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\_MSIExecute");
        ASSERT_NE(keep, nullptr);

        HANDLE chainer = package.Start();
        // Still waiting while the mutex is held.
        EXPECT_EQ(WaitForSingleObject(chainer, 1500), static_cast<DWORD>(WAIT_TIMEOUT));
        SetEvent(goEvent);
        EXPECT_EQ(package.Finish(chainer, 60000), c.exitCode);

        WaitForSingleObject(holderProcess.hProcess, 30000);
        for (HANDLE h : {keep, holderProcess.hProcess, holderProcess.hThread, readyEvent, goEvent})
            CloseHandle(h);
    }
}

// A setup executable usually starts from a Downloads folder, where anyone can leave a DLL.
// Wine is told to prefer a DLL found on disk over its own, so that a careless load would
// take the planted one; the control program shows, for every name, that it would.
// version.dll is not among them: Wine's own user32 imports it while the process starts,
// before any code of ours runs (the user32 of Windows does not). Nor is shfolder.dll: the
// run loads it only when the shell cannot name a folder, which never happens here, so a
// planted one would prove nothing (the order of those look-ups has its unit test).
TEST_F(Entry, IgnoresDllsPlantedBesideTheExecutable) {
    const wchar_t* const dlls[] = {L"wininet", L"msi", L"mpr", L"dbghelp"};
    const std::wstring exe = L"plantedsetup.exe";
    Package package(exe);
    // The product search makes the run load the Windows Installer library.
    package.WriteIni(
        L"[GeneralOptions]\nOptions=q\n"
        L"[PREREQUISITES]\nApp1=Planted\n"
        L"[App1]\nSetupFile=none.exe\nOperator=1\n"
        L"SearchType1=3\nSearchString1={00000000-0000-0000-0000-000000000001}\n"
        L"SearchType2=0\nSearchString2=[ProgramFilesFolder]none\\none.dll\n"
        L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    package.AddTool(L"PlainLoader.exe", L"PlainLoader.exe");
    const std::wstring overrides = L"Software\\Wine\\AppDefaults\\";
    for (const wchar_t* dll : dlls) {
        package.AddTool(L"planted.dll", std::wstring(dll) + L".dll");
        for (const std::wstring& app : {exe, std::wstring(L"PlainLoader.exe")})
            test::SetRegString(HKEY_CURRENT_USER, overrides + app + L"\\DllOverrides", dll, L"native,builtin");
    }

    for (const wchar_t* dll : dlls) {
        SCOPED_TRACE(test::WideToUtf8(dll));
        std::wstring marker = package.path(std::wstring(dll) + L".dll.loaded");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION control{};
        std::wstring loader = package.path(L"PlainLoader.exe");
        std::wstring commandLine = L"\"" + loader + L"\" " + dll + L".dll";
        ASSERT_TRUE(CreateProcessW(loader.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &control));
        WaitForSingleObject(control.hProcess, 60000);
        CloseHandle(control.hProcess);
        CloseHandle(control.hThread);
        ASSERT_TRUE(test::Exists(marker)) << "the control load did not take the planted DLL";
        DeleteFileW(marker.c_str());
    }

    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    for (const wchar_t* dll : dlls) {
        SCOPED_TRACE(test::WideToUtf8(dll));
        EXPECT_FALSE(test::Exists(package.path(std::wstring(dll) + L".dll.loaded")));
    }
    for (const std::wstring& app : {exe, std::wstring(L"PlainLoader.exe")})
        test::DeleteRegTree(HKEY_CURRENT_USER, overrides + app);
}
