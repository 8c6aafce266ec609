// The download phase's acceptance with an SHA256 beside or instead of an MD5: every digest
// given must match, and either one vouches for a file that came over plain HTTP.
#include <gtest/gtest.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/DownloadManager.h"
#include "install/InterbootContext.h"
#include "package/PackageExtractor.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
    return text;
}

std::wstring Wrong(const std::wstring& digest) {
    return digest.substr(0, digest.size() - 1) + (digest.back() == L'0' ? L"1" : L"0");
}

}  // namespace

TEST(DigestAcceptance, EveryDigestGivenMustMatch) {
    test::TestServers servers;
    ASSERT_TRUE(test::UseTestServers(servers));
    const std::wstring md5 = test::ServedMd5("small.bin");
    const std::wstring sha = test::ServedSha256("small.bin");
    ASSERT_EQ(sha.size(), 64u);
    const std::wstring https = servers.HttpsUrl(L"/small.bin");
    const std::wstring http = servers.HttpUrl(L"/small.bin");
    const struct {
        const char* name;
        std::wstring url;
        std::wstring md5;
        std::wstring sha256;
        bool accepted;
    } cases[] = {
        {"sha256 alone", https, L"", sha, true},
        {"upper case with more after it", https, L"", Upper(sha) + L" trailing", true},
        {"63 characters", https, L"", sha.substr(0, 63), false},
        {"wrong sha256", https, L"", Wrong(sha), false},
        {"both right", https, md5, sha, true},
        {"md5 right, sha256 wrong", https, md5, Wrong(sha), false},
        {"md5 wrong, sha256 right", https, Wrong(md5), sha, false},
        {"empty file", servers.HttpsUrl(L"/empty.bin"), L"", sha, false},
        {"plain http with sha256 alone", http, L"", sha, true},
        {"plain http with md5 alone", http, md5, L"", true},
        {"plain http with a wrong sha256", http, L"", Wrong(sha), false},
    };
    test::TempFolder folder(L"dlsha");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChainerConfig config;
        config.General.Options = L"q";
        Prerequisite prereq;
        prereq.Name = L"P";
        prereq.Location = c.url;
        prereq.LocationKind = LocationSource::Url;
        prereq.MD5 = c.md5;
        prereq.SHA256 = c.sha256;
        prereq.Folder = L"P?P.bin";
        prereq.State = PrerequisiteState::Download;
        prereq.IsSelected = true;
        config.Prerequisites.push_back(prereq);
        PackageExtractor extractor;
        InterbootContext interboot;
        {
            InstallSession session(config, extractor, interboot);
            DownloadManager manager(session, folder / L"dl");
            EXPECT_EQ(manager.RunDownloadPhase(nullptr), c.accepted ? 0 : 1603);
            EXPECT_EQ(config.Prerequisites[0].IsDownloaded, c.accepted);
            EXPECT_EQ(test::Exists(folder / L"dl\\P\\P.bin"), c.accepted);
        }
        interboot.DeleteKey();
    }
}
