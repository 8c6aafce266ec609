// The digests a transfer computes while it writes, against the digests of the finished file,
// over the test servers: fresh, resumed from a partial file, started again from zero and
// reconnected after a reset or a short body; and reads that take more than Wine announces.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "download/ContentDigest.h"
#include "download/TransferEngine.h"
#include "support/RecordingSink.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

class StreamedTransferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::UseTestServers(servers_)); }
    std::wstring Case(const std::wstring& kind) const { return test::ScriptedCasePath(kind); }

    test::TestServers servers_;
    test::TempFolder folder_{L"streamed"};
    std::wstring destination_ = folder_ / L"out\\f.bin";
};

}  // namespace

// The body is big.bin's 300000 bytes in every case.
TEST_F(StreamedTransferTest, TheDigestsOfTheBytesWrittenAreThoseOfTheFinishedFile) {
    const std::wstring md5 = test::ServedMd5("big.bin");
    const std::wstring sha256 = test::ServedSha256("big.bin");
    ASSERT_EQ(sha256.size(), 64u);
    const struct {
        const char* name;
        const wchar_t* path;
        std::string partial;  // left by an earlier run
    } cases[] = {
        {"fresh", L"/ok/300000", ""},
        {"resumed from a partial file", L"/ok/300000", test::BodyBytes(0, 120000)},
        {"started again from zero", L"/norange/300000", std::string(120000, 'x')},
        {"reconnected after a reset", L"/reset/150000/300000", ""},
        {"reconnected after a short body", L"/short/150000/300000", test::BodyBytes(0, 700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateDirectoryW((folder_ / L"out").c_str(), nullptr);
        if (!c.partial.empty()) test::WriteBytes(destination_ + L".part", c.partial);
        test::RecordingSink sink;
        TransferEngine engine(&sink);
        engine.SetDigests(true, true);
        engine.SetDigestChecked(true);
        const std::wstring url = servers_.ScriptedUrl(c.path + Case(test::Utf8ToWide(c.name).substr(0, 5)));
        ASSERT_EQ(engine.DownloadUrl(url, destination_), 0u);
        EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 300000));
        EXPECT_EQ(sink.progress, 300000u);
        EXPECT_EQ(engine.streamedDigests().md5, md5);
        EXPECT_EQ(engine.streamedDigests().sha256, sha256);
        EXPECT_EQ(ComputeFileDigest(destination_, DigestKind::Sha256), sha256);
        DeleteFileW(destination_.c_str());
    }
    // Only what is asked for is computed. Wine announces at most 8 KiB at a time; what has
    // arrived beyond that is read too, so some reports are larger.
    test::RecordingSink sink;
    TransferEngine engine(&sink);
    engine.SetDigests(false, true);
    ASSERT_EQ(engine.DownloadUrl(servers_.HttpUrl(L"/big.bin"), destination_), 0u);
    EXPECT_EQ(engine.streamedDigests().md5, L"");
    EXPECT_EQ(engine.streamedDigests().sha256, sha256);
    EXPECT_EQ(sink.progress, 300000u);
    std::uint32_t largest = 0;
    for (std::uint32_t bytes : sink.reports) largest = std::max(largest, bytes);
    EXPECT_GT(largest, 8192u);
    EXPECT_LE(largest, 51200u);
}
