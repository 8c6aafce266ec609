// The install phase: which prerequisites get a launch item and with what, and the run of the
// list with its reports, its stops and the results it leaves in the interboot store.
//
// No case here lets a restart be decided: under Wine the request would end every process of
// the test prefix. The restarts are run in a throwaway prefix by the end-to-end reboot tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "config/ExpandText.h"
#include "config/Prerequisite.h"
#include "download/LocalPathFor.h"
#include "download/DownloadManager.h"
#include "download/Md5.h"
#include "download/ProgressSink.h"
#include "install/InstallPhase.h"
#include "install/InterbootContext.h"
#include "install/PrerequisiteLauncher.h"
#include "install/RunItem.h"
#include "package/PackageExtractor.h"
#include "platform/core/HResultException.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "support/RecordingSink.h"
#include "support/TestSupport.h"

namespace {

// The recording sink, whose statuses also note how many installers had run by then.
class RecordingSink : public test::RecordingSink {
public:
    explicit RecordingSink(std::function<size_t()> runsSoFar) : runsSoFar_(std::move(runsSoFar)) {}
    void SetStatusText(const WString& text, StatusTextKind kind, std::uint32_t reserved) override {
        test::RecordingSink::SetStatusText(text, kind, reserved);
        events.back() += " after " + std::to_string(runsSoFar_());
    }

private:
    std::function<size_t()> runsSoFar_;
};

class InstallPhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        extractor_.SetBaseFolder(folder_.path() + L"\\");
        extractor_.SetFilesPresent(true);
        config_.General.Options = L"q";
        // The cases keep references to the records they add.
        config_.Prerequisites.reserve(16);
        ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(),
                              (folder_ / L"rec.exe").c_str(), FALSE));
    }
    void TearDown() override { store_.DeleteKey(); }

    // A prerequisite to install from the package; the recording installer is run with
    // "--exit <code> <name>", so the calls file tells which one ran.
    Prerequisite& AddFromPackage(const wchar_t* name, const wchar_t* options = L"", int exitCode = 0,
                                 const wchar_t* setupFile = L"rec.exe") {
        Prerequisite prereq;
        prereq.Name = name;
        prereq.Options = options;
        prereq.Location = setupFile;
        prereq.LocationKind = LocationSource::SetupFile;
        prereq.NoUiCommandLine = L"--exit " + std::to_wstring(exitCode) + L" " + name;
        prereq.RetValPropName = name;
        prereq.State = PrerequisiteState::FromPackage;
        prereq.IsSelected = true;
        config_.Prerequisites.push_back(prereq);
        return config_.Prerequisites.back();
    }
    Prerequisite& AddFound(const wchar_t* name, const wchar_t* options = L"") {
        Prerequisite& prereq = AddFromPackage(name, options);
        prereq.State = PrerequisiteState::Found;
        prereq.IsSelected = false;
        return prereq;
    }

    // The names of the installers that ran, in order (the last word of each command line).
    std::vector<std::string> Runs() const {
        std::vector<std::string> names;
        const std::string calls = test::ReadBytes(folder_ / L"rec.exe.calls");
        for (size_t start = 0; start < calls.size();) {
            size_t end = calls.find("\r\n", start);
            std::string commandLine = calls.substr(start, calls.find('|', start) - start);
            names.push_back(commandLine.substr(commandLine.rfind(' ') + 1));
            start = end == std::string::npos ? calls.size() : end + 2;
        }
        return names;
    }
    std::string Stored(const std::wstring& name) const {
        std::string text;
        return store_.GetText(name, text) == InterbootContext::kOk ? text : "<none>";
    }
    RecordingSink MakeSink() const {
        return RecordingSink([this] { return Runs().size(); });
    }

    test::TempFolder folder_{L"phase"};
    std::string keyName_ = "InstallPhaseUnitTest" + std::to_string(GetCurrentProcessId());
    InterbootContext store_{keyName_.c_str()};
    ChainerConfig config_;
    PackageExtractor extractor_;
    InstallSession session_{config_, extractor_, store_};
    PrerequisiteLauncher& launcher_ = session_.launcher();
};

using Events = std::vector<std::string>;
using Names = std::vector<std::string>;

}  // namespace

TEST(RebootModeFor, ReadsTheCaseSensitiveLetters) {
    const struct {
        const wchar_t* options;
        std::int32_t mode;
    } cases[] = {
        {L"", 0},   {L"m", 0},   {L"R", 0},     {L"RR", 0},      {L"r", 1},      {L"mrx", 1},
        {L"rr", 1}, {L"rR", 2},  {L"Rr", 2},    {L"mRxr", 2},    {L"q r", 1},    {L"Q", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.options));
        EXPECT_EQ(RebootModeFor(c.options), c.mode);
    }
}

// Basic UI is asked first, so with both letters the basic UI command line wins.
TEST_F(InstallPhaseTest, EachItemTakesTheCommandLineOfTheRunMode) {
    const struct {
        const wchar_t* generalOptions;
        const wchar_t* commandLine;
    } cases[] = {
        {L"q", L"no ui"},     {L"b", L"basic"}, {L"bq", L"basic"}, {L"qb", L"basic"},
        {L"", L"full"},       {L"Q", L"full"},  {L"B", L"full"},   {L"xqx", L"no ui"},
    };
    Prerequisite& prereq = AddFromPackage(L"A");
    prereq.CommandLine = L"full";
    prereq.BasicUiCommandLine = L"basic";
    prereq.NoUiCommandLine = L"no ui";
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.generalOptions));
        config_.General.Options = c.generalOptions;
        PrepareLaunchList(session_);
        ASSERT_EQ(launcher_.items().size(), 1u);
        EXPECT_EQ(launcher_.items()[0].commandLine, c.commandLine);
    }
}

// Only prerequisites to install from the package or from a downloaded file get an item, in
// configuration order; only a downloaded one has its command line expanded.
TEST_F(InstallPhaseTest, TheLaunchListHoldsWhatIsToBeInstalledNow) {
    const WString expandedCommand = ExpandText(L"[SystemFolder]x", false);
    ASSERT_EQ(expandedCommand.find(L"[SystemFolder]"), WString::npos);

    AddFound(L"Found", L"m");
    Prerequisite& package = AddFromPackage(L"Package", L"rR");
    package.NoUiCommandLine = L"[SystemFolder]x";
    Prerequisite& pending = AddFromPackage(L"Pending");
    pending.LocationKind = LocationSource::Url;
    pending.Location = L"http://127.0.0.1/pending.exe";
    pending.State = PrerequisiteState::Download;
    Prerequisite& site = AddFromPackage(L"Site");
    site.LocationKind = LocationSource::OpenSite;
    site.Location = L"http://127.0.0.1/";
    site.State = PrerequisiteState::OpenSite;
    AddFromPackage(L"Unsupported").State = PrerequisiteState::Unsupported;
    Prerequisite& downloaded = AddFromPackage(L"Downloaded", L"r");
    downloaded.LocationKind = LocationSource::Url;
    downloaded.Location = L"http://127.0.0.1/files/setup.exe";
    downloaded.Folder = L"sub?renamed.exe";
    downloaded.State = PrerequisiteState::Download;
    downloaded.IsDownloaded = true;
    downloaded.NoUiCommandLine = L"[SystemFolder]x";
    Prerequisite& local = AddFromPackage(L"Local");
    local.LocationKind = LocationSource::Url;
    local.Location = L"file:///C:/pkgs/a.exe";
    local.State = PrerequisiteState::Download;
    local.IsDownloaded = true;
    Prerequisite& localUpper = AddFromPackage(L"LocalUpper");
    localUpper.LocationKind = LocationSource::Url;
    localUpper.Location = L"FILE://C:/pkgs/sub/b.exe";
    localUpper.State = PrerequisiteState::Download;
    localUpper.IsDownloaded = true;
    Prerequisite& share = AddFromPackage(L"Share");
    share.LocationKind = LocationSource::Url;
    share.Location = L"file://server/share/c.exe";
    share.State = PrerequisiteState::Download;
    share.IsDownloaded = true;
    AddFromPackage(L"Absolute", L"", 0, L"D:\\media\\setup.exe");

    const struct {
        const wchar_t* name;
        std::wstring setupPath;
        std::wstring commandLine;
        std::int32_t rebootMode;
        std::int32_t prerequisiteIndex;
    } expected[] = {
        {L"Package", folder_ / L"rec.exe", L"[SystemFolder]x", 2, 1},
        {L"Downloaded", LocalPathFor(config_, downloaded.Location, downloaded.Folder), expandedCommand, 1, 5},
        {L"Local", L"C:\\pkgs\\a.exe", L"--exit 0 Local", 0, 6},
        {L"LocalUpper", L"C:\\pkgs\\sub\\b.exe", L"--exit 0 LocalUpper", 0, 7},
        // The host form of a file address names a share, not a folder below the current one.
        {L"Share", L"\\\\server\\share\\c.exe", L"--exit 0 Share", 0, 8},
        {L"Absolute", L"D:\\media\\setup.exe", L"--exit 0 Absolute", 0, 9},
    };
    // A second preparation starts the list afresh.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PrepareLaunchList(session_);
        ASSERT_EQ(launcher_.items().size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            SCOPED_TRACE(test::WideToUtf8(expected[i].name));
            const LaunchItem& item = launcher_.items()[i];
            EXPECT_EQ(item.prerequisiteName, expected[i].name);
            EXPECT_EQ(item.retValPropName, expected[i].name);
            EXPECT_EQ(item.setupPath, expected[i].setupPath);
            EXPECT_EQ(item.commandLine, expected[i].commandLine);
            EXPECT_EQ(item.rebootMode, expected[i].rebootMode);
            EXPECT_EQ(item.prerequisiteIndex, expected[i].prerequisiteIndex);
            EXPECT_EQ(item.returnCode, 0u);
        }
    }
    EXPECT_EQ(LocalPathFor(config_, downloaded.Location, downloaded.Folder),
              config_.ResolvedDownloadFolder() + L"sub\\renamed.exe");
}

TEST_F(InstallPhaseTest, TheSinkHearsOfEachItemBeforeItRuns) {
    AddFound(L"Found");
    AddFromPackage(L"A");
    AddFromPackage(L"B");
    AddFromPackage(L"C");
    RecordingSink sink = MakeSink();
    EXPECT_EQ(RunInstallPhase(session_, &sink), install_result::Done);
    EXPECT_EQ(sink.events, (Events{"steps 3", "status Installing A 9 after 0",
                                   "status Installing B 9 after 1", "status Installing C 9 after 2"}));
    EXPECT_EQ(Runs(), (Names{"A", "B", "C"}));
    EXPECT_FALSE(session_.RebootRequired());
}

TEST_F(InstallPhaseTest, NothingToRunIsDone) {
    AddFound(L"Found", L"m");
    RecordingSink sink = MakeSink();
    EXPECT_EQ(RunInstallPhase(session_, &sink), install_result::Done);
    EXPECT_EQ(sink.events, (Events{"steps 0"}));
    EXPECT_EQ(RunInstallPhase(session_, nullptr), install_result::Done);
    EXPECT_TRUE(Runs().empty());
}

// A failed mandatory prerequisite stops the phase; any other failure is only in the store.
// The mandatory letter is read from the failed item's own prerequisite, which is not the
// item's position in the launch list once a found prerequisite was skipped.
TEST_F(InstallPhaseTest, OnlyAMandatoryFailureStopsThePhase) {
    const struct {
        const char* name;
        const wchar_t* failingOptions;
        bool missingInstaller;
        bool withSink;
        std::int32_t result;
        Names runs;
        Events events;
    } cases[] = {
        {"mandatory", L"m", false, true, 1603, {"A", "B"},
         {"steps 3", "status Installing A 9 after 0", "status Installing B 9 after 1",
          "error 'B' E0000024"}},
        {"mandatory missing installer", L"xm", true, true, 1603, {"A"},
         {"steps 3", "status Installing A 9 after 0", "status Installing B 9 after 1",
          "error 'B' E0000024"}},
        {"not mandatory", L"M", false, true, 0, {"A", "B", "C"},
         {"steps 3", "status Installing A 9 after 0", "status Installing B 9 after 1",
          "status Installing C 9 after 2"}},
        {"not mandatory missing installer", L"", true, true, 0, {"A", "C"},
         {"steps 3", "status Installing A 9 after 0", "status Installing B 9 after 1",
          "status Installing C 9 after 1"}},
        {"mandatory, silent", L"m", false, false, 1603, {"A", "B"}, {}},
        {"not mandatory, silent", L"", false, false, 0, {"A", "B", "C"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.Prerequisites.clear();
        DeleteFileW((folder_ / L"rec.exe.calls").c_str());
        store_.DeleteKey();
        const bool mandatory = std::wstring(c.failingOptions).find(L'm') != std::wstring::npos;
        AddFound(L"Found", L"m");
        AddFromPackage(L"A", mandatory ? L"" : L"m");
        AddFromPackage(L"B", c.failingOptions, 1, c.missingInstaller ? L"missing.exe" : L"rec.exe");
        AddFromPackage(L"C", L"m", 0);
        RecordingSink sink = MakeSink();
        EXPECT_EQ(RunInstallPhase(session_, c.withSink ? &sink : nullptr), c.result);
        EXPECT_EQ(Runs(), c.runs);
        EXPECT_EQ(sink.events, c.events);
        EXPECT_EQ(Stored(L"B"), c.missingInstaller ? "2" : "1");
        EXPECT_EQ(Stored(L"C"), c.result == 0 ? "0" : "<none>");
        EXPECT_FALSE(session_.RebootRequired());
    }
}

// An empty SetupFile resolves to the extraction folder itself. A folder is no installer: it
// is a failed start like a missing file, not a folder window that the run would wait for.
TEST_F(InstallPhaseTest, AFolderIsAFailedStartNotAnOpenedWindow) {
    const std::wstring subFolder = folder_ / L"sub";
    ASSERT_TRUE(CreateDirectoryW(subFolder.c_str(), nullptr));
    AddFromPackage(L"Empty", L"", 0, L"");
    AddFromPackage(L"Sub", L"", 0, L"sub");
    AddFromPackage(L"Absolute", L"", 0, subFolder.c_str());
    AddFromPackage(L"A");
    EXPECT_EQ(RunInstallPhase(session_, nullptr), install_result::Done);
    EXPECT_EQ(launcher_.items()[0].setupPath, folder_.path() + L"\\");
    for (const wchar_t* name : {L"Empty", L"Sub", L"Absolute"}) {
        SCOPED_TRACE(test::WideToUtf8(name));
        EXPECT_EQ(Stored(name), "2");
    }
    EXPECT_EQ(Runs(), (Names{"A"}));
}

// A cancel is noticed between items: the installer that runs is never interrupted.
TEST_F(InstallPhaseTest, ACancelStopsBeforeTheNextItem) {
    const struct {
        const wchar_t* cancelAtStatus;  // empty: from the start
        Names runs;
        Events events;
    } cases[] = {
        {L"", {}, {"steps 2"}},
        {L"Installing A", {"A"}, {"steps 2", "status Installing A 9 after 0"}},
    };
    AddFromPackage(L"A");
    AddFromPackage(L"B");
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.cancelAtStatus));
        DeleteFileW((folder_ / L"rec.exe.calls").c_str());
        RecordingSink sink = MakeSink();
        sink.cancelled = *c.cancelAtStatus == L'\0';
        sink.cancelAtStatus = c.cancelAtStatus;
        EXPECT_EQ(RunInstallPhase(session_, &sink), install_result::Cancelled);
        EXPECT_EQ(Runs(), c.runs);
        EXPECT_EQ(sink.events, c.events);
    }
}

// Windows is ending the session: nothing more is launched, and that is no failure.
TEST_F(InstallPhaseTest, NothingIsLaunchedWhileWindowsIsEnding) {
    AddFromPackage(L"A", L"m");
    session_.rebootInProgress = true;
    RecordingSink sink = MakeSink();
    EXPECT_EQ(RunInstallPhase(session_, &sink), install_result::Done);
    EXPECT_EQ(sink.events, (Events{"steps 1"}));
    EXPECT_TRUE(Runs().empty());
}

// Every launch reaches the store, but the first code under a name is the one kept.
TEST_F(InstallPhaseTest, TheFirstResultUnderASharedNameIsKept) {
    AddFromPackage(L"A", L"", 5).RetValPropName = L"SHARED";
    AddFromPackage(L"B", L"", 0).RetValPropName = L"SHARED";
    AddFromPackage(L"C", L"", 9).RetValPropName = L"";
    AddFromPackage(L"D", L"", 4).RetValPropName = L"";
    EXPECT_EQ(RunInstallPhase(session_, nullptr), install_result::Done);
    EXPECT_EQ(Runs(), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(Stored(L"SHARED"), "5");
    EXPECT_EQ(Stored(L""), "9");
    EXPECT_EQ(launcher_.items()[1].returnCode, 0u);
    EXPECT_EQ(launcher_.items()[3].returnCode, 4u);
}

TEST_F(InstallPhaseTest, RunItemOutsideTheLaunchListThrowsBounds) {
    AddFromPackage(L"A");
    PrepareLaunchList(session_);
    for (size_t index : {size_t{1}, size_t{2}, static_cast<size_t>(-1)}) {
        SCOPED_TRACE(index);
        try {
            RunItem(launcher_, index, true);
            ADD_FAILURE() << "no exception";
        } catch (const HResultException& e) {
            EXPECT_EQ(e.code(), hresult::Bounds);
        }
    }
    EXPECT_TRUE(Runs().empty());
    EXPECT_FALSE(session_.RebootRequired());
}

// A downloaded installer runs only once it passed the download checks, whether the download
// phase checked it or not: one that fails them is a failed start with the rejection code, and
// one from the download folder is deleted. The hold ends with the launch.
TEST_F(InstallPhaseTest, ADownloadedInstallerRunsOnlyOnceChecked) {
    const std::wstring local = folder_ / L"local\\setup.exe";
    ASSERT_TRUE(CreateDirectoryW((folder_ / L"local").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((folder_ / L"rec.exe").c_str(), local.c_str(), FALSE));
    const std::wstring md5 = ComputeFileMd5(local);
    ASSERT_EQ(md5.size(), 32u);
    std::wstring fileUrl = L"file:///" + local;
    for (wchar_t& c : fileUrl) c = c == L'\\' ? L'/' : c;
    const std::wstring sub = L"phase" + std::to_wstring(GetCurrentProcessId());
    const std::wstring wrongMd5 = std::wstring(32, L'0');
    const struct {
        const char* name;
        std::wstring url;
        std::wstring md5;
        std::int32_t exactSize;
        bool inDownloadFolder;
        bool runs;
    } cases[] = {
        {"file address, right digest", fileUrl, md5, 0, false, true},
        {"file address, wrong digest", fileUrl, wrongMd5, 0, false, false},
        {"downloaded over https, nothing to check", L"https://127.0.0.1/rec.exe", L"", 0, true, false},
        {"downloaded over http, right digest", L"http://127.0.0.1/rec.exe", md5, 0, true, true},
        {"downloaded over http without a digest", L"http://127.0.0.1/rec.exe", L"", 0, true, false},
        {"downloaded, wrong size", L"https://127.0.0.1/rec.exe", L"", 5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.Prerequisites.clear();
        DeleteFileW((local + L".calls").c_str());
        store_.DeleteKey();
        Prerequisite& prereq = AddFromPackage(L"Downloaded", L"m");
        prereq.LocationKind = LocationSource::Url;
        prereq.Location = c.url;
        prereq.MD5 = c.md5;
        prereq.ExactSize = c.exactSize;
        prereq.Folder = sub + L"?setup.exe";
        prereq.State = PrerequisiteState::Download;
        prereq.IsDownloaded = true;
        const std::wstring file = c.inDownloadFolder ? LocalPathFor(config_, c.url, prereq.Folder) : local;
        if (c.inDownloadFolder) {
            CreateDirectoryW((config_.ResolvedDownloadFolder() + sub).c_str(), nullptr);
            ASSERT_TRUE(CopyFileW(local.c_str(), file.c_str(), FALSE));
        }
        EXPECT_EQ(RunInstallPhase(session_, nullptr), c.runs ? 0 : 1603);
        EXPECT_EQ(test::Exists(file + L".calls"), c.runs);
        EXPECT_EQ(Stored(L"Downloaded"), c.runs ? "0" : "-536870878");  // 0xE0000022
        EXPECT_EQ(test::Exists(file), c.runs || !c.inDownloadFolder) << "a rejected download is deleted";
        EXPECT_FALSE(session_.downloads().IsHeld(0, file));
        if (c.inDownloadFolder) {
            DeleteFileW((file + L".calls").c_str());
            DeleteFileW(file.c_str());
            RemoveDirectoryW((config_.ResolvedDownloadFolder() + sub).c_str());
        }
    }
}

// Every meaning ReturnCodes can give A's code, mandatory or not, silent and with the dialog's
// sink: whether B after it runs, the phase's result, what the sink hears, and the restart
// flags the driver reads. No row makes the chainer restart: A has no reboot letter.
TEST_F(InstallPhaseTest, WhatACodeMeansDecidesWhetherThePhaseGoesOn) {
    enum class Then { Goes, StopsFailed, StopsRestarting };
    const struct {
        const wchar_t* meaning;  // nullptr: no ReturnCodes
        std::uint32_t code;
        Then mandatory;
        Then optional;
    } meanings[] = {
        {nullptr, 0, Then::Goes, Then::Goes},
        {nullptr, 5100, Then::StopsFailed, Then::Goes},
        {L"success", 5100, Then::Goes, Then::Goes},
        {L"reboot", 1641, Then::Goes, Then::Goes},
        {L"rebooting", 1641, Then::StopsRestarting, Then::StopsRestarting},
        {L"failure", 0, Then::StopsFailed, Then::Goes},
    };
    for (const auto& m : meanings) {
        for (const bool mandatory : {true, false}) {
            for (const bool withSink : {true, false}) {
                const std::string name = (m.meaning ? test::WideToUtf8(m.meaning) : "no list") + " " +
                                         std::to_string(m.code) + (mandatory ? " m" : "") + (withSink ? " sink" : "");
                SCOPED_TRACE(name);
                config_.Prerequisites.clear();
                DeleteFileW((folder_ / L"rec.exe.calls").c_str());
                store_.DeleteKey();
                InstallSession session(config_, extractor_, store_);
                Prerequisite& a = AddFromPackage(L"A", mandatory ? L"m" : L"", static_cast<int>(m.code));
                if (m.meaning) a.ReturnCodes = ParseReturnCodes(std::to_wstring(m.code) + L"=" + m.meaning);
                AddFromPackage(L"B", L"m");
                RecordingSink sink = MakeSink();
                const Then then = mandatory ? m.mandatory : m.optional;
                const std::int32_t result = RunInstallPhase(session, withSink ? &sink : nullptr);
                EXPECT_EQ(result, then == Then::Goes ? 0 : 1603);
                EXPECT_EQ(Runs(), then == Then::Goes ? Names({"A", "B"}) : Names({"A"}));
                Events events;
                if (withSink) {
                    events = {"steps 2", "status Installing A 9 after 0"};
                    if (then == Then::Goes) events.push_back("status Installing B 9 after 1");
                    if (then == Then::StopsFailed) events.push_back("error 'A' E0000024");
                    if (then == Then::StopsRestarting) events.push_back("error 'A' E0000025");
                }
                EXPECT_EQ(sink.events, events);
                const bool restart = m.meaning && (std::wstring(m.meaning) == L"reboot" ||
                                                   std::wstring(m.meaning) == L"rebooting");
                EXPECT_EQ(session.RebootRequired(), restart);
                EXPECT_FALSE(session.RebootRefused());
                EXPECT_EQ(session.rebootInProgress.load(), then == Then::StopsRestarting);
                EXPECT_EQ(Stored(L"A"), std::to_string(m.code));
                EXPECT_EQ(Stored(L"B"), then == Then::Goes ? "0" : "<none>");
            }
        }
    }
}
