// The order of the phases behind the progress dialog and where a cancel or a failure stops
// them, with a recording sink in place of the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/ProgressSink.h"
#include "install/InterbootContext.h"
#include "package/PackageExtractor.h"
#include "platform/core/InteractiveMode.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "support/BrowserRecorder.h"
#include "support/RecordingSink.h"
#include "support/TestSupport.h"
#include "ui/ProgressWorker.h"

namespace {

using test::RecordingSink;

class ProgressWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        extractor_.SetBaseFolder(folder_.path() + L"\\");
        extractor_.SetFilesPresent(true);
        config_.General.Options = L"b";
        // The copy's name must match the Location set in AddPackage. A failed copy is fatal here,
        // so the test body is skipped while TearDown still runs.
        ASSERT_TRUE(CopyFileW((test::BinaryFolder() + L"\\RecordingInstaller.exe").c_str(),
                              (folder_ / L"rec.exe").c_str(), FALSE));
        // The information box after a site is what the dialog's user closes; none here.
        InteractiveMode = false;
    }
    void TearDown() override {
        // The flag is global and outlives the fixture, so it is put back for the tests that
        // follow.
        InteractiveMode = true;
        store_.DeleteKey();
    }

    void AddPackage(const wchar_t* name, const wchar_t* options, int exitCode) {
        Prerequisite prereq;
        prereq.Name = name;
        prereq.Options = options;
        prereq.Location = L"rec.exe";
        prereq.BasicUiCommandLine = L"--exit " + std::to_wstring(exitCode) + L" " + name;
        prereq.State = PrerequisiteState::FromPackage;
        prereq.IsSelected = true;
        config_.Prerequisites.push_back(prereq);
    }
    void AddSite(const wchar_t* name, const wchar_t* url) {
        Prerequisite prereq;
        prereq.Name = name;
        prereq.Location = url;
        prereq.LocationKind = LocationSource::OpenSite;
        prereq.State = PrerequisiteState::OpenSite;
        prereq.IsSelected = true;
        config_.Prerequisites.push_back(prereq);
    }
    size_t InstallerRuns() const {
        const std::string calls = test::ReadBytes(folder_ / L"rec.exe.calls");
        size_t count = 0;
        for (size_t at = calls.find("\r\n"); at != std::string::npos; at = calls.find("\r\n", at + 2)) ++count;
        return count;
    }

    // Declared first and therefore destroyed last, after the members that were set up with its
    // path.
    test::TempFolder folder_{L"worker"};
    ChainerConfig config_;
    PackageExtractor extractor_;
    InterbootContext store_{"ProgressWorkerTest"};
};

}  // namespace

TEST_F(ProgressWorkerTest, TheSitesComeBeforeTheInstallationWhichEndsWithOnDone) {
    test::BrowserRecorder browser;
    AddSite(L"Site", L"http://127.0.0.1:9/site");
    AddPackage(L"Runtime", L"", 0);
    RecordingSink sink;
    InstallSession session(config_, extractor_, store_);
    RunPhasesWithSink(session, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"steps 1", "status Opening site of Site 9", "steps 1",
                                                     "status Installing Runtime 9", "done 0"}));
    EXPECT_EQ(InstallerRuns(), 1u);
    EXPECT_EQ(browser.WaitForAddresses(1), std::vector<std::string>{"http://127.0.0.1:9/site"});
}

TEST_F(ProgressWorkerTest, ACancelStopsBeforeTheNextPhaseAndNothingReportsDone) {
    test::BrowserRecorder browser;
    AddSite(L"First site", L"http://127.0.0.1:9/first");
    AddSite(L"Second site", L"http://127.0.0.1:9/second");
    AddPackage(L"Runtime", L"", 0);
    {
        SCOPED_TRACE("cancelled before the sites");
        RecordingSink sink;
        sink.cancelled = true;
        InstallSession session(config_, extractor_, store_);
        RunPhasesWithSink(session, sink);
        EXPECT_TRUE(sink.events.empty());
    }
    {
        SCOPED_TRACE("cancelled while the first site is open");
        RecordingSink sink;
        sink.cancelAtStatus = L"Opening site of First";
        InstallSession session(config_, extractor_, store_);
        RunPhasesWithSink(session, sink);
        EXPECT_EQ(sink.events, (std::vector<std::string>{"steps 2", "status Opening site of First site 9"}));
        EXPECT_EQ(browser.WaitForAddresses(1), std::vector<std::string>{"http://127.0.0.1:9/first"});
    }
    EXPECT_EQ(InstallerRuns(), 0u);
}

TEST_F(ProgressWorkerTest, AnInstallationThatStopsAtAFailureReportsNoDone) {
    AddPackage(L"Runtime", L"m", 1);
    AddPackage(L"Tools", L"", 0);
    RecordingSink sink;
    InstallSession session(config_, extractor_, store_);
    RunPhasesWithSink(session, sink);
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"steps 2", "status Installing Runtime 9", "error 'Runtime' E0000024"}));
    EXPECT_EQ(InstallerRuns(), 1u);
}

// The plan is the most steps the phases report: each one of a prerequisite from the package or
// a site, two of a download (which also installs what it fetched); nothing of one not selected.
TEST_F(ProgressWorkerTest, ThePlanHoldsEveryStepThePhasesReport) {
    test::BrowserRecorder browser;
    AddSite(L"Site", L"http://127.0.0.1:9/site");
    AddPackage(L"Runtime", L"", 0);
    AddPackage(L"Tools", L"", 0);
    AddPackage(L"Unselected", L"", 0);
    config_.Prerequisites.back().IsSelected = false;
    const auto steps = [](const RecordingSink& sink) {
        return std::count_if(sink.events.begin(), sink.events.end(),
                             [](const std::string& e) { return e.rfind("status ", 0) == 0; });
    };
    {
        RecordingSink sink;
        InstallSession session(config_, extractor_, store_);
        EXPECT_EQ(PlannedSteps(session), 3);
        RunPhasesWithSink(session, sink);
        EXPECT_EQ(steps(sink), 3);
    }
    // A download that fails (nobody listens there) is not installed: fewer steps than planned.
    Prerequisite download;
    download.Name = L"Fetched";
    download.Location = L"http://127.0.0.1:9/fetched.exe";
    download.LocationKind = LocationSource::Url;
    download.State = PrerequisiteState::Download;
    download.IsSelected = true;
    config_.Prerequisites.push_back(download);
    config_.General.DownloadFolder = folder_ / L"dl";
    RecordingSink sink;
    InstallSession session(config_, extractor_, store_);
    EXPECT_EQ(PlannedSteps(session), 5);
    RunPhasesWithSink(session, sink);
    EXPECT_EQ(steps(sink), 4);
    browser.WaitForAddresses(2);
}
