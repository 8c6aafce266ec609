// The read size of the reading loop, and the digests a transfer computes while it writes,
// against the digests of the finished file, over the test servers: fresh, resumed from a
// partial file, started again from zero and reconnected after a reset.
#include <gtest/gtest.h>

#include <windows.h>

#include "download/ContentDigest.h"
#include "download/ReadPace.h"
#include "download/TransferEngine.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"
#include "unit/download/RecordingSink.h"

TEST(ReadPace, ReadsFollowTheLinkWithinTheAnnouncedAmountAndTheBuffer) {
    const struct {
        const char* name;
        std::uint32_t announced, lastRead;
        std::uint64_t lastMicros;
        std::uint32_t expected;
    } cases[] = {
        {"first read of a connection", 8192, 0, 0, 8192},
        {"fast link: at most twice the last read", 8192, 8192, 100, 16384},
        {"fast link: the whole buffer", 8192, 51200, 1000, 51200},
        {"a 40 MB/s link", 8192, 51200, 1300, 51200},
        // 100 KB/s: what arrives in about 100 ms.
        {"a slow link", 8192, 20000, 200000, 10000},
        {"a slower one: never less than announced", 8192, 8192, 1000000, 8192},
        {"announced more than the buffer", 65536, 0, 0, 51200},
        {"no time measured", 100, 4000, 0, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextReadSize(c.announced, c.lastRead, c.lastMicros, 51200), c.expected);
    }
}

namespace {

class StreamedTransferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::UseTestServers(servers_)); }
    std::wstring Case(const std::wstring& kind) const {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return L"/" + test::Utf8ToWide(info->name()) + kind + L"-" + std::to_wstring(GetCurrentProcessId()) + L"/f.bin";
    }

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
        const std::wstring url = servers_.ScriptedUrl(c.path + Case(test::Utf8ToWide(c.name).substr(0, 5)));
        ASSERT_EQ(engine.DownloadUrl(url, destination_), 0u);
        EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 300000));
        EXPECT_EQ(sink.progress, 300000u);
        EXPECT_EQ(engine.streamedDigests().md5, md5);
        EXPECT_EQ(engine.streamedDigests().sha256, sha256);
        EXPECT_EQ(ComputeFileDigest(destination_, DigestKind::Sha256), sha256);
        DeleteFileW(destination_.c_str());
    }
    // Only what is asked for is computed.
    TransferEngine engine(nullptr);
    engine.SetDigests(false, true);
    ASSERT_EQ(engine.DownloadUrl(servers_.HttpUrl(L"/big.bin"), destination_), 0u);
    EXPECT_EQ(engine.streamedDigests().md5, L"");
    EXPECT_EQ(engine.streamedDigests().sha256, sha256);
}
