// The waits of the transfer engine against the scripted server: busy servers (503, 429) asked
// again after their Retry-After or the back-off, the cap on both, a cancel during a wait, and a
// trickling connection cut and resumed while a slow steady one is left alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "download/DownloadCodes.h"
#include "download/RetrySchedule.h"
#include "download/TransferEngine.h"
#include "download/TrickleGuard.h"
#include "support/RecordingSink.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

class RetryWaitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::UseTestServers(servers_)); }

    std::wstring Case(const std::wstring& suffix) const { return test::ScriptedCasePath(suffix); }

    test::TestServers servers_;
    test::TempFolder folder_{L"wait"};
    std::wstring destination_ = folder_ / L"f.bin";
};

}  // namespace

// The second attempt comes no sooner than the server asked, in either form of Retry-After; a
// value that cannot be read counts as none, and the back-off spaces the attempt instead.
TEST_F(RetryWaitTest, ABusyServerIsAskedAgainNoSoonerThanItSaid) {
    const struct {
        const wchar_t* name;
        const wchar_t* path;
        double leastGap;  // seconds between the two requests
    } cases[] = {
        {L"s", L"/busy/1/503/s2/3000", 2.0},
        {L"d", L"/busy/1/429/d3/3000", 2.0},  // a date has whole seconds: 3 from now is at least 2
        {L"none", L"/busy/1/503/none/3000", 0},
        {L"bad", L"/busy/1/503/soon/3000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.name));
        TransferEngine engine(nullptr);
        EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(c.path + Case(c.name)), destination_), 0u);
        EXPECT_TRUE(engine.ReceivedResource());
        EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 3000));
        const std::vector<double> times = test::ScriptedRequestTimes(test::WideToUtf8(Case(c.name)));
        ASSERT_EQ(times.size(), 2u);
        EXPECT_GE(times[1] - times[0], c.leastGap);
        DeleteFileW(destination_.c_str());
    }
}

// A server that asks for more than the cap is not asked again at all, and one that stays busy
// is asked only a few times; its page is never the file.
TEST_F(RetryWaitTest, BusyWaitsAreCapped) {
    const struct {
        const wchar_t* name;
        std::wstring path;
        std::size_t requests;
    } cases[] = {
        {L"long", L"/busy/1/503/s" + std::to_wstring(retry_schedule::kMaxBusyWaitSeconds + 1) + L"/3000", 1},
        {L"always", L"/busy/100/503/s0/3000", 1 + retry_schedule::kMaxBusyWaits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.name));
        TransferEngine engine(nullptr);
        EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(c.path + Case(c.name)), destination_), 0u);
        EXPECT_FALSE(engine.ReceivedResource());
        EXPECT_FALSE(test::Exists(destination_));
        EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(Case(c.name))).size(), c.requests);
    }
}

// A cancel during a wait ends it at once: a wait of 100 s, cancelled after half a second, does
// not hold the transfer for anything like that and asks nothing more.
TEST_F(RetryWaitTest, ACancelEndsAWait) {
    test::RecordingSink sink;
    std::thread canceller([&sink] {
        Sleep(500);
        sink.cancelled = true;
    });
    const ULONGLONG start = GetTickCount64();
    TransferEngine engine(&sink);
    EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(L"/busy/1/503/s100/3000" + Case(L"")), destination_),
              download_code::Cancelled);
    canceller.join();
    EXPECT_LT(GetTickCount64() - start, 60000u);
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(Case(L""))).size(), 1u);
    EXPECT_TRUE(sink.errors.empty());
}

// One byte every 20 s never trips the silence limit: the connection is cut once a window has
// brought too little, and the transfer continues from there on a new one.
TEST_F(RetryWaitTest, ATricklingConnectionIsCutAndResumed) {
    EXPECT_EQ(TransferEngine(nullptr).DownloadUrl(servers_.ScriptedUrl(L"/trickle/20000/5000" + Case(L"")), destination_),
              0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 5000));
    const std::vector<std::string> requests = test::ScriptedRequests(test::WideToUtf8(Case(L"")));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find(" -"), std::string::npos);
    EXPECT_NE(requests[1].find(" bytes="), std::string::npos) << "resumed where the trickle stopped";
}

// A link just above the least rate, for longer than a window, is never cut.
TEST_F(RetryWaitTest, ASlowSteadyLinkIsNotCut) {
    constexpr std::uint64_t kRate = 2 * trickle::kMinBytes * 1000 / trickle::kWindowMs;
    constexpr std::uint64_t kSize = kRate * (trickle::kWindowMs / 1000 + 3);
    const std::wstring path = L"/steady/" + std::to_wstring(kRate) + L"/" + std::to_wstring(kSize);
    EXPECT_EQ(TransferEngine(nullptr).DownloadUrl(servers_.ScriptedUrl(path + Case(L"")), destination_), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, kSize));
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(Case(L""))).size(), 1u);
}
