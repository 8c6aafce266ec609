// The whole detection of a run: conditions, every kind of search, the operators and the
// selection through ParentPrereq, seen in the decisions the log records, in silent and in
// evaluate-only mode.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "prereq/OsNames.h"
#include "prereq/RunningOsFacts.h"
#include "unit/prereq/VersionedFiles.h"

using e2e::Package;

namespace {

// The installed product is the fixture the product searches use (tests/fixtures/msi);
// the other code is authored nowhere.
constexpr wchar_t kFixtureProduct[] = L"{9A40785E-4D10-4325-8F7C-47DA3903094F}";
constexpr wchar_t kAbsentProduct[] = L"{32A94939-B684-4390-ABF1-36128E832FFC}";
const std::wstring kFixtureMsi = L"SearchFixture.msi";

const std::wstring kFound = L"Search result:An acceptable version was found.";
const std::wstring kFromPackage = L"Search result:No acceptable version found. It must be installed from package.";
const std::wstring kEnglishUs = L"SystemDefault LangID=1033-English (United States)";

std::wstring Searching(const std::wstring& name) { return L"Searching for:" + name; }
std::wstring WrongOs(const std::wstring& name) { return L"Wrong OS or Os language for:" + name; }
std::wstring Selected(const std::wstring& name) { return L"Prerequisite selected for install:" + name; }

bool IsDecisionLine(const std::wstring& line) {
    for (const wchar_t* label : {L"Searching for:", L"Search result:", L"Wrong OS or Os language for:",
                                 L"SystemDefault LangID=", L"Prerequisite selected for install:"})
        if (line.rfind(label, 0) == 0) return true;
    return false;
}

// The first run of decision lines and what follows it.
struct Decisions {
    std::vector<std::wstring> lines;
    std::vector<std::wstring> after;
};

Decisions SplitDecisions(const std::vector<std::wstring>& log) {
    Decisions result;
    auto first = std::find_if(log.begin(), log.end(), IsDecisionLine);
    auto end = std::find_if_not(first, log.end(), IsDecisionLine);
    result.lines.assign(first, end);
    result.after.assign(end, log.end());
    return result;
}

// The lines are exactly the expected ones; otherwise the first difference and the whole log.
::testing::AssertionResult SameLines(const std::vector<std::wstring>& actual, const std::vector<std::wstring>& expected,
                                     const std::vector<std::wstring>& log) {
    if (actual == expected) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    auto shown = [](const std::vector<std::wstring>& lines, size_t i) {
        return i < lines.size() ? "\"" + test::WideToUtf8(lines[i]) + "\"" : std::string("(nothing)");
    };
    std::string dump;
    for (const std::wstring& line : log) dump += "  | " + test::WideToUtf8(line) + "\n";
    return ::testing::AssertionFailure() << "line " << at << ": expected " << shown(expected, at) << ", got "
                                         << shown(actual, at) << "\nlog:\n" << dump;
}

std::wstring MsiPath(const std::wstring& file) { return test::BinaryFolder() + L"\\fixtures\\msi\\" + file; }

// The system of the prefix the test runs in: the exclusion lists are written with its own
// names, and a 32-bit system has one registry view where a 64-bit one has two.
bool Is64BitSystem() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

class DetectionTest : public e2e::EndToEndTest {
protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        ASSERT_EQ(GetSystemDefaultLangID(), 1033) << "the language cases are written for 1033";

        // Values the registry searches look at, in a key of this process alone.
        test::SetRegString(HKEY_CURRENT_USER, key_, L"Version", L"2.5");
        test::SetRegString(HKEY_CURRENT_USER, key_, L"Count", L"9");
        test::SetRegDword(HKEY_CURRENT_USER, key_, L"Enabled", 1);
        test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\Frameworks\\4.0.30319", L"", L"");
        test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\Frameworks\\2.0.50727", L"", L"");
        test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\Names", L"1.0", L"first");
        test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\Names", L"3.2", L"second");
        // Only the native view holds this one.
        test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"Installed", L"1", true);
        if (Is64BitSystem()) {
            ASSERT_FALSE(test::RegKeyExists(HKEY_LOCAL_MACHINE, key_, false));
        }

        // The Windows Installer fixture is shared with the product-search unit tests, which
        // install and remove it themselves: take turns with them.
        turn_ = CreateMutexW(nullptr, FALSE, L"ChainerProductSearchFixtureTurn");
        ASSERT_NE(turn_, nullptr);
        const DWORD wait = WaitForSingleObject(turn_, INFINITE);
        ASSERT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) << wait;
        holdsTurn_ = true;
        ASSERT_TRUE(test::Exists(MsiPath(kFixtureMsi)));
        ASSERT_EQ(test::RunMsiexec(L"/i \"" + MsiPath(kFixtureMsi) + L"\" /qn"), 0u);
        installed_ = true;
    }

    void TearDown() override {
        if (installed_) {
            EXPECT_EQ(test::RunMsiexec(L"/x \"" + MsiPath(kFixtureMsi) + L"\" /qn"), 0u);
        }
        if (holdsTurn_) ReleaseMutex(turn_);
        if (turn_) CloseHandle(turn_);
        test::DeleteRegTree(HKEY_CURRENT_USER, key_);
        test::DeleteRegTree(HKEY_LOCAL_MACHINE, key_, true);
        // The common parent goes too unless another test still has a key below it.
        RegDeleteKeyExW(HKEY_CURRENT_USER, kParentKey, KEY_WOW64_32KEY, 0);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kParentKey, KEY_WOW64_64KEY, 0);
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, key_));
        EXPECT_FALSE(test::RegKeyExists(HKEY_LOCAL_MACHINE, key_, true));
        EndToEndTest::TearDown();
    }

    // Files beside the executable: lib\tool.dll 1.5, lib\sub\tool.dll 2.0, and the folders
    // versions\1.0, versions\2.0 and versions\tmp.
    void PlaceFiles(const Package& package) {
        versioned::MakeFolder(package.path(L"lib"));
        versioned::MakeFolder(package.path(L"lib\\sub"));
        versioned::Place(L"1_5_0_0", package.path(L"lib\\tool.dll"));
        versioned::Place(L"2_0_0_0", package.path(L"lib\\sub\\tool.dll"));
        versioned::MakeFolder(package.path(L"versions"));
        for (const wchar_t* name : {L"1.0", L"2.0", L"tmp"}) versioned::MakeFolder(package.path(L"versions\\") + name);
    }

    std::wstring Configuration(const Package& package, const std::wstring& generalOptions) const {
        const OsNames names = OsNamesFor(RunningOsFacts());
        // The list of this system's bitness is read; the other one never is.
        const std::wstring readList = Is64BitSystem() ? L"WinNT64Versions=" : L"WinNTVersions=";
        const std::wstring unreadList = Is64BitSystem() ? L"WinNTVersions=" : L"WinNT64Versions=";
        const std::wstring hkcu = L"HKCU\\" + key_;
        const std::wstring hklm = L"HKLM\\" + key_;
        // Prerequisites that must be installed name installers that do not exist and are not
        // mandatory, so that an installation could only report a failed launch.
        return L"[GeneralOptions]\n" + generalOptions +
               L"[PREREQUISITES]\n"
               L"App1=Value Version\nApp2=Runtime Addon\nApp3=Any Of\nApp4=All Of\nApp5=Operator Two\n"
               L"App6=Native View\nApp7=Redirected View\nApp8=File Version\nApp9=Old File\n"
               L"App10=Folder Names\nApp11=Installed Product\nApp12=Skipped Searches\nApp13=Excluded OS\n"
               L"App14=Excluded Family\nApp15=Other Lists\nApp16=Wrong Language\nApp17=ARM64 Only\n"
               L"App18=Tool Plugin\nApp19=Runtime Base\n"
               L"[App1]\nSetupFile=absent-value.exe\n"
               L"SearchType1=2\nSearchString1=" + hkcu + L"\\Version\nVerMin1=2.0\n"
               // Listed before its parent: selecting it selects the parent at once.
               L"[App2]\nSetupFile=absent-addon.exe\nParentPrereq=Runtime Base\n"
               L"SearchType1=9\nSearchString1=" + hkcu + L"\\Count\nRefContent1=G10\n"
               L"[App3]\nSetupFile=absent-any.exe\nOperator=1\n"
               L"SearchType1=1\nSearchString1=" + hkcu + L"\\Frameworks\nVerMin1=5.0\n"
               L"SearchType2=6\nSearchString2=" + hkcu + L"\\Missing\n"
               L"[App4]\nSetupFile=absent-all.exe\nOperator=0\n"
               L"SearchType1=5\nSearchString1=" + hkcu + L"\n"
               L"SearchType2=9\nSearchString2=" + hkcu + L"\\Enabled\nRefContent2=M1\n"
               L"SearchType3=12\nSearchString3=" + hkcu + L"\\Names\nVerMin3=3.0\n"
               L"SearchType4=15\nSearchString4=nothing to look at\n"
               // Neither "all" nor "any": the searches run and never count as found.
               L"[App5]\nSetupFile=absent-operator.exe\nOperator=2\n"
               L"SearchType1=5\nSearchString1=" + hkcu + L"\n"
               L"[App6]\nSetupFile=absent-native.exe\nOptions=x\n"
               L"SearchType1=5\nSearchString1=" + hklm + L"\n"
               L"[App7]\nSetupFile=absent-redirected.exe\n"
               L"SearchType1=5\nSearchString1=" + hklm + L"\n"
               L"[App8]\nSetupFile=absent-file.exe\n"
               L"SearchType1=0\nSearchString1=[SETUPEXEDIR]lib\\tool.dll?1\nVerMin1=2.0\n"
               L"[App9]\nSetupFile=absent-old.exe\n"
               L"SearchType1=0\nSearchString1=" + package.path(L"lib\\tool.dll") + L"?1\nVerMin1=3.0\n"
               L"[App10]\nSetupFile=absent-folders.exe\n"
               L"SearchType1=14\nSearchString1=[SETUPEXEDIR]versions\nVerMin1=1.5\nVerMax1=3.0\n"
               L"[App11]\nSetupFile=absent-product.exe\nOperator=1\n"
               L"SearchType1=3\nSearchString1=" + kAbsentProduct + L"\n"
               L"SearchType2=3\nSearchString2=" + kFixtureProduct + L"\nVerMin2=2.5\n"
               // Would be found, but its searches are not run.
               L"[App12]\nSetupFile=absent-skipped.exe\nOptions=i\n"
               L"SearchType1=2\nSearchString1=" + hkcu + L"\\Version\n"
               // The system is excluded before the language is asked.
               L"[App13]\nSetupFile=absent-os.exe\n" + readList + L"Windows 95, " + names.versionName + L"\n"
               L"LanguageList=1033\n"
               L"SearchType1=5\nSearchString1=" + hkcu + L"\n"
               L"[App14]\nSetupFile=absent-family.exe\n" + readList + names.familyName + L"\n"
               L"SearchType1=5\nSearchString1=" + hkcu + L"\n"
               // The other bitness's list is not read, and items need ", " between them.
               L"[App15]\nSetupFile=absent-lists.exe\n" + unreadList + names.versionName + L", " + names.familyName +
               L"\n" + readList + names.versionName + L"," + names.familyName + L"\nLanguageList=1031;1033\n"
               L"SearchType1=5\nSearchString1=" + hkcu + L"\n"
               L"[App16]\nSetupFile=absent-language.exe\nLanguageList=1031\n"
               L"SearchType1=5\nSearchString1=" + hkcu + L"\n"
               L"[App17]\nSetupFile=absent-arm64.exe\nOptions=d\n"
               // Its parent is found, so selecting it leaves the parent alone.
               L"[App18]\nSetupFile=absent-plugin.exe\nParentPrereq=Value Version\n"
               L"SearchType1=2\nSearchString1=" + hkcu + L"\\PluginVersion\n"
               L"[App19]\nSetupFile=absent-base.exe\n"
               L"SearchType1=7\nSearchString1=" + hkcu + L"\\BaseInstalled\n"
               L"[PREREQ_CHAINER]\nLogFile=" + package.path(L"run.log") + L"\n";
    }

    static constexpr wchar_t kParentKey[] = L"Software\\Vandrel Tests";
    const std::wstring key_ = std::wstring(kParentKey) + L"\\Detection_" + std::to_wstring(GetCurrentProcessId());
    HANDLE turn_ = nullptr;
    bool holdsTurn_ = false;
    bool installed_ = false;
};

}  // namespace

TEST_F(DetectionTest, EveryKindOfSearchConditionAndTieIsDecidedAndLogged) {
    // A 32-bit system has one registry view, which the "x" search and the other both see.
    const std::wstring redirectedView = Is64BitSystem() ? kFromPackage : kFound;
    std::vector<std::wstring> selectedViews;
    if (Is64BitSystem()) selectedViews.push_back(Selected(L"Redirected View"));
    // Every decision line of the evaluation and the selection, in order and nothing else.
    std::vector<std::wstring> decisions = {
        Searching(L"Value Version"), kFound,
        Searching(L"Runtime Addon"), kFromPackage,
        Searching(L"Any Of"), kFound,
        Searching(L"All Of"), kFound,
        Searching(L"Operator Two"), kFromPackage,
        Searching(L"Native View"), kFound,
        Searching(L"Redirected View"), redirectedView,
        Searching(L"File Version"), kFound,
        Searching(L"Old File"), kFromPackage,
        Searching(L"Folder Names"), kFound,
        Searching(L"Installed Product"), kFound,
        Searching(L"Skipped Searches"), kFromPackage,
        WrongOs(L"Excluded OS"),
        WrongOs(L"Excluded Family"),
        kEnglishUs, Searching(L"Other Lists"), kFound,
        kEnglishUs, WrongOs(L"Wrong Language"),
        // ARM64 Only: ruled out without a word.
        Searching(L"Tool Plugin"), kFromPackage,
        Searching(L"Runtime Base"), kFromPackage,
        Selected(L"Runtime Addon"), Selected(L"Runtime Base"),
        Selected(L"Operator Two"),
    };
    decisions.insert(decisions.end(), selectedViews.begin(), selectedViews.end());
    for (const wchar_t* name : {L"Old File", L"Skipped Searches", L"Tool Plugin"}) decisions.push_back(Selected(name));
    const std::wstring endOfLog = L"=====================End of Log=====================";
    const std::wstring rebootReport = L"After running prerequisites we have:  Reboot was required=false";
    const struct {
        const char* name;
        const wchar_t* generalOptions;
        bool silent;
    } modes[] = {
        {"silent", L"Options=q\n", true},
        {"evaluate only", L"Options=\n", false},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        Package package;
        PlaceFiles(package);
        package.WriteIni(Configuration(package, mode.generalOptions));
        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, e2e::kInterbootKey));

        const std::vector<std::wstring> log = e2e::ReadLogLines(package.path(L"run.log"));
        const Decisions split = SplitDecisions(log);
        EXPECT_TRUE(SameLines(split.lines, decisions, log));
        for (const std::wstring& line : log) EXPECT_EQ(line.find(L"ARM64 Only"), std::wstring::npos);
        if (mode.silent) {
            // What the installation logs after this is its own affair.
            ASSERT_FALSE(split.after.empty());
            EXPECT_EQ(split.after.front(), L"Starting installing prerequisites in silent mode.");
            EXPECT_TRUE(e2e::ContainsInOrder(split.after, {rebootReport, endOfLog}));
        } else {
            // Nothing is installed: the reboot report and the end of the log follow at once.
            EXPECT_TRUE(SameLines(split.after, {rebootReport, endOfLog, L""}, log));
        }
    }
}
