// The download phase over the test servers: the queue, the size and MD5 acceptance, plain
// HTTP without a digest, failures of mandatory and other prerequisites, the reports to the
// sink and what the end of the session removes or keeps.
#include <gtest/gtest.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/DownloadCodes.h"
#include "download/DownloadManager.h"
#include "download/Md5.h"
#include "download/ProgressSink.h"
#include "install/InterbootContext.h"
#include "package/PackageExtractor.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "support/RecordingSink.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

using test::RecordingSink;

class DownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::UseTestServers(servers_));
        config_.General.Options = L"q";
        config_.Prerequisites.reserve(8);
    }
    void TearDown() override { interboot_.DeleteKey(); }

    Prerequisite& AddDownload(const std::wstring& name, const std::wstring& url, const std::wstring& md5 = L"",
                              std::int32_t exactSize = 0, const std::wstring& options = L"") {
        Prerequisite prereq;
        prereq.Name = name;
        prereq.Location = url;
        prereq.LocationKind = LocationSource::Url;
        prereq.MD5 = md5;
        prereq.ExactSize = exactSize;
        prereq.Options = options;
        prereq.Folder = name + L"?" + name + L".bin";
        prereq.State = PrerequisiteState::Download;
        prereq.IsSelected = true;
        config_.Prerequisites.push_back(prereq);
        return config_.Prerequisites.back();
    }
    std::wstring FileOf(const std::wstring& name) const { return folder_ / (L"dl\\" + name + L"\\" + name + L".bin"); }

    test::TestServers servers_;
    test::TempFolder folder_{L"dlm"};
    ChainerConfig config_;
    PackageExtractor extractor_;
    InterbootContext interboot_;
};

}  // namespace

// Size and digest decide; plain HTTP needs a digest, HTTPS is vouched for by its certificate.
TEST_F(DownloadManagerTest, FilesAreAcceptedOrRejectedBySizeAndDigest) {
    const std::wstring md5 = test::ServedMd5("small.bin");
    ASSERT_EQ(md5.size(), 32u);
    std::wstring upper = md5;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    const std::wstring https = servers_.HttpsUrl(L"/small.bin");
    const std::wstring http = servers_.HttpUrl(L"/small.bin");
    const struct {
        const char* name;
        std::wstring url;
        std::wstring md5;
        std::int32_t exactSize;
        bool accepted;
    } cases[] = {
        {"https, nothing to check", https, L"", 0, true},
        {"https, right size", https, L"", 1000, true},
        {"https, right digest", https, md5, 0, true},
        {"upper-case digest", https, upper, 1000, true},
        {"digest with more after it", https, md5 + L" trailing", 0, true},
        {"31 characters", https, md5.substr(0, 31), 0, false},
        {"wrong digest", https, md5.substr(0, 31) + (md5[31] == L'0' ? L"1" : L"0"), 0, false},
        {"empty file with a digest", servers_.HttpsUrl(L"/empty.bin"), md5, 0, false},
        {"http with the digest", http, md5, 0, true},
        {"http without a digest", http, L"", 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.Prerequisites.clear();
        AddDownload(L"P", c.url, c.md5, c.exactSize);
        InstallSession session(config_, extractor_, interboot_);
        DownloadManager manager(session, folder_ / L"dl");
        RecordingSink sink;
        EXPECT_EQ(manager.RunDownloadPhase(&sink), c.accepted ? 0 : 1603);
        EXPECT_EQ(config_.Prerequisites[0].IsDownloaded, c.accepted);
        EXPECT_EQ(test::Exists(FileOf(L"P")), c.accepted);
        std::vector<std::string> expected = {"steps 1", "status Downloading P 9"};
        if (!c.accepted) expected.push_back("error 'P' E0000022");
        EXPECT_EQ(sink.events, expected);
    }
}

// A failed transfer skips a prerequisite that is not mandatory and ends the phase at one that
// is; a rejection ends it in any case.
TEST_F(DownloadManagerTest, FailuresEndThePhaseOnlyForMandatoryPrerequisites) {
    AddDownload(L"Missing", servers_.HttpsUrl(L"/no-such-file.bin"));
    AddDownload(L"Contradicted", servers_.HttpsUrl(L"/small.bin"), L"", 999);
    AddDownload(L"Fetched", servers_.HttpsUrl(L"/small.bin"));
    AddDownload(L"MandatoryMissing", servers_.HttpsUrl(L"/no-such-file.bin"), L"", 0, L"m");
    AddDownload(L"NeverReached", servers_.HttpsUrl(L"/small.bin"));
    InstallSession session(config_, extractor_, interboot_);
    DownloadManager manager(session, folder_ / L"dl");
    RecordingSink sink;
    EXPECT_EQ(manager.RunDownloadPhase(&sink), 1603);
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "steps 5", "status Downloading Missing 9", "error 'Missing.bin' E0000018",
                               "status Downloading Contradicted 9", "error 'Contradicted.bin' E0000023",
                               "status Downloading Fetched 9", "status Downloading MandatoryMissing 9",
                               "error 'MandatoryMissing.bin' E0000018", "error 'MandatoryMissing' E0000024"}));
    EXPECT_EQ(manager.lastResult(), download_code::NotFound);
    EXPECT_FALSE(config_.Prerequisites[0].IsDownloaded);
    EXPECT_FALSE(config_.Prerequisites[1].IsDownloaded);
    EXPECT_TRUE(config_.Prerequisites[2].IsDownloaded);
    EXPECT_FALSE(test::Exists(FileOf(L"NeverReached")));
    // Silent: the same course, nothing to report to.
    for (Prerequisite& prereq : config_.Prerequisites) prereq.IsDownloaded = false;
    EXPECT_EQ(manager.RunDownloadPhase(nullptr), 1603);
    EXPECT_TRUE(config_.Prerequisites[2].IsDownloaded);
}

// The end of the session deletes the downloads and the folders made for them unless KeepFiles
// keeps them; a partial file left by a failed transfer stays, and so does its folder.
TEST_F(DownloadManagerTest, TheEndOfTheSessionRemovesWhatIsNotKept) {
    const struct {
        std::int32_t keepFiles;
        bool kept;
    } cases[] = {{keep_files::None, false}, {keep_files::Minimum, false}, {keep_files::Complete, true},
                 {keep_files::Prereqs, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepFiles);
        test::TempFolder folder(L"keep");
        config_.Prerequisites.clear();
        config_.General.KeepFiles = c.keepFiles;
        Prerequisite& fetched = AddDownload(L"Fetched", servers_.HttpsUrl(L"/small.bin"));
        fetched.Folder = L"a\\b?f.bin";
        Prerequisite& cut = AddDownload(L"Cut", servers_.ScriptedUrl(L"/status/403/x.bin"));
        cut.Folder = L"c?cut.bin";
        {
            InstallSession session(config_, extractor_, interboot_);
            DownloadManager manager(session, folder.path());
            // A partial file of an earlier run that this one does not complete.
            CreateDirectoryW((folder / L"c").c_str(), nullptr);
            test::WriteBytes(folder / L"c\\cut.bin.part", "earlier");
            EXPECT_EQ(manager.RunDownloadPhase(nullptr), 0);
            EXPECT_TRUE(test::Exists(folder / L"a\\b\\f.bin"));
        }
        EXPECT_EQ(test::Exists(folder / L"a\\b\\f.bin"), c.kept);
        EXPECT_EQ(test::Exists(folder / L"a"), c.kept);
        EXPECT_EQ(test::ReadBytes(folder / L"c\\cut.bin.part"), "earlier");
    }
}

// A file already present is checked like a fresh download before anything may run it: passing,
// it is held and nothing is fetched; failing, it is deleted and fetched as though it had never
// been there. A file a "file://" address names cannot be fetched: failing, it is kept and the
// phase ends like a rejection.
TEST_F(DownloadManagerTest, APresentFileIsCheckedLikeAFreshDownload) {
    const std::wstring localFile = folder_ / L"local\\setup.bin";
    std::wstring fileUrl = L"file:///" + localFile;
    for (wchar_t& c : fileUrl) c = c == L'\\' ? L'/' : c;
    test::WriteBytes(folder_ / L"probe.bin", "planted");
    const std::wstring plantedMd5 = ComputeFileMd5(folder_ / L"probe.bin");
    ASSERT_EQ(plantedMd5.size(), 32u);
    const std::wstring servedMd5 = test::ServedMd5("small.bin");
    // Nothing is served at the missing address: a transfer there would fail the item.
    const std::wstring missing = L"/no-such-file.bin";
    const struct {
        const char* name;
        std::wstring url;
        std::wstring md5;
        std::int32_t exactSize;
        std::int32_t result;
        bool accepted;
        const char* content;  // afterwards; nullptr: no file
        std::vector<std::string> events;
    } cases[] = {
        {"right digest: kept, nothing fetched", servers_.HttpUrl(missing), plantedMd5, 7, 0, true, "planted", {}},
        // A connection vouches for what it carries, not for what another program put there.
        {"https, nothing to check: fetched again", servers_.HttpsUrl(L"/small.bin"), L"", 0, 0, true, nullptr,
         {"steps 1", "status Downloading P 9"}},
        {"wrong digest: fetched again", servers_.HttpUrl(L"/small.bin"), servedMd5, 0, 0, true, nullptr,
         {"steps 1", "status Downloading P 9"}},
        {"wrong size: fetched again", servers_.HttpsUrl(L"/small.bin"), L"", 1000, 0, true, nullptr,
         {"steps 1", "status Downloading P 9"}},
        {"plain http without a digest: fetched again and rejected", servers_.HttpUrl(L"/small.bin"), L"", 0, 1603,
         false, nullptr, {"steps 1", "status Downloading P 9", "error 'P' E0000022"}},
        {"file address, right digest", fileUrl, plantedMd5, 0, 0, true, "planted", {}},
        {"file address, nothing to check: the source itself", fileUrl, L"", 0, 0, true, "planted", {}},
        {"file address, wrong digest: kept, not fetched", fileUrl, servedMd5, 0, 1603, false, "planted",
         {"error 'P' E0000022"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.Prerequisites.clear();
        Prerequisite& prereq = AddDownload(L"P", c.url, c.md5, c.exactSize);
        prereq.IsDownloaded = true;
        const bool inPlace = c.url == fileUrl;
        const std::wstring file = inPlace ? localFile : FileOf(L"P");
        CreateDirectoryW((folder_ / L"dl").c_str(), nullptr);
        CreateDirectoryW((folder_ / (inPlace ? L"local" : L"dl\\P")).c_str(), nullptr);
        test::WriteBytes(file, "planted");
        InstallSession session(config_, extractor_, interboot_);
        DownloadManager manager(session, folder_ / L"dl");
        RecordingSink sink;
        EXPECT_EQ(manager.RunDownloadPhase(&sink), c.result);
        EXPECT_EQ(sink.events, c.events);
        EXPECT_EQ(config_.Prerequisites[0].IsDownloaded, c.accepted);
        EXPECT_EQ(manager.IsHeld(0, file), c.accepted);
        if (c.content) {
            EXPECT_EQ(test::ReadBytes(file), c.content);
        } else if (c.accepted) {
            EXPECT_EQ(test::ReadBytes(file).size(), 1000u) << "the served file replaced the planted one";
        } else {
            EXPECT_FALSE(test::Exists(file));
        }
        manager.CleanupDownloads();
        DeleteFileW(file.c_str());
    }
}

// Nothing to download: no step count, no report.
TEST_F(DownloadManagerTest, AnEmptyQueueReportsNothing) {
    AddDownload(L"Done", servers_.HttpsUrl(L"/small.bin")).IsSelected = false;
    InstallSession session(config_, extractor_, interboot_);
    DownloadManager manager(session, folder_ / L"dl");
    RecordingSink sink;
    EXPECT_EQ(manager.RunDownloadPhase(&sink), 0);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_TRUE(manager.items().empty());
}
