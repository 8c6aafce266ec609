#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The servers of the network tests, started by the ctest fixture net_servers
// (scripts/test-servers.sh) inside a loopback-only network namespace (scripts/in-netns.sh).
namespace test {

struct TestServers {
    int http = 0;       // nginx: files, /auth/ (Basic, user "a b", password "p@ss:w"), /slow/, /to-https/
    int https = 0;      // nginx with a certificate of the test CA that the prefix trusts; /to-http/
    int untrusted = 0;  // nginx with a certificate of a CA the prefix does not trust
    int scripted = 0;   // tests/servers/scripted_server.py: resets, short bodies, statuses, drops
    // tests/servers/ftp_server.py over the same files as nginx, user "a b" with password "p@ss:w":
    int ftp = 0;        // REST honoured, anonymous logins allowed
    int ftpNoRest = 0;  // REST refused, anonymous logins allowed
    int ftpAuth = 0;    // the user only: anonymous logins refused

    std::wstring HttpUrl(const std::wstring& path) const { return Url(L"http", http, path); }
    std::wstring HttpsUrl(const std::wstring& path) const { return Url(L"https", https, path); }
    std::wstring UntrustedUrl(const std::wstring& path) const { return Url(L"https", untrusted, path); }
    std::wstring ScriptedUrl(const std::wstring& path) const { return Url(L"http", scripted, path); }
    std::wstring FtpUrl(int port, const std::wstring& path) const { return Url(L"ftp", port, path); }
    static std::wstring Url(const std::wstring& scheme, int port, const std::wstring& path);
};

// Fails (never skips) unless this process runs in a network namespace that has only loopback
// and the servers are up; then fills servers.
::testing::AssertionResult UseTestServers(TestServers& servers);

// Folder of the fixture's files (served files under "www", logs, certificates).
std::wstring NetFixtureFolder();
// The MD5 of a served file in lower case, from the fixture's MD5SUMS.
std::wstring ServedMd5(const std::string& name);
// The SHA-256 of a served file in lower case, from the fixture's SHA256SUMS.
std::wstring ServedSha256(const std::string& name);
// The bytes the scripted server sends (and the fixture's .bin files hold) from start to end.
std::string BodyBytes(size_t start, size_t end);
// Requests the scripted server received whose path contains the text: "<path> <Range or ->".
std::vector<std::string> ScriptedRequests(const std::string& pathPart);
// A path "/<test><suffix>-<process>/f.bin" that the scripted server's log can be searched for:
// unique to the running test and case.
std::wstring ScriptedCasePath(const std::wstring& suffix = L"");
// When the scripted server received those requests, in seconds since 1970, in order.
std::vector<double> ScriptedRequestTimes(const std::string& pathPart);
// The commands and replies ("<- REST 1048576", "-> 350 ...") of the last session that asked an
// FTP server ("ftp", "ftpnorest", "ftpauth") for the file at path ("/big.bin").
std::vector<std::string> FtpSession(const std::string& server, const std::string& path);
// nginx's access lines whose request contains the text: "<port> <uri> <status> "<Range>"".
std::vector<std::string> NginxRequests(const std::string& uriPart);

}  // namespace test
