// The result file of a silent run: accepted by the schema kept in the repository, in agreement
// with the log, written whole or not at all, and not written without ResultFile.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/SigningFixtures.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\Result";

// A package prerequisite whose search reads HKCU\<kValueKey>\<name> and whose installer gets
// its arguments; extra lines go into its section.
struct App {
    std::wstring name;
    std::wstring options;
    std::wstring installerArguments;
    std::wstring extra;
};

std::wstring Config(const Package& package, const std::vector<App>& apps, const std::wstring& chainer) {
    std::wstring text = L"[GeneralOptions]\nOptions=q\nExtractionFolder=" + package.folder() + L"\n[PREREQUISITES]\n";
    for (size_t i = 0; i < apps.size(); ++i) text += L"App" + std::to_wstring(i + 1) + L"=" + apps[i].name + L"\n";
    for (size_t i = 0; i < apps.size(); ++i)
        text += L"[App" + std::to_wstring(i + 1) + L"]\nSetupFile=installer.exe\nNoUiCommandLine=" +
                apps[i].installerArguments + L"\nOptions=" + apps[i].options + L"\n" + apps[i].extra +
                L"SearchType1=2\nSearchString1=HKCU\\" +
                kValueKey + L"\\" + apps[i].name + L"\nVerMin1=1.0\n";
    return text + L"[PREREQ_CHAINER]\nLogFile=run.log\n" + chainer;
}

std::wstring SetsOwnValue(const std::wstring& name) { return L"--set-hkcu " + kValueKey + L" " + name + L" 2.0"; }

// The names of the files in folder that match pattern.
std::vector<std::wstring> ListFiles(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

class ResultFileTest : public e2e::EndToEndTest {
protected:
    ResultFileTest() : EndToEndTest(kValueKey) {}
};

}  // namespace

// Each run's result agrees with its exit code and its log: what the first evaluation found, the
// installers' return codes, what the final check found; the path may name a variable, and a
// relative one lies beside the chainer.
TEST_F(ResultFileTest, TheResultAgreesWithTheExitCodeAndTheLog) {
    struct Case {
        const char* name;
        std::vector<App> apps;
        DWORD exitCode;
        std::vector<std::string> facts;
    };
    const Case cases[] = {
        {"one found, one installed",
         {{L"Present", L"", L"--exit 0", L""}, {L"Missing", L"m", SetsOwnValue(L"Missing"), L""}},
         0,
         {"exitCode 0", "decidedBy final-check", "prerequisite Present|found|not-selected|-|-",
          "prerequisite Missing|from-package|from-package|0|found", "meaning Missing success"}},
        {"a mandatory installer fails",
         {{L"Failing", L"m", L"--exit 1603", L""}},
         1,
         {"exitCode 1", "decidedBy final-check", "prerequisite Failing|from-package|from-package|1603|from-package",
          "meaning Failing failure"}},
        // Without its ReturnCodes, 3010 would mean a failure.
        {"a return code the configuration calls success",
         {{L"Custom", L"m", SetsOwnValue(L"Custom") + L" --exit 3010", L"ReturnCodes=3010=success\n"}},
         0,
         {"exitCode 0", "decidedBy final-check", "prerequisite Custom|from-package|from-package|3010|found",
          "meaning Custom success"}},
        {"nothing to install", {{L"Present", L"", L"--exit 0", L""}}, 0,
         {"exitCode 0", "decidedBy nothing-to-install", "prerequisite Present|found|not-selected|-|-"}},
    };
    for (const Case& c : cases) {
        CleanUp();
        test::SetRegString(HKEY_CURRENT_USER, kValueKey, L"Present", L"2.0");
        Package package;
        package.AddTool(L"RecordingInstaller.exe", L"installer.exe");
        package.WriteIni(Config(package, c.apps, L"ResultFile=%E2E_RESULT_NAME%.json\n"));
        const e2e::RunResult run = package.Run(120000, {L"E2E_RESULT_NAME=out\\result"});
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        const std::vector<std::string> checked = e2e::CheckResultFile(package.path(L"out\\result.json"));
        ASSERT_FALSE(checked.empty()) << c.name << ": no report on " << test::ReadBytes(package.path(L"out\\result.json"));
        ASSERT_EQ(checked[0], "valid") << c.name << ": " << (checked.size() > 1 ? checked[1] : "");
        EXPECT_EQ(std::vector<std::string>(checked.begin() + 1, checked.end()), c.facts) << c.name;

        // Line by line with the run's log; a file that names another prerequisite there is caught.
        const std::wstring resultPath = package.path(L"out\\result.json");
        EXPECT_EQ(e2e::CheckResultFileAgainstLog(resultPath, resultPath), (std::vector<std::string>{"valid", "agrees"}))
            << c.name;
        std::string tampered = test::ReadBytes(resultPath);
        const std::string lastName = "\"name\":\"" + test::WideToUtf8(c.apps.back().name) + "\"";
        ASSERT_NE(tampered.rfind(lastName), std::string::npos) << c.name;
        tampered.replace(tampered.rfind(lastName), lastName.size(), "\"name\":\"Tampered\"");
        test::WriteBytes(package.path(L"out\\tampered.json"), tampered);
        const std::vector<std::string> differences =
            e2e::CheckResultFileAgainstLog(package.path(L"out\\tampered.json"), resultPath);
        ASSERT_GT(differences.size(), 2u) << c.name;
        EXPECT_EQ(differences[1], "disagrees") << c.name;
        EXPECT_NE(differences[2].find("Tampered"), std::string::npos) << c.name << ": " << differences[2];
    }
}

// The document is written only at the end, and whole: a run killed while an installer runs
// leaves the earlier result as it was and no temporary file beside it; a run without
// ResultFile writes none.
TEST_F(ResultFileTest, AKilledRunLeavesTheEarlierResultAndARunWithoutTheKeyWritesNone) {
    Package package;
    package.AddTool(L"RecordingInstaller.exe", L"installer.exe");
    const std::wstring event = L"VandrelResultFileTest" + std::to_wstring(GetCurrentProcessId());
    package.WriteIni(Config(package, {{L"Slow", L"", L"--wait-event " + event, L""}}, L"ResultFile=result.json\n"));
    const std::string earlier = "{\"earlier\":true}\n";
    test::WriteBytes(package.path(L"result.json"), earlier);
    HANDLE chainer = package.Start();
    // The installer is waiting once its process exists; the event is never set.
    const std::wstring calls = package.path(L"installer.exe.calls");
    for (int i = 0; i < 600 && GetFileAttributesW(calls.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    EXPECT_NE(GetFileAttributesW(calls.c_str()), INVALID_FILE_ATTRIBUTES) << "the installer never started";
    TerminateProcess(chainer, 0xDEAD);
    WaitForSingleObject(chainer, 10000);
    CloseHandle(chainer);
    EXPECT_EQ(test::ReadBytes(package.path(L"result.json")), earlier);
    EXPECT_TRUE(ListFiles(package.folder(), L"*.tmp").empty());

    // The pass over all fixtures gives every configuration a result file.
    if (e2e::CheckingResultFiles()) return;
    Package without;
    without.AddTool(L"RecordingInstaller.exe", L"installer.exe");
    without.WriteIni(Config(without, {{L"Present", L"", L"--exit 0", L""}}, L""));
    test::SetRegString(HKEY_CURRENT_USER, kValueKey, L"Present", L"2.0");
    ASSERT_TRUE(without.Run().finished);
    EXPECT_TRUE(ListFiles(without.folder(), L"*.json*").empty());
    for (const std::wstring& line : e2e::ReadLogLines(without.path(L"run.log")))
        EXPECT_EQ(line.find(L"Result file"), std::wstring::npos) << test::WideToUtf8(line);
}

// An error nothing catches still leaves the result, with the crash's exit code, and the log's
// end names the file.
TEST_F(ResultFileTest, AnUncaughtErrorWritesTheResultBeforeTheLogEnds) {
    Package package;
    package.WriteIni(L"[GeneralOptions]\nOptions=q\n[PREREQUISITES]\nApp1=Addon\n"
                     L"[App1]\nSetupFile=addon.exe\nParentPrereq=No Such Prerequisite\n"
                     L"SearchType1=2\nSearchString1=HKCU\\" + kValueKey + L"\\Addon\nVerMin1=1.0\n"
                     L"[PREREQ_CHAINER]\nLogFile=run.log\nResultFile=result.json\n");
    const e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0x8000000Bu);
    const std::vector<std::string> checked = e2e::CheckResultFile(package.path(L"result.json"));
    ASSERT_FALSE(checked.empty());
    ASSERT_EQ(checked[0], "valid") << (checked.size() > 1 ? checked[1] : "");
    EXPECT_EQ(checked[1], "exitCode " + std::to_string(static_cast<std::int32_t>(0x8000000Bu)));
    EXPECT_EQ(checked[2], "decidedBy fault");
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"*** Stack Trace (x86) ***", L"Result file:" + package.path(L"result.json"),
                                      L"=====================End of Log====================="}));
}

// The check of a pinned signature on a file used in place: a pass names the signer, a failure
// gives the reason the log gives.
TEST_F(ResultFileTest, TheSignatureCheckOfADownloadIsRecorded) {
    ASSERT_FALSE(test::FixturePin(L"ca.key").empty()) << "the signing fixtures were not built";
    const struct {
        const wchar_t* file;
        DWORD exitCode;
        std::string fact;
    } cases[] = {
        {L"signed-a.exe", 0, "signature Runtime passed Test Publisher A"},
        {L"unsigned.exe", 1, "signature Runtime failed the file has no signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.file));
        CleanUp();
        Package package;
        ASSERT_TRUE(CopyFileW(test::SignedFixture(c.file).c_str(), package.path(L"runtime.exe").c_str(), FALSE));
        std::wstring url = L"file:///" + package.path(L"runtime.exe");
        for (wchar_t& ch : url)
            if (ch == L'\\') ch = L'/';
        package.WriteIni(L"[GeneralOptions]\nOptions=q\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" + url +
                         L"\nSigner=" + test::FixturePin(L"ca.key") + L"\nOptions=m\nNoUiCommandLine=" +
                         SetsOwnValue(L"Runtime") + L"\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                         L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\nResultFile=result.json\n");
        const e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::vector<std::string> checked = e2e::CheckResultFile(package.path(L"result.json"));
        ASSERT_FALSE(checked.empty());
        ASSERT_EQ(checked[0], "valid") << (checked.size() > 1 ? checked[1] : "");
        EXPECT_NE(std::find(checked.begin(), checked.end(), c.fact), checked.end())
            << test::ReadBytes(package.path(L"result.json"));
    }
}
