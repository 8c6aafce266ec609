// The faults a download meets, one silent run each against the scripted server: connections
// that break off and are continued, answers that must fail the download, files that must be
// refused, a server that stops sending, and a run killed in the middle. Each row says what the
// run must leave: its exit code, whether the installer ran (it writes a registry value), and
// whether the ".part" stays for the next run (a failed transfer keeps it; a finished one is
// renamed; a refused file is deleted).
#include <gtest/gtest.h>

#include <optional>

#include "e2e/EndToEndTest.h"
#include "download/RetrySchedule.h"
#include "e2e/Harness.h"
#include "support/TestServers.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\DownloadFault";

std::wstring ServedInstaller() { return test::NetFixtureFolder() + L"\\www\\installer.exe"; }

// A silent run that fetches one mandatory prerequisite into <package>\dl\<folder>.
std::wstring Config(const Package& package, const std::wstring& url, const std::wstring& keys,
                    const std::wstring& folder = L"fault?installer.exe") {
    return L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
           L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" + url + L"\nFolder=" + folder + L"\n" + keys +
           L"Options=m\nNoUiCommandLine=--set-hkcu " + kValueKey + L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" +
           kValueKey + L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n";
}

std::uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What a row leaves behind from an earlier run before its own.
enum class Plant { None, Prefix, Foreign, Complete, Sparse };

void PlantPart(const std::wstring& partial, Plant plant, std::uint64_t size) {
    const std::string served = test::ReadBytes(ServedInstaller());
    if (plant == Plant::Prefix) test::WriteBytes(partial, served.substr(0, static_cast<size_t>(size)));
    if (plant == Plant::Foreign) test::WriteBytes(partial, std::string(static_cast<size_t>(size), 'x'));
    if (plant == Plant::Complete) test::WriteBytes(partial, served);
    if (plant != Plant::Sparse) return;
    // Holes only: the file system gives no blocks to it.
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
}

enum class Server { Scripted, Https, Http, Ftp };  // Https and Http are nginx

struct Fault {
    const char* name;
    std::wstring path;  // on the server; its last segment (or its case= value) names the case
    std::wstring keys;  // MD5 and ExactSize
    bool killed = false;  // the first run is killed once its .part holds the bytes sent; a second run follows
    DWORD exitCode = 0;   // of the (second) run
    bool installed = false;
    bool partKept = false;
    bool resumed = false;  // a later request asked for the rest with a range
    std::wstring line;  // logged by the (second) run
    Server server = Server::Scripted;
    Plant plant = Plant::None;  // a .part left before the run
    std::uint64_t plantSize = 0;
    std::wstring plantValidator{};  // the validator kept beside it (empty: none)
    std::wstring userInfo{};        // written into the address before its host
    std::wstring host{};            // in place of 127.0.0.1
    std::wstring folder = L"fault?installer.exe";
    std::wstring fileName = L"installer.exe";  // what the download is called in dl\fault
    // The Range header of every request in order ("-": none); without it, only the first must
    // have none and a resumed row's last must have one.
    std::optional<std::vector<std::string>> seen{};
};

// The Range header a log line of either server ends with.
std::string RangeOf(const std::string& request) {
    std::string range = request.substr(request.rfind(' ') + 1);
    if (range.size() >= 2 && range.front() == '"') range = range.substr(1, range.size() - 2);
    return range;
}

class DownloadFaultTest : public e2e::ServedEndToEndTest {
protected:
    DownloadFaultTest() : ServedEndToEndTest(kValueKey) {}
};

}  // namespace

TEST_F(DownloadFaultTest, NoFaultRunsAPartialOrRefusedFileOrLosesAResumablePart) {
    const std::uint64_t size = FileSize(ServedInstaller());
    ASSERT_GT(size, 1000u);
    const std::wstring sizeText = std::to_wstring(size);
    const std::wstring md5 = InstallerMd5();
    const std::wstring wrongMd5 = L"MD5=0123456789abcdef0123456789abcdef\n";
    auto at = [&](int percent) { return std::to_wstring(size / 100 * percent); };
    auto bytesFrom = [](std::uint64_t offset) { return "bytes=" + std::to_string(offset) + "-"; };
    const std::uint64_t half = size / 2;
    constexpr std::uint64_t kHuge = 4294967296ull + 1000;  // past what 32 bits can count
    const std::wstring accepted = L"Downloaded file was accepted.";
    const std::wstring rejected = L"Downloaded file was rejected.(Invalid size or MD5).";
    const Fault faults[] = {
        {.name = "reset at 10 %",
         .path = L"/reset/" + at(10) + L"/installer.exe/fault-reset10",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted},
        {.name = "reset at 50 %",
         .path = L"/reset/" + at(50) + L"/installer.exe/fault-reset50",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted},
        {.name = "reset at 90 %",
         .path = L"/reset/" + at(90) + L"/installer.exe/fault-reset90",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted},
        {.name = "clean close short of Content-Length",
         .path = L"/short/" + at(50) + L"/installer.exe/fault-short",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted},
        // An error page is never taken as the file.
        {.name = "500",
         .path = L"/status/500/fault-500",
         .keys = md5,
         .exitCode = 1,
         .line = rejected},
        {.name = "404",
         .path = L"/status/404/fault-404",
         .keys = md5,
         .exitCode = 1,
         .line = L"Download failed. Error:-536870888"},
        {.name = "401",
         .path = L"/status/401/fault-401",
         .keys = md5,
         .exitCode = 1,
         .line = L"Download failed. Error:-536870894"},
        {.name = "wrong size",
         .path = L"/ok/installer.exe/fault-size",
         .keys = md5 + L"ExactSize=" + std::to_wstring(size + 1) + L"\n",
         .exitCode = 1,
         .line = L"Download failed. Error:-536870877"},
        {.name = "wrong digest",
         .path = L"/ok/installer.exe/fault-md5",
         .keys = wrongMd5,
         .exitCode = 1,
         .line = rejected},
        // Headers and a tenth of the body, then silence: the read gives up, the rest comes by range.
        {.name = "hangs after the headers",
         .path = L"/stall/" + at(10) + L"/installer.exe/fault-stall",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted},
        {.name = "killed in the middle, run again",
         .path = L"/stall/" + at(50) + L"/installer.exe/fault-killed",
         .keys = md5,
         .killed = true,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted},
        // Over HTTPS without a digest nothing else could refuse these pages.
        {.name = "503 over HTTPS",
         .path = L"/e503/x?case=fault-503",
         .keys = L"",
         .exitCode = 1,
         .line = rejected,
         .server = Server::Https},
        {.name = "302 to ftp:// over HTTPS",
         .path = L"/to-ftp/x?case=fault-to-ftp",
         .keys = L"",
         .exitCode = 1,
         .line = rejected,
         .server = Server::Https},
        {.name = "302 to file:// over HTTPS",
         .path = L"/to-file/x?case=fault-to-file",
         .keys = L"",
         .exitCode = 1,
         .line = rejected,
         .server = Server::Https},
        {.name = "308 over HTTPS",
         .path = L"/moved308/x?case=fault-308",
         .keys = L"",
         .exitCode = 1,
         .line = rejected,
         .server = Server::Https},
        {.name = "302 to ftp://",
         .path = L"/redirect/302/ftp/fault-redirect-ftp",
         .keys = md5,
         .exitCode = 1,
         .line = rejected,
         .seen = std::vector<std::string>{"-"}},
        // A 416 to the resume of a complete .part: the page does not replace it, the file comes again.
        {.name = "416 after a complete .part",
         .path = L"/416/installer.exe/fault-416",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .line = accepted,
         .plant = Plant::Complete,
         .seen = std::vector<std::string>{bytesFrom(size), "-"}},
        {.name = "206 without Content-Length",
         .path = L"/nolength/installer.exe/fault-nolength",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .line = accepted,
         .plant = Plant::Prefix,
         .plantSize = half,
         .seen = std::vector<std::string>{bytesFrom(half)}},
        {.name = "206 with a wrong Content-Range",
         .path = L"/badrange/0/installer.exe/fault-badrange",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .line = accepted,
         .plant = Plant::Prefix,
         .plantSize = half,
         .seen = std::vector<std::string>{bytesFrom(half), "-"}},
        // The entity changed behind the .part: If-Range gets the new one whole.
        {.name = "changed entity (ETag differs)",
         .path = L"/changed/" + at(50) + L"/installer.exe/fault-changed",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted},
        // Killed and run again without a digest: nginx's validator, kept beside the .part, lets
        // the next run continue it (plain HTTP then refuses the file, as it must).
        {.name = "killed, run again, no digest (nginx)",
         .path = L"/slow/installer.exe?case=fault-nginx-killed",
         .keys = L"",
         .killed = true,
         .exitCode = 1,
         .resumed = true,
         .line = rejected,
         .server = Server::Http},
        {.name = ".part behind another entity's validator",
         .path = L"/ok/installer.exe/fault-other-entity",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .line = accepted,
         .plant = Plant::Foreign,
         .plantSize = 5000,
         .plantValidator = L"\"old\"",
         .seen = std::vector<std::string>{"bytes=5000-"}},
        // A .part of another version that nothing vouches for is not continued.
        {.name = "foreign .part, no validator, no digest",
         .path = L"/installer.exe?case=fault-foreign",
         .keys = L"ExactSize=" + sizeText + L"\n",
         .exitCode = 0,
         .installed = true,
         .line = accepted,
         .server = Server::Https,
         .plant = Plant::Foreign,
         .plantSize = 5000,
         .seen = std::vector<std::string>{"-"}},
        // Never stays: the transfer fails and keeps its .part, which names no password.
        {.name = "password in the address",
         .path = L"/headers-only/5000/fault-password",
         .keys = md5,
         .exitCode = 1,
         .partKept = true,
         .line = L"Download failed. Error:-536870897",
         .userInfo = L"deploy:S3cretPw@",
         .folder = L"fault",
         .fileName = L"127.0.0.1"},
        {.name = "address naming no file",
         .path = L"/ok/5000/fault-noname/",
         .keys = md5,
         .exitCode = 1,
         .line = L"Download failed. Error:-536870864",
         .host = L"localhost",
         .folder = L"fault",
         .fileName = L"",
         .seen = std::vector<std::string>{}},
        // An error page answering the resume of a .part neither replaces nor loses it; a busy
        // server's is asked again a few times (after the back-off: it gave no Retry-After).
        {.name = "503 to the resume of a .part",
         .path = L"/status/503/fault-503-resume",
         .keys = md5,
         .exitCode = 1,
         .partKept = true,
         .line = rejected,
         .plant = Plant::Prefix,
         .plantSize = half,
         .seen = std::vector<std::string>(1 + retry_schedule::kMaxBusyWaits, bytesFrom(half))},
        // A .part as long as the resource, and a server that ignores the range: fetched again.
        {.name = "complete .part, range ignored",
         .path = L"/norange/installer.exe/fault-norange-complete",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .line = accepted,
         .plant = Plant::Complete,
         .seen = std::vector<std::string>{bytesFrom(size)}},
        // Cut off at ExactSize: the disk is not filled, and the .part does not stay.
        {.name = "endless body past ExactSize",
         .path = L"/endless/fault-endless",
         .keys = md5 + L"ExactSize=45056\n",
         .exitCode = 1,
         .line = L"Download failed. Error:-536870877",
         .seen = std::vector<std::string>{"-"}},
        // Not followed (Wine's WinINet faulted when the target asked for authentication): the
        // target is never asked, and the redirect's page is refused.
        {.name = "302 to an address with user information, then 401",
         .path = L"/redirect/302/userinfo/fault-redirect-userinfo",
         .keys = md5,
         .exitCode = 1,
         .line = rejected,
         .seen = std::vector<std::string>{"-"}},
        // The data connection goes silent after a tenth: given up after 30 s, continued with REST.
        {.name = "FTP data connection stalls",
         .path = L"/stall/" + at(10) + L"/installer.exe/fault-ftp-stall",
         .keys = md5,
         .exitCode = 0,
         .installed = true,
         .resumed = true,
         .line = accepted,
         .server = Server::Ftp},
        // Over plain HTTP without a digest it is refused in the end; what matters is the range.
        // Last: a transfer that counted in 32 bits would fetch all of it.
        {.name = "4 GiB + 1000 bytes, resumed near the end",
         .path = L"/sparse/" + std::to_wstring(kHuge) + L"/fault-huge",
         .keys = L"ExactSize=" + std::to_wstring(kHuge) + L"\n",
         .exitCode = 1,
         .line = L"Download completed succesfully.",
         .plant = Plant::Sparse,
         .plantSize = kHuge - 500,
         .plantValidator = L"\"" + std::to_wstring(kHuge) + L"\"",
         .seen = std::vector<std::string>{bytesFrom(kHuge - 500)}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        CleanUp();
        Package package;
        const std::wstring file = package.path(L"dl\\fault\\" + fault.fileName);
        const std::wstring partial = file + L".part";
        // Unique to this process, so that a repeated test run finds only its own requests.
        const bool endsInSlash = fault.path.back() == L'/';
        const std::wstring path =
            (endsInSlash ? fault.path.substr(0, fault.path.size() - 1) : fault.path) + L"-" +
            std::to_wstring(GetCurrentProcessId()) + (endsInSlash ? L"/" : L"");
        const bool nginx = fault.server == Server::Https || fault.server == Server::Http;
        std::wstring url = fault.server == Server::Https  ? servers_.HttpsUrl(path)
                           : fault.server == Server::Http ? servers_.HttpUrl(path)
                           : fault.server == Server::Ftp  ? servers_.FtpUrl(servers_.ftp, path)
                                                          : servers_.ScriptedUrl(path);
        if (!fault.host.empty()) url.replace(url.find(L"127.0.0.1"), 9, fault.host);
        url.insert(url.find(L"://") + 3, fault.userInfo);
        package.WriteIni(Config(package, url, fault.keys, fault.folder));
        const std::wstring trimmed = path.substr(0, path.find_last_not_of(L'/') + 1);
        const std::string caseName =
            test::WideToUtf8(trimmed.substr(trimmed.find_last_of(nginx ? L"=" : L"/") + 1));

        if (fault.plant != Plant::None) {
            CreateDirectoryW(package.path(L"dl").c_str(), nullptr);
            CreateDirectoryW(package.path(L"dl\\fault").c_str(), nullptr);
            PlantPart(partial, fault.plant, fault.plantSize);
            if (!fault.plantValidator.empty())
                test::WriteBytes(partial + L".validator",
                                 std::string(reinterpret_cast<const char*>(fault.plantValidator.data()),
                                             fault.plantValidator.size() * sizeof(wchar_t)));
        }
        if (fault.killed) {
            // The scripted server has sent all it will before the stall once the .part holds
            // that much; nginx keeps sending at its slow rate.
            const std::uint64_t sent = size / 100 * 50;
            HANDLE process = package.Start();
            for (int i = 0; i < 1200 && FileSize(partial) < sent; ++i)
                if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) break;
            TerminateProcess(process, 0xDEAD);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
            if (nginx) {
                EXPECT_GE(FileSize(partial), sent);
            } else {
                EXPECT_EQ(FileSize(partial), sent);
            }
            EXPECT_FALSE(test::Exists(file));
            EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
        }

        e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, fault.exitCode);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Starting download of:Runtime", fault.line}));
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey), fault.installed);
        bool launched = false;
        for (const std::wstring& line : lines) {
            launched = launched || line.starts_with(L"Launching file:");
            EXPECT_EQ(line.find(L"S3cretPw"), std::wstring::npos) << test::WideToUtf8(line);
        }
        EXPECT_EQ(launched, fault.installed);
        if (launched) {
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Launching file:" + file}));
        }
        // Installed and removed, refused and deleted, or never complete.
        EXPECT_FALSE(fault.fileName.empty() ? false : test::Exists(file));
        EXPECT_EQ(test::Exists(partial), fault.partKept);
        EXPECT_EQ(test::Exists(partial + L".validator"), false);
        if (fault.partKept) DeleteFileW(partial.c_str());

        if (fault.server == Server::Ftp) {
            // The last session, the one that continued the file.
            const std::vector<std::string> session = test::FtpSession("ftp", test::WideToUtf8(path));
            bool rest = false;
            for (const std::string& line : session) rest = rest || line.starts_with("<- REST ");
            EXPECT_EQ(rest, fault.resumed);
            continue;
        }
        const std::vector<std::string> requests =
            nginx ? test::NginxRequests("case=" + caseName) : test::ScriptedRequests(caseName);
        if (fault.seen) {
            std::vector<std::string> ranges;
            for (const std::string& request : requests) ranges.push_back(RangeOf(request));
            EXPECT_EQ(ranges, *fault.seen);
            continue;
        }
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(RangeOf(requests[0]), "-") << requests[0];
        if (fault.resumed) {
            ASSERT_GE(requests.size(), 2u);
            EXPECT_TRUE(RangeOf(requests.back()).starts_with("bytes=")) << requests.back();
        }
        if (fault.killed && !nginx) {
            EXPECT_EQ(requests.back(), test::WideToUtf8(path + L" bytes=" + at(50) + L"-"));
        }
    }
}

// A download folder on a disk that fills up, and a body that never ends: the run reports the
// full disk as such (Wine answers the write with success and a short count; its text for
// ERROR_DISK_FULL is "Disk full.") and ends.
TEST_F(DownloadFaultTest, AFullDiskIsReportedAsSuch) {
    const std::wstring disk = test::NetFixtureFolder() + L"\\small-disk";
    if (!test::Exists(disk + L"\\mounted")) GTEST_SKIP() << "the small disk is mounted only when the tests run as root";
    Package package;
    const std::wstring folder = disk + L"\\" + std::to_wstring(GetCurrentProcessId());
    const std::wstring md5 = L"MD5=" + test::ServedMd5("installer.exe") + L"\n";
    std::wstring config = Config(package, servers_.ScriptedUrl(L"/endless/fault-disk-full"), md5);
    config.replace(config.find(package.path(L"dl")), package.path(L"dl").size(), folder);
    package.WriteIni(config);
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Starting download of:Runtime",
                                             L"Download failed. Error:Disk full."}));
    for (const std::wstring& line : lines)
        EXPECT_FALSE(line.starts_with(L"Download completed")) << test::WideToUtf8(line);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
    test::RemoveTree(folder);
}

// A server that closes its kept-alive connection just as the next request comes: the second
// download from it is asked once more on a new connection, and both are installed.
TEST_F(DownloadFaultTest, ADeadKeptAliveConnectionIsReplacedOnce) {
    const std::wstring tag = L"fault-keepalive-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring md5 = L"MD5=" + test::ServedMd5("installer.exe") + L"\n";
    auto prerequisite = [&](const std::wstring& name, const std::wstring& path) {
        return L"[" + name + L"]\nUrl=" + servers_.ScriptedUrl(path) + L"\nFolder=" + name + L"?installer.exe\n" + md5 +
               L"Options=m\nNoUiCommandLine=--set-hkcu " + kValueKey + L" " + name + L" 2.0\nSearchType1=2\n" +
               L"SearchString1=HKCU\\" + kValueKey + L"\\" + name + L"\nVerMin1=1.0\n";
    };
    Package package;
    package.WriteIni(L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
                     L"\n[PREREQUISITES]\nApp1=App1\nApp2=App2\n" +
                     prerequisite(L"App1", L"/then-reset/installer.exe/" + tag + L"-first") +
                     prerequisite(L"App2", L"/ok/installer.exe/" + tag + L"-second") +
                     L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Starting download of:App1", L"Downloaded file was accepted.",
                                      L"Starting download of:App2", L"Downloaded file was accepted."}));
    for (const wchar_t* name : {L"App1", L"App2"}) {
        DWORD type = 0;
        std::string data;
        EXPECT_TRUE(test::ReadRegValue(HKEY_CURRENT_USER, kValueKey, name, type, data)) << test::WideToUtf8(name);
    }
    // The request that met the dead connection, then the one on a new connection.
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(tag) + "-second").size(), 2u);
}

// A download folder far beyond 260 characters: the file arrives, is checked and removed again,
// and the folders made for it go too. Starting a program from there is refused by process
// creation itself ("Path not found."), so the run ends with its final check failed and
// nothing installed; a launch from a long path is still to be built.
TEST_F(DownloadFaultTest, ADownloadFolderLongerThan260CharactersIsUsedFromDownloadToCleanUp) {
    Package package;
    std::wstring folder = package.path(L"dl");
    for (int i = 0; i < 4; ++i) folder += L"\\" + std::wstring(70, static_cast<wchar_t>(L'a' + i));
    ASSERT_GT(folder.size(), 300u);
    std::wstring config = Config(package, servers_.HttpUrl(L"/installer.exe?case=e2e-long"), InstallerMd5());
    config.replace(config.find(package.path(L"dl")), package.path(L"dl").size(), folder);
    package.WriteIni(config);
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u);
    const std::wstring file = folder + L"\\fault\\installer.exe";
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Download completed succesfully.", L"Downloaded file was accepted.",
                                      L"Launching file:" + file, L"Launch failed. Error:Path not found."}));
    EXPECT_EQ(test::NginxRequests("case=e2e-long").size(), 1u);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey));
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + file));
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + file + L".part"));
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + package.path(L"dl"))) << "the folders made for the download are removed";
}
