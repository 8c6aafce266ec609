// The session's answers about each prerequisite: its install action, the re-check of one
// prerequisite after its installer, and the final check that decides the exit code.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "config/Prerequisite.h"
#include "download/LocalPathFor.h"
#include "install/InterbootContext.h"
#include "package/PackageExtractor.h"
#include "platform/core/HResultException.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "support/TestSupport.h"

namespace {

// Per process: ctest runs the cases side by side in one registry.
const std::wstring kSuffix = std::to_wstring(GetCurrentProcessId());
const std::wstring kVersionKey = L"Software\\VandrelTests\\InstallSession" + kSuffix;

class InstallSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        extractor_.SetBaseFolder(folder_.path() + L"\\");
        extractor_.SetFilesPresent(true);
        // The download folder is decided once per process: whichever answer stands is used.
        config_.General.DownloadFolder = folder_.path();
        downloadFolder_ = config_.ResolvedDownloadFolder();
        createdDownloadFolder_ = CreateDirectoryW(downloadFolder_.c_str(), nullptr) != FALSE;
    }
    void TearDown() override {
        for (const std::wstring& file : downloadedFiles_) DeleteFileW(file.c_str());
        if (createdDownloadFolder_) RemoveDirectoryW(downloadFolder_.c_str());
        store_.DeleteKey();
        test::DeleteRegTree(HKEY_CURRENT_USER, kVersionKey);
    }

    Prerequisite& Add(const wchar_t* name, const wchar_t* options = L"") {
        Prerequisite prereq;
        prereq.Name = name;
        prereq.Options = options;
        prereq.Location = L"setup.exe";
        config_.Prerequisites.push_back(prereq);
        return config_.Prerequisites.back();
    }
    // A file in the download folder where a prerequisite with this URL expects its download.
    void PlaceDownload(const std::wstring& url, const std::string& bytes) {
        const std::wstring path = LocalPathFor(config_, url, L"");
        test::WriteBytes(path, bytes);
        downloadedFiles_.push_back(path);
    }
    // Found while HKCU\<kVersionKey>\Version holds a version from 1.0 upward.
    static void SearchForVersionValue(Prerequisite& prereq) {
        PrereqSearch search;
        search.SearchType = 2;
        search.SearchString = L"HKCU\\" + kVersionKey + L"\\Version";
        search.VerMin = L"1.0";
        prereq.Searches.push_back(search);
    }

    test::TempFolder folder_{L"session"};
    std::wstring downloadFolder_;
    bool createdDownloadFolder_ = false;
    std::vector<std::wstring> downloadedFiles_;
    std::string keyName_ = "InstallSessionUnitTest" + test::WideToUtf8(kSuffix);
    InterbootContext store_{keyName_.c_str()};
    ChainerConfig config_;
    PackageExtractor extractor_;
    InstallSession session_{config_, extractor_, store_};
};

}  // namespace

TEST_F(InstallSessionTest, InstallActionFollowsSelectionStateAndDownload) {
    PlaceDownload(L"http://127.0.0.1/files/present.exe", "12345");
    const struct {
        const char* name;
        bool selected;
        std::int32_t state;
        bool downloaded;
        LocationSource locationKind;
        const wchar_t* location;
        std::int32_t exactSize;
        std::int32_t action;
    } cases[] = {
        // Not selected: nothing to do, whatever the evaluation said.
        {"unselected missing", false, 1, false, LocationSource::SetupFile, L"a.exe", 0, 7},
        {"unselected download", false, 2, true, LocationSource::Url, L"http://127.0.0.1/a.exe", 0, 7},
        {"unselected found", false, 0, false, LocationSource::SetupFile, L"a.exe", 0, 7},
        {"unselected unsupported", false, 4, false, LocationSource::SetupFile, L"a.exe", 0, 7},
        // Selected: the state itself, a download already done becoming 5.
        {"from package", true, 1, false, LocationSource::SetupFile, L"a.exe", 0, 1},
        {"download", true, 2, false, LocationSource::Url, L"http://127.0.0.1/a.exe", 0, 2},
        {"downloaded", true, 2, true, LocationSource::Url, L"http://127.0.0.1/a.exe", 0, 5},
        {"site", true, 3, false, LocationSource::OpenSite, L"http://127.0.0.1/", 0, 3},
        {"unsupported", true, 4, false, LocationSource::SetupFile, L"a.exe", 0, 4},
        {"not evaluated", true, 8, false, LocationSource::SetupFile, L"a.exe", 0, 8},
        // Only a download turns into 5; the flag means nothing for other states.
        {"package with flag", true, 1, true, LocationSource::SetupFile, L"a.exe", 0, 1},
        // Found yet selected (tied to a parent): by where the installer comes from.
        {"found package", true, 0, false, LocationSource::SetupFile, L"a.exe", 0, 1},
        {"found site", true, 0, false, LocationSource::OpenSite, L"http://127.0.0.1/", 0, 3},
        {"found url absent", true, 0, false, LocationSource::Url, L"http://127.0.0.1/files/absent.exe", 0, 2},
        {"found url present", true, 0, false, LocationSource::Url, L"http://127.0.0.1/files/present.exe", 0, 5},
        {"found url right size", true, 0, false, LocationSource::Url, L"http://127.0.0.1/files/present.exe", 5, 5},
        {"found url wrong size", true, 0, false, LocationSource::Url, L"http://127.0.0.1/files/present.exe", 6, 2},
        {"found url local file", true, 0, false, LocationSource::Url, L"file:///C:/nowhere/a.exe", 0, 5},
        // The flag is not consulted for a found prerequisite: the disk is.
        {"found url flag only", true, 0, true, LocationSource::Url, L"http://127.0.0.1/files/absent.exe", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.Prerequisites.clear();
        Prerequisite& prereq = Add(L"P");
        prereq.IsSelected = c.selected;
        prereq.State = static_cast<PrerequisiteState>(c.state);
        prereq.IsDownloaded = c.downloaded;
        prereq.LocationKind = c.locationKind;
        prereq.Location = c.location;
        prereq.ExactSize = c.exactSize;
        EXPECT_EQ(session_.InstallAction(0), static_cast<PrerequisiteState>(c.action));
    }
}

TEST_F(InstallSessionTest, InstallActionOutsideTheListThrowsBounds) {
    for (size_t count : {0u, 2u}) {
        SCOPED_TRACE(count);
        config_.Prerequisites.clear();
        for (size_t i = 0; i < count; ++i) Add(L"P");
        for (size_t index : {count, count + 1, static_cast<size_t>(-1)}) {
            try {
                session_.InstallAction(index);
                ADD_FAILURE() << "no exception for index " << index;
            } catch (const HResultException& e) {
                EXPECT_EQ(e.code(), hresult::Bounds);
            }
        }
    }
}

// Mandatory means "m" without "i"; such a prerequisite fails the check while it is still
// selected, and the letters are case-sensitive.
TEST_F(InstallSessionTest, FinalCheckRequiresEveryMandatoryPrerequisiteToBeDeselected) {
    struct Entry {
        const wchar_t* options;
        bool selected;
    };
    const struct {
        const char* name;
        std::vector<Entry> list;
        bool passes;
    } cases[] = {
        {"empty list", {}, true},
        {"mandatory selected", {{L"m", true}}, false},
        {"mandatory deselected", {{L"m", false}}, true},
        {"mandatory without searches", {{L"mi", true}}, true},
        {"letters in any order", {{L"xim", true}}, true},
        {"not mandatory", {{L"", true}, {L"rx", true}}, true},
        {"upper case M", {{L"M", true}}, true},
        {"upper case I does not excuse", {{L"mI", true}}, false},
        {"a later mandatory one", {{L"m", false}, {L"", true}, {L"rm", true}}, false},
        {"every mandatory one deselected", {{L"m", false}, {L"", true}, {L"m", false}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.Prerequisites.clear();
        for (const Entry& entry : c.list) {
            Prerequisite& prereq = Add(L"P", entry.options);
            prereq.State = PrerequisiteState::FromPackage;
            prereq.IsSelected = entry.selected;
        }
        EXPECT_EQ(session_.FinalCheck(), c.passes);
    }
}

// After the installers: a mandatory prerequisite that is now found is deselected by the
// re-evaluation and passes; one that is still missing keeps the check from passing.
TEST_F(InstallSessionTest, FinalReevaluationDeselectsWhatIsNowFound) {
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "still missing");
        config_.Prerequisites.clear();
        test::DeleteRegTree(HKEY_CURRENT_USER, kVersionKey);
        SearchForVersionValue(Add(L"Runtime", L"m"));
        InitialSelection(config_);
        ASSERT_EQ(session_.InstallAction(0), PrerequisiteState::FromPackage);
        ASSERT_FALSE(session_.FinalCheck());

        if (installed) test::SetRegString(HKEY_CURRENT_USER, kVersionKey, L"Version", L"1.2");
        session_.RunFinalReevaluation();
        EXPECT_EQ(config_.Prerequisites[0].IsSelected, !installed);
        EXPECT_EQ(session_.FinalCheck(), installed);
    }
}

TEST_F(InstallSessionTest, IsPrerequisiteFoundEvaluatesAgain) {
    Prerequisite& prereq = Add(L"Runtime");
    SearchForVersionValue(prereq);
    InitialSelection(config_);
    EXPECT_FALSE(session_.IsPrerequisiteFound(0));
    EXPECT_EQ(config_.Prerequisites[0].State, PrerequisiteState::FromPackage);

    test::SetRegString(HKEY_CURRENT_USER, kVersionKey, L"Version", L"1.0");
    EXPECT_TRUE(session_.IsPrerequisiteFound(0));
    EXPECT_EQ(config_.Prerequisites[0].State, PrerequisiteState::Found);
    // Only the state changes; the selection is the final re-evaluation's business.
    EXPECT_TRUE(config_.Prerequisites[0].IsSelected);

    test::SetRegString(HKEY_CURRENT_USER, kVersionKey, L"Version", L"0.9");
    EXPECT_FALSE(session_.IsPrerequisiteFound(0));
}

// A download that is still missing learns on the re-check whether its file has arrived.
TEST_F(InstallSessionTest, IsPrerequisiteFoundRefreshesTheDownloadedFlag) {
    const std::wstring url = L"http://127.0.0.1/files/arriving.exe";
    Prerequisite& prereq = Add(L"Download");
    prereq.LocationKind = LocationSource::Url;
    prereq.Location = url;
    SearchForVersionValue(prereq);
    InitialSelection(config_);
    ASSERT_EQ(session_.InstallAction(0), PrerequisiteState::Download);

    PlaceDownload(url, "x");
    EXPECT_FALSE(session_.IsPrerequisiteFound(0));
    EXPECT_TRUE(config_.Prerequisites[0].IsDownloaded);
    EXPECT_EQ(session_.InstallAction(0), PrerequisiteState::AlreadyDownloaded);

    DeleteFileW(LocalPathFor(config_, url, L"").c_str());
    EXPECT_FALSE(session_.IsPrerequisiteFound(0));
    EXPECT_FALSE(config_.Prerequisites[0].IsDownloaded);
}
