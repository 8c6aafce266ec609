// FTP and file sources of the transfer engine: reply codes, file URL paths, the copy's
// progress routine, and transfers from the test FTP servers and from a share.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "download/CrackUrl.h"
#include "download/DownloadCodes.h"
#include "download/FileCopyProgress.h"
#include "download/FileTransfer.h"
#include "download/FtpTransfer.h"
#include "download/TransferEngine.h"
#include "support/RecordingSink.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

using test::Hex;
using test::RecordingSink;

TEST(FtpReplyCode, IsTheNumberBeforeTheFirstBlank) {
    const struct {
        const wchar_t* text;
        std::uint32_t code;
    } cases[] = {
        {L"350 Restarting at position 1048576.", 350},
        {L"502 Command not implemented.", 502},
        {L"350", 350},
        {L"350-continued", 0},
        {L"", 0},
        {L" 350 leading blank", 0},
        {L"99999999999 too long", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.text));
        EXPECT_EQ(FtpReplyCode(c.text), c.code);
    }
}

// Where the server announces the size (Windows; Wine's FtpGetFileSize always answers 0), a
// partial file that already holds all of it ends the transfer before any data is read.
TEST(FtpTransfer, APartialFileAsLargeAsTheRemoteOneLeavesNothingToRead) {
    const struct {
        std::uint32_t offset, total;
        bool covered;
    } cases[] = {{0, 0, false}, {100, 0, false}, {99, 100, false}, {100, 100, true}, {101, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " of " + std::to_string(c.total));
        EXPECT_EQ(PartialCoversRemote(c.offset, c.total), c.covered);
    }
}

// Whatever form WinINet leaves the path of a "file" URL in, the source is a Windows path.
TEST(FileSourcePath, IsAWindowsPathForEveryFormOfFileUrl) {
    const struct {
        const wchar_t* url;
        const wchar_t* path;
    } cases[] = {
        {L"file:///C:/dir/x.exe", L"C:\\dir\\x.exe"},
        {L"file:///C|/dir/x.exe", L"C:\\dir\\x.exe"},
        {L"file://localhost/C:/dir/x.exe", L"C:\\dir\\x.exe"},
        {L"file://C:\\dir\\x.exe", L"C:\\dir\\x.exe"},
        {L"file://server/share/dir/x.exe", L"\\\\server\\share\\dir\\x.exe"},
        {L"file://u:p@server/share/x.exe", L"\\\\server\\share\\x.exe"},
        {L"file://\\\\server\\share\\x.exe", L"\\\\server\\share\\x.exe"},
        {L"file:///\\\\server\\share\\x.exe", L"\\\\server\\share\\x.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.url));
        UrlParts parts;
        ASSERT_EQ(CrackUrl(c.url, parts), 0u);
        EXPECT_EQ(FileSourcePath(parts), c.path);
    }
}

// Windows calls the routine as the copy goes (Wine never does): a start report without a
// path, then at most one report per 200 ms and one when the whole size is reached; a cancel
// stops the copy at the next call.
TEST(FileCopyProgress, ReportsAtMostEvery200MsAndStopsOnCancel) {
    RecordingSink sink;
    FileCopyProgress progress;
    progress.sink = &sink;
    constexpr std::uint64_t kTotal = 10'000'000;
    const struct {
        DWORD reason;
        std::uint64_t transferred;
        std::uint32_t tick;
        std::vector<std::uint64_t> reportsSoFar;
    } calls[] = {
        {CALLBACK_STREAM_SWITCH, 0, 1000, {}},
        {CALLBACK_CHUNK_FINISHED, 1'000'000, 1100, {1'000'000}},  // 1100 ms since tick 0
        {CALLBACK_CHUNK_FINISHED, 2'000'000, 1150, {1'000'000}},
        {CALLBACK_CHUNK_FINISHED, 3'000'000, 1299, {1'000'000}},
        {CALLBACK_CHUNK_FINISHED, 4'000'000, 1300, {1'000'000, 3'000'000}},
        {CALLBACK_CHUNK_FINISHED, 4'000'000, 1900, {1'000'000, 3'000'000}},  // nothing new
        {CALLBACK_CHUNK_FINISHED, kTotal, 1901, {1'000'000, 3'000'000, 6'000'000}},  // the end
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.tick);
        EXPECT_EQ(progress.OnCopyProgress(call.reason, kTotal, call.transferred, call.tick),
                  static_cast<DWORD>(PROGRESS_CONTINUE));
        EXPECT_EQ(sink.reports, call.reportsSoFar);
    }
    EXPECT_EQ(sink.transferStarts, 1);
    EXPECT_EQ(sink.progress, kTotal);

    sink.cancelled = true;
    EXPECT_EQ(progress.OnCopyProgress(CALLBACK_CHUNK_FINISHED, kTotal, kTotal, 5000),
              static_cast<DWORD>(PROGRESS_CANCEL));
}

class FtpTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::UseTestServers(servers_));
        ::CreateDirectoryW((folder_ / L"out").c_str(), nullptr);
    }

    // An FTP server names no validator: a partial file is continued only for a digest.
    std::uint32_t Fetch(const std::vector<std::wstring>& urls, ProgressSink* sink = nullptr, bool digest = false) {
        TransferEngine engine(sink);
        engine.SetDigestChecked(digest);
        return engine.DownloadAny(urls, destination_);
    }
    std::string Fetched() const { return test::ReadBytes(destination_); }

    test::TestServers servers_;
    test::TempFolder folder_{L"ftp"};
    std::wstring destination_ = folder_ / L"out\\f.bin";
};

// A partial file is continued with "REST <offset>" where the server honours it, and fetched
// whole again where it does not; either way the file ends complete and the ".part" is gone.
TEST_F(FtpTransferTest, APartialFileIsResumedWhereTheServerAllowsIt) {
    const struct {
        const char* name;
        int port;
        const char* server;
        const char* reply;
    } cases[] = {
        {"rest honoured", servers_.ftp, "ftp", "-> 350 Restarting at position 100000."},
        {"rest refused", servers_.ftpNoRest, "ftpnorest", "-> 502 Command not implemented."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(destination_ + L".part", test::BodyBytes(0, 100000));
        RecordingSink sink;
        EXPECT_EQ(Fetch({servers_.FtpUrl(c.port, L"/big.bin")}, &sink, true), 0u);
        EXPECT_EQ(Fetched(), test::BodyBytes(0, 300000));
        EXPECT_FALSE(test::Exists(destination_ + L".part"));
        EXPECT_TRUE(sink.errors.empty());
        const std::vector<std::string> session = test::FtpSession(c.server, "/big.bin");
        const auto rest = std::find(session.begin(), session.end(), "<- REST 100000");
        ASSERT_NE(rest, session.end());
        ASSERT_NE(rest + 1, session.end());
        EXPECT_EQ(rest[1], c.reply);
    }
}

// The URL's percent-decoded credentials log in; a refused login is reported once (with the
// password hidden) and ends the transfer with the login error.
TEST_F(FtpTransferTest, LoginsUseTheUrlsCredentialsAndRefusalsAreReportedOnce) {
    RecordingSink accepted;
    EXPECT_EQ(Fetch({servers_.FtpUrl(servers_.ftpAuth, L"/small.bin").insert(6, L"a%20b:p%40ss%3Aw@")}, &accepted), 0u);
    EXPECT_EQ(Fetched(), test::BodyBytes(0, 1000));
    EXPECT_TRUE(accepted.errors.empty());

    const struct {
        const char* name;
        std::wstring credentials;
        std::string shown;
    } refusals[] = {
        {"anonymous", L"", ""},
        {"wrong password", L"a%20b:wrong@", "a%20b:***@"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(destination_.c_str());
        const std::wstring url = servers_.FtpUrl(servers_.ftpAuth, L"/small.bin").insert(6, c.credentials);
        RecordingSink sink;
        const std::uint32_t result = Fetch({url}, &sink);
        EXPECT_TRUE(result == ERROR_INTERNET_INCORRECT_USER_NAME || result == ERROR_INTERNET_INCORRECT_PASSWORD ||
                    result == ERROR_INTERNET_LOGIN_FAILURE)
            << result;
        const std::string shownUrl = "ftp://" + c.shown + "127.0.0.1:" + std::to_string(servers_.ftpAuth) + "/small.bin";
        EXPECT_EQ(sink.errors, (std::vector<std::string>{shownUrl + " " + Hex(download_code::CredentialsRequired),
                                                         "f.bin " + Hex(result)}));
        EXPECT_FALSE(test::Exists(destination_));
    }
}

// A file the server does not have fails at once with one address and moves on to the next
// address when there are two.
TEST_F(FtpTransferTest, AMissingRemoteFileTriesTheNextAddressOnlyWhenThereIsOne) {
    const std::wstring missing = servers_.FtpUrl(servers_.ftp, L"/no-such-file.bin");
    RecordingSink one;
    const std::uint32_t result = Fetch({missing}, &one);
    EXPECT_EQ(result, inet_error::ExtendedError);
    EXPECT_EQ(one.errors, std::vector<std::string>{"f.bin " + Hex(result)});
    EXPECT_FALSE(test::Exists(destination_));

    EXPECT_EQ(Fetch({missing, servers_.FtpUrl(servers_.ftp, L"/small.bin")}), 0u);
    EXPECT_EQ(Fetched(), test::BodyBytes(0, 1000));
}

// A data connection that goes silent after some bytes: Wine's data-available check then waits
// on its thread for as long as the server is silent. After 30 s without data the transfer
// continues on a new connection with REST; a cancel ends it at once.
TEST_F(FtpTransferTest, AStalledDataConnectionIsGivenUpLikeAStalledHttpRead) {
    const std::string tag = "/" + std::to_string(GetCurrentProcessId());
    const std::string resumed = "/stall/120000/big.bin" + tag + "-resumed";
    RecordingSink sink;
    EXPECT_EQ(Fetch({servers_.FtpUrl(servers_.ftp, test::Utf8ToWide(resumed))}, &sink, true), 0u);
    EXPECT_EQ(Fetched(), test::BodyBytes(0, 300000));
    EXPECT_TRUE(sink.errors.empty());
    const std::vector<std::string> session = test::FtpSession("ftp", resumed);
    EXPECT_NE(std::find(session.begin(), session.end(), "<- REST 120000"), session.end());

    // Cancelled a second into the silence.
    class CancelsDuringTheSilence : public RecordingSink {
    public:
        bool IsCancelRequested() override {
            if (progress < 120000) return false;
            if (silentSince == 0) silentSince = GetTickCount();
            return GetTickCount() - silentSince > 1000;
        }
        DWORD silentSince = 0;
    } cancelling;
    const std::string cancelled = "/stall/120000/big.bin" + tag + "-cancelled";
    EXPECT_EQ(Fetch({servers_.FtpUrl(servers_.ftp, test::Utf8ToWide(cancelled))}, &cancelling, true),
              download_code::Cancelled);
    EXPECT_TRUE(cancelling.errors.empty());
    EXPECT_EQ(test::ReadBytes(destination_ + L".part"), test::BodyBytes(0, 120000));
    ::DeleteFileW((destination_ + L".part").c_str());
}

// A share reached through a file URL is copied through the partial file; a missing file and a
// cancel before the copy leave nothing behind.
class ShareTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring unc = test::WineUncFolder();
        ASSERT_FALSE(unc.empty());
        share_ = unc + L"\\chainer-tests\\share" + std::to_wstring(GetCurrentProcessId());
        ASSERT_EQ(MakeFolders(share_), 0);
        test::WriteBytes(share_ + L"\\setup.bin", test::BodyBytes(0, 70000));
        ::CreateDirectoryW((folder_ / L"out").c_str(), nullptr);
    }
    void TearDown() override { test::RemoveTree(share_); }
    static int MakeFolders(const std::wstring& path) {
        for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
            ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        return ::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
    }
    std::wstring Url(const std::wstring& name) const {
        return L"file://chainer-tests/share" + std::to_wstring(GetCurrentProcessId()) + L"/" + name;
    }

    std::wstring share_;
    test::TempFolder folder_{L"share"};
    std::wstring destination_ = folder_ / L"out\\setup.bin";
};

TEST_F(ShareTransferTest, AFileOnAShareIsCopiedThroughThePartialFile) {
    // A stale partial file is overwritten: a copy always starts from the beginning.
    test::WriteBytes(destination_ + L".part", "stale");
    RecordingSink sink;
    TransferEngine engine(&sink);
    EXPECT_EQ(engine.DownloadUrl(Url(L"setup.bin"), destination_), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 70000));
    EXPECT_FALSE(test::Exists(destination_ + L".part"));
    EXPECT_EQ(sink.done, 1);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(ShareTransferTest, AMissingFileOrACancelCopiesNothing) {
    RecordingSink missing;
    TransferEngine first(&missing);
    const std::uint32_t result = first.DownloadUrl(Url(L"absent.bin"), destination_);
    EXPECT_EQ(result, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing.errors, std::vector<std::string>{"setup.bin " + Hex(result)});

    RecordingSink cancelling;
    cancelling.cancelled = true;
    TransferEngine second(&cancelling);
    EXPECT_EQ(second.DownloadUrl(Url(L"setup.bin"), destination_), download_code::Cancelled);
    EXPECT_TRUE(cancelling.errors.empty());
    EXPECT_FALSE(test::Exists(destination_));
    EXPECT_FALSE(test::Exists(destination_ + L".part"));
}

}  // namespace
