// A host that refuses the first connections (tests/servers/refusing_server.py): the attempt loop
// tries again after a back-off, each wait within its ceiling, and the download completes on the
// first connection that is taken.
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>

#include "download/RetrySchedule.h"
#include "download/TransferEngine.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

struct Connection {
    double time = 0;
    std::string outcome;  // "refused" or "served"
};

// The refusing server's record of one port: "<time> <port> refused|served" a line.
std::vector<Connection> ConnectionsTo(int port) {
    std::istringstream log(test::ReadBytes(test::NetFixtureFolder() + L"\\refusing.log"));
    std::vector<Connection> connections;
    Connection c;
    int at = 0;
    while (log >> c.time >> at >> c.outcome)
        if (at == port) connections.push_back(c);
    return connections;
}

int RefusingPort(int refusals) {
    const std::string ports = test::ReadBytes(test::NetFixtureFolder() + L"\\servers.txt");
    const std::string key = "refuse" + std::to_string(refusals) + "=";
    const size_t at = ports.find(key);
    return at == std::string::npos ? 0 : std::atoi(ports.c_str() + at + key.size());
}

}  // namespace

TEST(RefusedConnectionTest, AttemptsAfterARefusalAreSpacedWithinTheBackoffCeilings) {
    test::TestServers servers;
    ASSERT_TRUE(test::UseTestServers(servers));
    test::TempFolder folder{L"refused"};
    const std::wstring destination = folder / L"installer.exe";
    const std::string installer = test::ReadBytes(test::NetFixtureFolder() + L"\\www\\installer.exe");
    // The gap the server sees is the wait and then a new connection through Wine: allowed on top
    // of each ceiling, far below the next ceiling's growth that a wrong exponent would show.
    constexpr double kConnectSeconds = 1.0;
    for (const int refusals : {1, 3}) {
        SCOPED_TRACE(refusals);
        const int port = RefusingPort(refusals);
        if (port == 0) GTEST_SKIP() << "the refusing server runs only as root (scripts/test-servers.sh)";
        const size_t before = ConnectionsTo(port).size();
        TransferEngine engine(nullptr);
        ASSERT_EQ(engine.DownloadUrl(servers.Url(L"http", port, L"/installer.exe"), destination), 0u);
        EXPECT_TRUE(engine.ReceivedResource());
        EXPECT_EQ(test::ReadBytes(destination), installer);

        const std::vector<Connection> all = ConnectionsTo(port);
        ASSERT_EQ(all.size(), before + refusals + 1) << "one attempt per refusal and one that is served";
        const std::vector<Connection> run(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        for (size_t n = 0; n < run.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(run[n].outcome, n < static_cast<size_t>(refusals) ? "refused" : "served");
            if (n == 0) continue;
            const double gap = run[n].time - run[n - 1].time;
            EXPECT_GE(gap, 0.0);
            EXPECT_LE(gap, BackoffCeilingMs(static_cast<std::uint32_t>(n - 1)) / 1000.0 + kConnectSeconds);
        }
        DeleteFileW(destination.c_str());
    }
}
