#include "support/TestServers.h"

#include <cstdlib>

#include <windows.h>


#include "support/TestSupport.h"

namespace test {

namespace {

// Linux's list of network interfaces, as Wine shows the root file system.
std::vector<std::wstring> NetworkInterfaces() { return ListFolder(L"Z:\\sys\\class\\net"); }

std::vector<std::string> LinesContaining(const std::wstring& file, const std::string& part) {
    std::vector<std::string> lines;
    const std::string text = ReadBytes(file);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline; ending it at the text's size also sets start past
        // the end, which stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find(part) != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The "=" keeps keys apart that begin alike: "http=" is not found in "https=8443". Returns 0 for a
// missing key, which the caller takes as "no server".
int PortOf(const std::string& text, const std::string& key) {
    size_t at = text.find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size() + 1);
}

}  // namespace

std::wstring TestServers::Url(const std::wstring& scheme, int port, const std::wstring& path) {
    return scheme + L"://127.0.0.1:" + std::to_wstring(port) + path;
}

std::wstring NetFixtureFolder() {
    // One fixture per prefix (scripts/test-servers.sh), named after the prefix the test runs in.
    return BinaryFolder() + L"\\netfixture-" + WinePrefixName();
}

::testing::AssertionResult UseTestServers(TestServers& servers) {
    const std::vector<std::wstring> interfaces = NetworkInterfaces();
    // The list must equal exactly one "lo", so an empty listing fails just as an extra interface
    // does.
    if (interfaces != std::vector<std::wstring>{L"lo"}) {
        std::string names;
        for (const std::wstring& name : interfaces) names += " " + WideToUtf8(name);
        return ::testing::AssertionFailure()
               << "network tests run only in a network namespace that has nothing but loopback (found:" << names
               << "); run them through scripts/in-netns.sh, as scripts/test.sh does";
    }
    const std::string ports = ReadBytes(NetFixtureFolder() + L"\\servers.txt");
    servers.http = PortOf(ports, "http");
    servers.https = PortOf(ports, "https");
    servers.untrusted = PortOf(ports, "untrusted");
    servers.scripted = PortOf(ports, "scripted");
    servers.ftp = PortOf(ports, "ftp");
    servers.ftpNoRest = PortOf(ports, "ftpnorest");
    servers.ftpAuth = PortOf(ports, "ftpauth");
    if (!servers.http || !servers.https || !servers.untrusted || !servers.scripted || !servers.ftp ||
        !servers.ftpNoRest || !servers.ftpAuth)
        return ::testing::AssertionFailure() << "the test servers are not running (ctest fixture net_servers, "
                                                "scripts/test-servers.sh start)";
    return ::testing::AssertionSuccess();
}

std::wstring ServedMd5(const std::string& name) {
    for (const std::string& line : LinesContaining(NetFixtureFolder() + L"\\www\\MD5SUMS", "  " + name))
        if (line.size() > 34 && line.substr(34) == name) return Utf8ToWide(line.substr(0, 32));
    return std::wstring();
}

std::wstring ServedSha256(const std::string& name) {
    for (const std::string& line : LinesContaining(NetFixtureFolder() + L"\\www\\SHA256SUMS", "  " + name))
        if (line.size() > 66 && line.substr(66) == name) return Utf8ToWide(line.substr(0, 64));
    return std::wstring();
}

std::string BodyBytes(size_t start, size_t end) {
    std::string bytes;
    bytes.reserve(end - start);
    // The value depends on the absolute offset, so a part equals the same slice of the whole:
    // BodyBytes(250, 253) gives 250, 0, 1. The end is exclusive and must not lie below start.
    for (size_t i = start; i < end; ++i) bytes += static_cast<char>(i % 251);
    return bytes;
}

std::vector<std::string> ScriptedRequests(const std::string& pathPart) {
    return LinesContaining(NetFixtureFolder() + L"\\scripted.log", pathPart);
}

std::wstring ScriptedCasePath(const std::wstring& suffix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return L"/" + Utf8ToWide(info->name()) + suffix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"/f.bin";
}

std::vector<double> ScriptedRequestTimes(const std::string& pathPart) {
    std::vector<double> times;
    for (const std::string& line : LinesContaining(NetFixtureFolder() + L"\\scripted.log.times", pathPart))
        times.push_back(std::strtod(line.c_str(), nullptr));
    return times;
}

std::vector<std::string> FtpSession(const std::string& server, const std::string& path) {
    // Every line starts with the client's address and port, then "-[user] ".
    const std::vector<std::string> lines =
        LinesContaining(NetFixtureFolder() + L"\\" + Utf8ToWide(server) + L".log", "-[");
    std::string client;
    // Each match overwrites the one before, so the client of the latest download remains.
    for (const std::string& line : lines)
        if (line.find("<- RETR " + path) != std::string::npos) client = line.substr(0, line.find("-["));
    std::vector<std::string> session;
    if (client.empty()) return session;
    for (const std::string& line : lines) {
        // Including "-[" in the comparison stops a port such as 4000 from also matching 40001.
        if (line.compare(0, client.size() + 2, client + "-[") != 0) continue;
        const size_t text = line.find("] ");
        if (text != std::string::npos) session.push_back(line.substr(text + 2));
    }
    return session;
}

std::vector<std::string> NginxRequests(const std::string& uriPart) {
    return LinesContaining(NetFixtureFolder() + L"\\nginx-access.log", uriPart);
}

}  // namespace test
