// The transfer engine against the test servers: statuses, mirrors and retries, resuming and
// reconnecting, the announced size, certificates, redirects, credentials and servers that
// drop every connection.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "download/DownloadCodes.h"
#include "download/TransferEngine.h"
#include "support/RecordingSink.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

using test::Hex;
using test::RecordingSink;

class TransferEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::UseTestServers(servers_)); }

    std::uint32_t Fetch(const std::vector<std::wstring>& urls, ProgressSink* sink = nullptr, std::uint32_t expectedSize = 0) {
        TransferEngine engine(sink);
        if (expectedSize) engine.SetExpectedSize(expectedSize);
        return engine.DownloadAny(urls, destination_);
    }
    std::wstring Case(const std::wstring& suffix = L"") const { return test::ScriptedCasePath(suffix); }

    test::TestServers servers_;
    test::TempFolder folder_{L"xfer"};
    std::wstring destination_ = folder_ / L"out\\f.bin";
};

}  // namespace

// 404 and 410 are "not found", 403 and 304 have codes of their own, and any other status is
// downloaded like the resource but not taken as it.
TEST_F(TransferEngineTest, StatusesMapToResults) {
    const struct {
        int status;
        std::uint32_t result;
        bool reported;
    } cases[] = {
        {404, download_code::NotFound, true},  {410, download_code::NotFound, true},
        {403, download_code::Forbidden, true}, {304, download_code::NotModified, false},
        {500, 0, false},                       {503, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        RecordingSink sink;
        const std::wstring url = servers_.ScriptedUrl(L"/status/" + std::to_wstring(c.status) + Case());
        TransferEngine engine(&sink);
        EXPECT_EQ(engine.DownloadUrl(url, destination_), c.result);
        // Never taken as the resource, and not written anywhere (a .part would be lost to it).
        EXPECT_FALSE(engine.ReceivedResource());
        EXPECT_FALSE(test::Exists(destination_));
        EXPECT_FALSE(test::Exists(destination_ + L".part"));
        EXPECT_EQ(sink.errors, c.reported ? std::vector<std::string>{"f.bin " + Hex(c.result)} : std::vector<std::string>{});
    }
}

// One address that answers 404 fails at once; with a mirror the mirror is asked.
TEST_F(TransferEngineTest, NotFoundTriesTheNextAddressOnlyWhenThereIsOne) {
    const std::wstring missing = servers_.ScriptedUrl(L"/status/404" + Case());
    EXPECT_EQ(Fetch({missing}), download_code::NotFound);
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(Case())).size(), 1u);

    EXPECT_EQ(Fetch({missing, servers_.ScriptedUrl(L"/ok/2000" + Case())}), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 2000));
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(Case())).size(), 3u);
}

// A name that does not resolve and a port nobody listens on are connection failures: retried
// (seven attempts for a single address) and then reported; a mirror that works is reached.
TEST_F(TransferEngineTest, ConnectionFailuresAreRetriedAndMirrorsReached) {
    const std::wstring unresolvable = L"http://no-such-host.invalid/f.bin";
    const std::wstring refused = L"http://127.0.0.1:1/f.bin";
    RecordingSink sink;
    EXPECT_EQ(Fetch({unresolvable}, &sink), inet_error::NameNotResolved);
    EXPECT_EQ(sink.errors, std::vector<std::string>{"f.bin " + Hex(inet_error::NameNotResolved)});
    EXPECT_EQ(Fetch({refused}), inet_error::CannotConnect);
    EXPECT_EQ(Fetch({unresolvable, refused, servers_.ScriptedUrl(L"/ok/100" + Case())}), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 100));
}

// A reset or a clean close in the middle of the body: the engine asks for the rest with a range
// and appends it to the same partial file. A reset discards what the client had not read yet:
// on a busy machine that can be the whole body, and such a connection is asked again from the
// start before the range follows.
TEST_F(TransferEngineTest, ADropInTheMiddleIsResumedWithARange) {
    const struct {
        const wchar_t* kind;
        bool mayLoseEverything;
    } cases[] = {{L"reset", true}, {L"short", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.kind));
        const std::wstring name = Case(c.kind);
        RecordingSink sink;
        EXPECT_EQ(Fetch({servers_.ScriptedUrl(L"/" + std::wstring(c.kind) + L"/150000/300000" + name)}, &sink), 0u);
        EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 300000));
        EXPECT_FALSE(test::Exists(destination_ + L".part"));
        EXPECT_EQ(sink.progress, 300000u);
        EXPECT_EQ(sink.done, 1);
        EXPECT_TRUE(sink.errors.empty());
        const std::vector<std::string> requests = test::ScriptedRequests(test::WideToUtf8(name));
        if (c.mayLoseEverything) {
            ASSERT_GE(requests.size(), 2u);
        } else {
            ASSERT_EQ(requests.size(), 2u);
        }
        for (size_t i = 0; i + 1 < requests.size(); ++i) EXPECT_TRUE(requests[i].ends_with(" -")) << requests[i];
        // What arrived before the drop; a reset may discard bytes still on their way.
        const std::string& resumed = requests.back();
        const size_t at = resumed.find(" bytes=");
        ASSERT_NE(at, std::string::npos) << resumed;
        const long offset = std::atol(resumed.c_str() + at + 7);
        EXPECT_GT(offset, 0);
        EXPECT_LE(offset, 150000);
        EXPECT_TRUE(resumed.ends_with("-"));
        DeleteFileW(destination_.c_str());
    }
}

// A partial file left earlier is continued with "Range: bytes=N-" when the server's validator
// for it was kept (sent back as If-Range) or a digest will check the result; otherwise it is
// fetched again. A server that ignores the range (also for a partial file as long as the
// resource), names another entity, answers 416, or continues elsewhere than asked starts the
// file again. An error page answering the range is not the file and leaves the partial file.
TEST_F(TransferEngineTest, APartialFileIsResumedOrStartedAgain) {
    const std::string head = test::BodyBytes(0, 700);
    const struct {
        const char* name;
        const wchar_t* path;  // on the scripted server, for a 3000-byte resource
        std::string partial;
        std::string validator;  // kept beside the partial file; empty: none
        bool digest;
        std::uint32_t result;
        std::vector<std::string> ranges;  // of each request, in order
        bool resource = true;  // what came is the resource, not a page about it
    } cases[] = {
        {"resumed for a digest", L"/ok/3000", head, "", true, 0, {"bytes=700-"}},
        {"resumed for its validator", L"/ok/3000", head, "\"3000\"", false, 0, {"bytes=700-"}},
        {"nothing vouches: again", L"/ok/3000", head, "", false, 0, {"-"}},
        {"validator of another entity", L"/ok/3000", std::string(700, 'x'), "\"old\"", false, 0, {"bytes=700-"}},
        {"range ignored", L"/norange/3000", std::string(700, 'x'), "", true, 0, {"bytes=700-"}},
        {"as long as the resource, range ignored", L"/norange/3000", std::string(3000, 'x'), "", true, 0,
         {"bytes=3000-"}},
        {"error page to the range", L"/status/500", head, "", true, 0, {"bytes=700-"}, false},
        {"416 to a complete file", L"/416/3000", test::BodyBytes(0, 3000), "\"3000\"", false, 0,
         {"bytes=3000-", "-"}},
        {"206 without Content-Length", L"/nolength/3000", head, "", true, 0, {"bytes=700-"}},
        {"206 from elsewhere", L"/badrange/0/3000", head, "", true, 0, {"bytes=700-", "-"}},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring name = Case(std::to_wstring(++row));
        CreateDirectoryW((folder_ / L"out").c_str(), nullptr);
        test::WriteBytes(destination_ + L".part", c.partial);
        const std::wstring validator = destination_ + L".part.validator";
        if (!c.validator.empty()) {
            const std::wstring text = test::Utf8ToWide(c.validator);
            test::WriteBytes(validator, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
        }
        TransferEngine engine(nullptr);
        engine.SetDigestChecked(c.digest);
        EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(c.path + name), destination_), c.result);
        std::vector<std::string> ranges;
        for (const std::string& request : test::ScriptedRequests(test::WideToUtf8(name)))
            ranges.push_back(request.substr(request.rfind(' ') + 1));
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(engine.ReceivedResource(), c.result == 0 && c.resource);
        if (c.result == 0 && c.resource) {
            EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 3000));
            EXPECT_FALSE(test::Exists(destination_ + L".part"));
            EXPECT_FALSE(test::Exists(validator));
        } else {
            EXPECT_FALSE(test::Exists(destination_));
            EXPECT_EQ(test::ReadBytes(destination_ + L".part"), c.partial);
        }
        DeleteFileW(destination_.c_str());
        DeleteFileW((destination_ + L".part").c_str());
        DeleteFileW(validator.c_str());
    }
}

// The validator of the response that starts a partial file is kept beside it, so that the
// next transfer (a run that was killed, or cancelled) continues it with nothing else to vouch.
TEST_F(TransferEngineTest, AnInterruptedTransferKeepsItsValidatorForTheNext) {
    const std::wstring url = servers_.ScriptedUrl(L"/ok/300000" + Case());
    RecordingSink sink;
    sink.cancelAfter = 60000;
    {
        TransferEngine engine(&sink);
        EXPECT_EQ(engine.DownloadUrl(url, destination_), download_code::Cancelled);
    }
    const std::string partial = test::ReadBytes(destination_ + L".part");
    ASSERT_GE(partial.size(), 60000u);
    const std::wstring etag = L"\"300000\"";
    EXPECT_EQ(test::ReadBytes(destination_ + L".part.validator"),
              std::string(reinterpret_cast<const char*>(etag.data()), etag.size() * 2));

    TransferEngine engine(nullptr);
    EXPECT_EQ(engine.DownloadUrl(url, destination_), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 300000));
    EXPECT_FALSE(test::Exists(destination_ + L".part.validator"));
    const std::vector<std::string> requests = test::ScriptedRequests(test::WideToUtf8(Case()));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].ends_with(" bytes=" + std::to_string(partial.size()) + "-")) << requests[1];
}

// Past 4 GiB: the partial file's whole size is the range asked for, and the announced total
// and the progress are counted in 64 bits. The server serves a sparse file; only the last
// bytes travel.
TEST_F(TransferEngineTest, APartialFileOfMoreThan4GiBIsContinuedAtItsWholeSize) {
    constexpr std::uint64_t kSize = 4294967296ull + 1000;
    constexpr std::uint64_t kPartial = kSize - 500;
    CreateDirectoryW((folder_ / L"out").c_str(), nullptr);
    {
        HANDLE file = CreateFileW((destination_ + L".part").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(kPartial);
        EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    RecordingSink sink;
    TransferEngine engine(&sink);
    engine.SetDigestChecked(true);
    engine.SetExpectedSize(kSize);
    const std::wstring name = Case();
    EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(L"/sparse/" + std::to_wstring(kSize) + name), destination_),
              0u);
    const std::vector<std::string> requests = test::ScriptedRequests(test::WideToUtf8(name));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].ends_with(" bytes=" + std::to_string(kPartial) + "-")) << requests[0];
    EXPECT_EQ(sink.total, kSize);
    EXPECT_EQ(sink.progress, kSize);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(destination_.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, kSize);
    DeleteFileW(destination_.c_str());
}

// The expected size is held against the announced one before any data is read.
TEST_F(TransferEngineTest, AnAnnouncedSizeOtherThanTheExpectedOneIsRefused) {
    RecordingSink sink;
    EXPECT_EQ(Fetch({servers_.HttpUrl(L"/small.bin")}, &sink, 999), download_code::SizeContradicted);
    EXPECT_EQ(sink.errors, std::vector<std::string>{"f.bin " + Hex(download_code::SizeContradicted)});
    EXPECT_EQ(sink.transferStarts, 0);
    EXPECT_FALSE(test::Exists(destination_));
    EXPECT_EQ(Fetch({servers_.HttpUrl(L"/small.bin")}, nullptr, 1000), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 1000));
}

// HTTPS with the prefix's test CA works; a certificate of an unknown CA fails with the
// certificate error, also when the sink asks for another try; a redirect from HTTPS down to
// plain HTTP is refused, one from HTTP up to HTTPS is followed.
TEST_F(TransferEngineTest, CertificatesAndRedirectsKeepTheChannelAuthenticated) {
    EXPECT_EQ(Fetch({servers_.HttpsUrl(L"/big.bin")}), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 300000));
    DeleteFileW(destination_.c_str());

    RecordingSink retrying;
    EXPECT_EQ(Fetch({servers_.UntrustedUrl(L"/small.bin")}, &retrying), inet_error::CertificateAuthorityInvalid);
    EXPECT_EQ(retrying.errors, (std::vector<std::string>{"- " + Hex(inet_error::CertificateAuthorityInvalid),
                                                         "f.bin " + Hex(inet_error::CertificateAuthorityInvalid)}));
    RecordingSink refusing;
    refusing.answer = static_cast<std::int32_t>(inet_error::CertificateAuthorityInvalid);
    EXPECT_EQ(Fetch({servers_.UntrustedUrl(L"/small.bin")}, &refusing), inet_error::CertificateAuthorityInvalid);
    EXPECT_EQ(Fetch({servers_.UntrustedUrl(L"/small.bin")}), inet_error::CertificateAuthorityInvalid);
    EXPECT_FALSE(test::Exists(destination_));

    EXPECT_EQ(Fetch({servers_.HttpsUrl(L"/to-http/small.bin")}), inet_error::HttpsToHttpOnRedirect);
    EXPECT_FALSE(test::Exists(destination_));
    EXPECT_FALSE(test::Exists(destination_ + L".part"));

    EXPECT_EQ(Fetch({servers_.HttpUrl(L"/to-https/small.bin")}), 0u);
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 1000));
}

// The URL's own credentials (percent-decoded) answer a Basic challenge; without them, or with
// wrong ones, the demand is reported with the URL, its password hidden, and the transfer fails.
// The refusals come first: WinINet keeps credentials that worked for the rest of the process
// and offers them to the same server unasked.
TEST_F(TransferEngineTest, CredentialsComeOnlyFromTheUrl) {
    auto authUrl = [&](const std::wstring& credentials) {
        return L"http://" + credentials + L"127.0.0.1:" + std::to_wstring(servers_.http) + L"/auth/small.bin";
    };
    const struct {
        const wchar_t* credentials;
        const wchar_t* shown;
    } refused[] = {{L"", L""}, {L"a%20b:wrong@", L"a%20b:***@"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(test::WideToUtf8(c.credentials));
        RecordingSink sink;
        EXPECT_EQ(Fetch({authUrl(c.credentials)}, &sink), download_code::CredentialsRequired);
        EXPECT_EQ(sink.errors, (std::vector<std::string>{test::WideToUtf8(authUrl(c.shown)) + " E0000012",
                                                         "f.bin E0000012"}));
        EXPECT_EQ(Fetch({authUrl(c.credentials)}), download_code::CredentialsRequired);
        EXPECT_FALSE(test::Exists(destination_));
    }

    RecordingSink good;
    EXPECT_EQ(Fetch({authUrl(L"a%20b:p%40ss%3Aw@")}, &good), 0u);
    EXPECT_TRUE(good.errors.empty());
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 1000));
}

// Servers that drop every connection end the transfer with an error: one that closes before
// any response, and one whose responses never bring a byte of their body (reconnections
// without progress are bounded).
TEST_F(TransferEngineTest, AServerThatDropsEveryConnectionEndsTheTransfer) {
    // Wine reads a connection closed before any response as an empty HTTP/0.9 answer (where
    // Windows may fail the send instead): either way nothing but an empty file comes of it,
    // which the download phase rejects whenever a size or digest is configured.
    RecordingSink dropped;
    const std::uint32_t result = Fetch({servers_.ScriptedUrl(L"/drop" + Case(L"d"))}, &dropped);
    if (result == 0) {
        EXPECT_EQ(test::ReadBytes(destination_), "");
        DeleteFileW(destination_.c_str());
    } else {
        EXPECT_EQ(dropped.errors, std::vector<std::string>{"f.bin " + Hex(result)});
    }

    // The server gives up after 20 empty answers and sends the body: without the bound the
    // transfer ends there, with the file and a count of requests that shows the lost limit.
    RecordingSink empty;
    EXPECT_EQ(Fetch({servers_.ScriptedUrl(L"/headers-only-then-ok/20/5000" + Case(L"h"))}, &empty),
              download_code::EndedEarly);
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(Case(L"h"))).size(), 6u) << "reconnections are not bounded";
    EXPECT_EQ(empty.errors, std::vector<std::string>{"- " + Hex(download_code::EndedEarly)});
    EXPECT_FALSE(test::Exists(destination_));
}

// Failures that need no server: a relative destination, schemes the engine does not fetch.
TEST_F(TransferEngineTest, UnusableRequestsFailBeforeAnyTransfer) {
    TransferEngine engine(nullptr);
    EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(L"/ok/10" + Case()), L"out\\f.bin"),
              download_code::RelativeDestination);
    EXPECT_TRUE(test::ScriptedRequests(test::WideToUtf8(Case())).empty());
    const std::wstring unsupported[] = {L"gopher://127.0.0.1/f.bin", L"mailto:someone@127.0.0.1"};
    for (const std::wstring& url : unsupported) {
        SCOPED_TRACE(test::WideToUtf8(url));
        RecordingSink sink;
        EXPECT_EQ(Fetch({url}, &sink), inet_error::UnrecognizedScheme);
        EXPECT_EQ(sink.errors.size(), 1u);
    }
    EXPECT_EQ(Fetch({}), inet_error::UnrecognizedScheme);
}

// A cancel while data arrives ends the transfer with the cancel code, unreported, and leaves
// the partial file for a later resume.
TEST_F(TransferEngineTest, ACancelKeepsThePartialFile) {
    RecordingSink sink;
    sink.cancelAfter = 1;
    EXPECT_EQ(Fetch({servers_.HttpUrl(L"/big.bin")}, &sink), download_code::Cancelled);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_FALSE(test::Exists(destination_));
    const std::string partial = test::ReadBytes(destination_ + L".part");
    EXPECT_FALSE(partial.empty());
    EXPECT_EQ(partial, test::BodyBytes(0, partial.size()));
}

// A body that goes on past the expected size is cut off there and fails the transfer, and its
// partial file goes; a partial file already longer than the expected size is not kept either,
// whatever the transfer then meets.
TEST_F(TransferEngineTest, NothingIsKeptPastTheExpectedSize) {
    RecordingSink sink;
    EXPECT_EQ(Fetch({servers_.ScriptedUrl(L"/endless" + Case(L"e"))}, &sink, 45056), download_code::SizeContradicted);
    EXPECT_EQ(sink.errors, std::vector<std::string>{"- " + Hex(download_code::SizeContradicted)});
    EXPECT_LE(sink.progress, 45056u);
    EXPECT_FALSE(test::Exists(destination_ + L".part"));
    EXPECT_FALSE(test::Exists(destination_));

    test::WriteBytes(destination_ + L".part", test::BodyBytes(0, 50000));
    TransferEngine engine(nullptr);
    engine.SetDigests(true, false);
    engine.SetExpectedSize(45056);
    EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(L"/status/404" + Case(L"l")), destination_),
              download_code::NotFound);
    EXPECT_FALSE(test::Exists(destination_ + L".part"));
}

// A server that closes its kept-alive connection as the next request comes: the next transfer
// from it fails at its first send and is asked once more on a new connection.
TEST_F(TransferEngineTest, AConnectionTheServerClosedWhileIdleIsReplacedOnce) {
    EXPECT_EQ(Fetch({servers_.ScriptedUrl(L"/then-reset/1000" + Case(L"a"))}), 0u);
    RecordingSink sink;
    EXPECT_EQ(Fetch({servers_.ScriptedUrl(L"/ok/1000" + Case(L"b"))}, &sink), 0u);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(test::ReadBytes(destination_), test::BodyBytes(0, 1000));
}

// A redirect to an address with a user name and password is not followed (Wine's WinINet
// faulted when such a target asked for authentication): like any redirect not followed,
// nothing of it is taken as the file.
TEST_F(TransferEngineTest, ARedirectToAnAddressWithUserInformationIsNotFollowed) {
    const std::wstring name = Case();
    TransferEngine engine(nullptr);
    EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(L"/redirect/302/userinfo" + name), destination_), 0u);
    EXPECT_FALSE(engine.ReceivedResource());
    EXPECT_FALSE(test::Exists(destination_));
    EXPECT_FALSE(test::Exists(destination_ + L".part"));
    const std::vector<std::string> requests = test::ScriptedRequests(test::WideToUtf8(name));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("/redirect/")) << requests[0];
}

// The first answer brings no byte of its body; the reconnection is answered with an error page,
// which is not read into the (still empty) partial file and taken as the resource.
TEST_F(TransferEngineTest, APageAnsweringAReconnectionIsNotTakenAsTheFile) {
    RecordingSink sink;
    TransferEngine engine(&sink);
    EXPECT_EQ(engine.DownloadUrl(servers_.ScriptedUrl(L"/headers-only-then-status/500/5000" + Case()), destination_),
              inet_error::Timeout);
    EXPECT_FALSE(engine.ReceivedResource());
    EXPECT_FALSE(test::Exists(destination_));
    EXPECT_EQ(test::ScriptedRequests(test::WideToUtf8(Case())).size(), 2u);
}
