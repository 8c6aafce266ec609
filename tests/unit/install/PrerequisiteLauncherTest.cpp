#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "config/Prerequisite.h"
#include "install/DirectCommand.h"
#include "install/InterbootContext.h"
#include "install/PrerequisiteLauncher.h"
#include "package/PackageExtractor.h"
#include "platform/core/HResultException.h"
#include "platform/core/SystemMessageText.h"
#include "platform/diagnostics/Logger.h"
#include "support/TestSupport.h"
#include "unit/install/MsixFakes.h"

namespace {

// No test account is LocalSystem, so the direct start is reached by choosing the account.
class TestLauncher : public PrerequisiteLauncher {
public:
    using PrerequisiteLauncher::LaunchWith;
    using PrerequisiteLauncher::PrerequisiteLauncher;
    // Packages go to a fake deployment service: Wine has none.
    TestLauncher(InterbootContext& store, InstallSession& session, const RuntimeActivation& service)
        : PrerequisiteLauncher(store, session, service) {}
};

// A launcher on an interboot key of the test's own (tests run in parallel), and a folder with
// a copy of the recording installer, whose calls file tells how it was started.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::DeleteRegTree(HKEY_CURRENT_USER, test::Utf8ToWide(keyName_));
        ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(), recorder().c_str(), FALSE));
    }
    void TearDown() override { store_.DeleteKey(); }

    std::wstring recorder() const { return folder_ / L"rec.exe"; }
    std::string CallsOf(const std::wstring& program) const { return test::ReadBytes(program + L".calls"); }
    // The command line a recorder received on its only call, and what followed it on the line.
    static std::string CommandLineOf(const std::string& calls) { return calls.substr(0, calls.find('|')); }

    size_t Add(const std::wstring& setupPath, const std::wstring& commandLine, const std::wstring& retValPropName) {
        Prerequisite prerequisite;
        prerequisite.Name = L"Recorder";
        prerequisite.RetValPropName = retValPropName;
        launcher_.AddItem(setupPath, commandLine, prerequisite, 1, 4);
        return launcher_.items().size() - 1;
    }
    std::string Stored(const std::wstring& name) const {
        std::string text;
        return store_.GetText(name, text) == InterbootContext::kOk ? text : "<none>";
    }

    test::TempFolder folder_{L"launch"};
    std::string keyName_ = std::string("LauncherUnitTest_") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    InterbootContext store_{keyName_.c_str()};
    ChainerConfig config_;
    PackageExtractor extractor_;
    InstallSession session_{config_, extractor_, store_};
    TestLauncher launcher_{store_, session_};
};

}  // namespace

TEST_F(LauncherTest, TheExitCodeIsTheReturnCodeTheVerdictAndTheStoredResult) {
    const struct {
        const wchar_t* exitArgument;
        std::uint32_t returnCode;
        bool succeeded;
        const wchar_t* retValPropName;
        const char* stored;  // the store keeps signed decimal text
    } cases[] = {
        {L"0", 0, true, L"EXIT_ZERO", "0"},
        {L"3010", 3010, false, L"EXIT_REBOOT", "3010"},
        {L"0xC0000005", 0xC0000005u, false, L"EXIT_CRASH", "-1073741819"},
        {L"1", 1, false, L"", "1"},  // without a name the result still reaches the store
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.exitArgument));
        const size_t index = Add(recorder(), std::wstring(L"--exit ") + c.exitArgument, c.retValPropName);
        EXPECT_EQ(launcher_.Launch(index), c.succeeded);
        EXPECT_EQ(launcher_.items()[index].returnCode, c.returnCode);
        EXPECT_EQ(Stored(c.retValPropName), c.stored);
    }
    const LaunchItem& item = launcher_.items()[0];
    EXPECT_EQ(item.prerequisiteName, L"Recorder");
    EXPECT_EQ(item.retValPropName, L"EXIT_ZERO");
    EXPECT_EQ(item.rebootMode, 1);
    EXPECT_EQ(item.prerequisiteIndex, 4);
}

TEST_F(LauncherTest, TheShellStartIsHiddenForAQuietCommandLineAndRunsInTheInstallersFolder) {
    const struct {
        const wchar_t* commandLine;
        const char* show;
    } cases[] = {
        {L"/q --exit 0", "|show=0|"},
        {L"/Q --exit 0", "|show=1|"},
        {L"--exit 0", "|show=1|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.commandLine));
        DeleteFileW((recorder() + L".calls").c_str());
        EXPECT_TRUE(launcher_.Launch(Add(recorder(), c.commandLine, L"R")));
        const std::string calls = CallsOf(recorder());
        EXPECT_NE(calls.find(c.show), std::string::npos) << calls;
        EXPECT_NE(calls.find("|cwd=" + test::WideToUtf8(folder_.path()) + "\r\n"), std::string::npos) << calls;
        // The command line is handed over as stored, after the program's own name.
        EXPECT_TRUE(CommandLineOf(calls).ends_with(" " + test::WideToUtf8(c.commandLine))) << calls;
    }
}

// A SetupFile written with forward slashes, alone or below the extraction folder: the
// installer still runs in its own folder, not in the chainer's.
TEST_F(LauncherTest, AnInstallerPathWithForwardSlashesRunsInItsOwnFolder) {
    const std::wstring sub = folder_ / L"sub";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    const std::wstring installer = sub + L"\\rec.exe";
    ASSERT_TRUE(CopyFileW(recorder().c_str(), installer.c_str(), FALSE));
    std::wstring forward = installer;
    for (wchar_t& c : forward)
        if (c == L'\\') c = L'/';
    for (const std::wstring& path : {forward, folder_.path() + L"\\sub/rec.exe"}) {
        SCOPED_TRACE(test::WideToUtf8(path));
        DeleteFileW((installer + L".calls").c_str());
        EXPECT_TRUE(launcher_.Launch(Add(path, L"--exit 0", L"R")));
        const std::string calls = CallsOf(installer);
        EXPECT_NE(calls.find("|cwd=" + test::WideToUtf8(sub) + "\r\n"), std::string::npos) << calls;
    }
}

TEST_F(LauncherTest, AsLocalSystemTheInstallerGetsExactlyTheDirectCommand) {
    const std::wstring commandLine = L"/q --exit 7 [SystemFolder]";
    const size_t index = Add(recorder(), commandLine, L"DIRECT");
    EXPECT_FALSE(launcher_.LaunchWith(index, true));
    EXPECT_EQ(launcher_.items()[index].returnCode, 7u);
    EXPECT_EQ(Stored(L"DIRECT"), "7");

    const std::string calls = CallsOf(recorder());
    EXPECT_EQ(CommandLineOf(calls), test::WideToUtf8(BuildDirectCommand(recorder(), commandLine).commandLine));
    // Started without the shell: no show command, and the chainer's own current folder.
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_NE(calls.find("|show=-|cwd=" + test::WideToUtf8(current) + "\r\n"), std::string::npos) << calls;
}

TEST_F(LauncherTest, AsLocalSystemAPackageRunsThroughMsiexec) {
    // Wine's msiexec answers 1627 for a file that is no package; a wrong program would not.
    const std::wstring package = folder_ / L"bogus.MSI";
    test::WriteBytes(package, "not a package");
    EXPECT_FALSE(launcher_.LaunchWith(Add(package, L"/qn", L"MSI"), true));
    EXPECT_EQ(Stored(L"MSI"), "1627");
}

TEST_F(LauncherTest, AMissingInstallerGivesItsStartErrorOnBothPaths) {
    for (bool asLocalSystem : {false, true}) {
        SCOPED_TRACE(asLocalSystem ? "direct" : "shell");
        const std::wstring name = asLocalSystem ? L"MISSING_DIRECT" : L"MISSING_SHELL";
        const size_t index = Add(folder_ / L"missing.exe", L"/q", name);
        EXPECT_FALSE(launcher_.LaunchWith(index, asLocalSystem));
        EXPECT_EQ(launcher_.items()[index].returnCode, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(Stored(name), "2");
    }
}

TEST_F(LauncherTest, OnlyPackageExtensionsTakeTheDeploymentPath) {
    // The deployment service does not exist under Wine, so a package fails with 1627 without
    // starting anything; every other name is the recorder started directly, whatever it is named.
    const struct {
        const wchar_t* fileName;
        bool deployed;
        bool withLongPathPrefix;
    } cases[] = {
        {L"a.msix", true, false},       {L"b.MSIX", true, false},       {L"c.AppX", true, false},
        {L"d.msixbundle", true, false}, {L"e.msix", true, true},        {L"f.appxbundle", false, false},
        {L"g.msix.exe", false, false},  {L"h.msixx", false, false},     {L"i.appx2", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.fileName));
        const std::wstring file = folder_ / c.fileName;
        ASSERT_TRUE(CopyFileW(recorder().c_str(), file.c_str(), FALSE));
        const size_t index = Add(c.withLongPathPrefix ? L"\\\\?\\" + file : file, L"--exit 5", c.fileName);
        EXPECT_FALSE(launcher_.LaunchWith(index, true));
        EXPECT_EQ(launcher_.items()[index].returnCode, c.deployed ? 1627u : 5u);
        EXPECT_EQ(CallsOf(file).empty(), c.deployed);
        EXPECT_EQ(Stored(c.fileName), c.deployed ? "1627" : "5");
    }
    // The account does not matter for a package.
    EXPECT_FALSE(launcher_.Launch(Add(folder_ / L"a.msix", L"", L"SHELL_MSIX")));
    EXPECT_EQ(Stored(L"SHELL_MSIX"), "1627");
}

// Past activation, with a deployment service that ends each way: 0 only for a completed
// deployment, 1627 for every failure, logged with the system's text for 1627 (never the service's
// own words) and stored like any other return code.
TEST_F(LauncherTest, APackageDeploymentGivesZeroOr1627AndLogsIt) {
    auto script = [](auto change) {
        fakes::ServiceScript s;
        s.deployment.errorText = L"the service's own words";
        change(s);
        return s;
    };
    const struct {
        const char* name;
        fakes::ServiceScript script;
        std::uint32_t returnCode;
    } cases[] = {
        {"completed", script([](auto&) {}), 0},
        {"class not registered", script([](auto& s) { s.managerFactory = REGDB_E_CLASSNOTREG; }), 1627},
        {"path makes no Uri", script([](auto& s) { s.createUri = E_INVALIDARG; }), 1627},
        {"deployment call refused", script([](auto& s) { s.addPackage = E_ACCESSDENIED; }), 1627},
        {"ended with an error",
         script([](auto& s) {
             s.deployment.status = Error;
             s.deployment.errorCode = s.deployment.getResultsResult = static_cast<HRESULT>(0x80073CF3);
         }),
         1627},
        {"cancelled", script([](auto& s) { s.deployment.status = Canceled; }), 1627},
    };
    const bool savedLoggingEnabled = LoggingEnabled;
    LoggingEnabled = true;
    // Takes effect unless an earlier test of this process opened the log; the lines are read
    // from wherever it is.
    Logger::SetLogFile(folder_ / L"launch.log");
    const std::wstring package = folder_ / L"app.msix";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::Service service(c.script);
        TestLauncher launcher(store_, session_, service);
        Prerequisite prerequisite;
        prerequisite.Name = L"Package";
        // A name of its own per case: the store keeps the first result under a name.
        prerequisite.RetValPropName = test::Utf8ToWide(c.name);
        // Given in the long-path form, deployed as the plain path.
        launcher.AddItem(L"\\\\?\\" + package, L"/q", prerequisite, 0, 0);
        Logger::WriteLine(L"case start");
        const std::wstring logPath = Logger::Process().CurrentPath();
        const std::wstring before = test::ReadUtf16File(logPath);

        EXPECT_EQ(launcher.Launch(0), c.returnCode == 0);
        EXPECT_EQ(launcher.items()[0].returnCode, c.returnCode);
        EXPECT_EQ(Stored(prerequisite.RetValPropName), std::to_string(c.returnCode));
        EXPECT_EQ(service.record.uriText, c.script.managerFactory == S_OK && c.script.createUri == S_OK ? package : L"");

        const std::wstring log = test::ReadUtf16File(logPath).substr(before.size());
        const size_t launching = log.find(L"Launching file:\\\\?\\" + package + L"\r\n");
        const size_t failed = log.find(L"Launch failed. Error:" + SystemMessageText(1627));
        const size_t code = log.find(L"Return code of launched file:" + std::to_wstring(c.returnCode) + L"\r\n");
        EXPECT_NE(launching, std::wstring::npos) << test::WideToUtf8(log);
        EXPECT_NE(code, std::wstring::npos) << test::WideToUtf8(log);
        if (c.returnCode == 0) {
            EXPECT_EQ(failed, std::wstring::npos) << test::WideToUtf8(log);
        } else {
            EXPECT_TRUE(launching < failed && failed < code) << test::WideToUtf8(log);
        }
        EXPECT_EQ(log.find(L"the service's own words"), std::wstring::npos);
    }
    LoggingEnabled = savedLoggingEnabled;
}

TEST_F(LauncherTest, AnIndexOutsideTheListThrowsBounds) {
    auto expectBounds = [this](size_t index) {
        try {
            launcher_.Launch(index);
            ADD_FAILURE() << "no exception for index " << index;
        } catch (const HResultException& e) {
            EXPECT_EQ(e.code(), hresult::Bounds);
        }
    };
    expectBounds(0);
    Add(recorder(), L"--exit 0", L"R");
    expectBounds(1);
    expectBounds(static_cast<size_t>(-1));
    launcher_.ClearItems();
    EXPECT_TRUE(launcher_.items().empty());
    expectBounds(0);
    EXPECT_TRUE(CallsOf(recorder()).empty());
}

namespace {

// The log from the case's own start on.
class LogFromHere {
public:
    explicit LogFromHere(const std::wstring& file) : saved_(LoggingEnabled) {
        LoggingEnabled = true;
        // Takes effect unless an earlier test of this process opened the log.
        Logger::SetLogFile(file);
    }
    ~LogFromHere() { LoggingEnabled = saved_; }
    void Start() {
        Logger::WriteLine(L"case start");
        before_ = test::ReadUtf16File(Logger::Process().CurrentPath()).size();
    }
    std::wstring Text() const { return test::ReadUtf16File(Logger::Process().CurrentPath()).substr(before_); }
    // The lines without their time stamps.
    std::vector<std::wstring> Lines() const {
        constexpr size_t kStampLength = 20;  // "2027-01-04 09-20-00-"
        std::vector<std::wstring> lines;
        const std::wstring text = Text();
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find(L"\r\n", start);
            if (end == std::wstring::npos) end = text.size();
            if (end - start >= kStampLength) lines.push_back(text.substr(start + kStampLength, end - start - kStampLength));
            start = end + 2;
        }
        return lines;
    }

private:
    bool saved_;
    size_t before_ = 0;
};

}  // namespace

// The line after the return code appears only where the prerequisite's list changed what the
// code means; a failed start means failure whatever the list says.
TEST_F(LauncherTest, TheReturnCodesGiveTheVerdictWithALineWhereTheyChangeIt) {
    const struct {
        const char* name;
        const wchar_t* returnCodes;
        const wchar_t* exitArgument;
        bool missing;
        ReturnCodeMeaning outcome;
        bool succeeded;
        const wchar_t* meansLine;  // nullptr: none
    } cases[] = {
        {"0, no list", L"", L"0", false, ReturnCodeMeaning::Success, true, nullptr},
        {"vendor success", L"5100=success", L"5100", false, ReturnCodeMeaning::Success, true, L"success"},
        {"restart started", L"1641=rebooting", L"1641", false, ReturnCodeMeaning::Rebooting, true, L"rebooting"},
        {"restart required, hex", L"0xBC2=reboot", L"3010", false, ReturnCodeMeaning::Reboot, true, L"reboot"},
        {"failure as before", L"1=failure", L"1", false, ReturnCodeMeaning::Failure, false, nullptr},
        {"unlisted code", L"3010=reboot", L"7", false, ReturnCodeMeaning::Failure, false, nullptr},
        {"0 made a failure", L"0=failure", L"0", false, ReturnCodeMeaning::Failure, false, L"failure"},
        {"failed start", L"2=success", L"0", true, ReturnCodeMeaning::Failure, false, nullptr},
    };
    LogFromHere log(folder_ / L"launch.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prerequisite prerequisite;
        prerequisite.Name = L"Recorder";
        prerequisite.RetValPropName = test::Utf8ToWide(c.name);
        prerequisite.ReturnCodes = ParseReturnCodes(c.returnCodes);
        launcher_.ClearItems();
        launcher_.AddItem(c.missing ? folder_ / L"missing.exe" : recorder(), std::wstring(L"--exit ") + c.exitArgument,
                          prerequisite, 0, 0);
        log.Start();
        EXPECT_EQ(launcher_.Launch(0), c.succeeded);
        EXPECT_EQ(launcher_.items()[0].outcome, c.outcome);
        std::vector<std::wstring> lines = log.Lines();
        ASSERT_GE(lines.size(), 2u);
        if (c.meansLine) {
            EXPECT_EQ(lines.back(), std::wstring(L"Return code means: ") + c.meansLine);
            lines.pop_back();
        }
        EXPECT_EQ(lines.back(), L"Return code of launched file:" + std::to_wstring(launcher_.items()[0].returnCode));
        for (const std::wstring& line : lines) EXPECT_EQ(line.find(L"Return code means:"), std::wstring::npos);
    }
}

// Through the shell and started directly: past its Timeout the installer and the child it
// started are ended, the code is 1460 whatever ReturnCodes say, and the log says why.
TEST_F(LauncherTest, AnInstallerPastItsTimeoutIsEndedWithWhatItStarted) {
    LogFromHere log(folder_ / L"launch.log");
    for (const bool asLocalSystem : {false, true}) {
        SCOPED_TRACE(asLocalSystem ? "direct" : "shell");
        DeleteFileW((recorder() + L".spawns").c_str());
        Prerequisite prerequisite;
        prerequisite.Name = L"Recorder";
        prerequisite.RetValPropName = asLocalSystem ? L"DIRECT" : L"SHELL";
        prerequisite.Timeout = 1;
        prerequisite.ReturnCodes = ParseReturnCodes(L"1460=success");
        launcher_.ClearItems();
        launcher_.AddItem(recorder(), L"--sleep 300 --spawn --sleep 60000 --end --sleep 60000", prerequisite, 0, 0);
        log.Start();
        EXPECT_FALSE(launcher_.LaunchWith(0, asLocalSystem));
        EXPECT_EQ(launcher_.items()[0].returnCode, 1460u);
        EXPECT_EQ(Stored(prerequisite.RetValPropName), "1460");
        EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{L"Launching file:" + recorder(),
                                                           L"Installer did not finish in time:" + recorder() + L", 1 s",
                                                           L"Return code of launched file:1460"}));
        const std::string child = test::ReadBytes(recorder() + L".spawns");
        ASSERT_FALSE(child.empty());
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(child.c_str(), nullptr, 10)));
        if (process) {
            EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
            CloseHandle(process);
        }
    }
}

// Within its Timeout an installer's own code stands.
TEST_F(LauncherTest, AnInstallerWithinItsTimeoutKeepsItsCode) {
    Prerequisite prerequisite;
    prerequisite.Name = L"Recorder";
    prerequisite.Timeout = 60;
    launcher_.AddItem(recorder(), L"--exit 23", prerequisite, 0, 0);
    EXPECT_FALSE(launcher_.Launch(0));
    EXPECT_EQ(launcher_.items()[0].returnCode, 23u);
}
