// URL cracking (real InternetCrackUrlW), percent decoding, the address as it may be shown,
// the digest of a file (real CryptoAPI) and its comparison with the configured MD5.
#include <gtest/gtest.h>

#include "download/CrackUrl.h"
#include "download/DigestMatches.h"
#include "download/Md5.h"
#include "download/UrlParts.h"
#include "support/TestSupport.h"

TEST(UrlParts, CrackingTakesEveryPieceAndDecodesOnlyTheCredentials) {
    const struct {
        const wchar_t* url;
        UrlScheme scheme;
        std::uint16_t port;
        const wchar_t* host;
        const wchar_t* user;
        const wchar_t* password;
        const wchar_t* objectName;
    } cases[] = {
        {L"http://a%20b:p%40ss%3Aw@example.test:8080/d%20ir/f.exe?x=%20#frag", UrlScheme::Http, 8080,
         L"example.test", L"a b", L"p@ss:w", L"/d%20ir/f.exe?x=%20#frag"},
        {L"https://host.test/setup.exe", UrlScheme::Https, 443, L"host.test", L"", L"", L"/setup.exe"},
        {L"http://host.test", UrlScheme::Http, 80, L"host.test", L"", L"", L""},
        {L"ftp://u:%zz%4@ftp.test:2121/pub/a.msi", UrlScheme::Ftp, 2121, L"ftp.test", L"u", L"%zz%4", L"/pub/a.msi"},
        {L"HTTP://Host.Test/A?b#c", UrlScheme::Http, 80, L"Host.Test", L"", L"", L"/A?b#c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.url));
        UrlParts parts;
        ASSERT_EQ(CrackUrl(c.url, parts), 0u);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.user, c.user);
        EXPECT_EQ(parts.password, c.password);
        EXPECT_EQ(parts.ObjectName(), c.objectName);
    }
}

TEST(UrlParts, UnknownSchemesAndBrokenUrlsAreTold) {
    UrlParts parts;
    EXPECT_EQ(CrackUrl(L"gopher://host.test/x", parts), 0u);
    EXPECT_EQ(parts.scheme, UrlScheme::Unknown);
    EXPECT_NE(CrackUrl(L"not a url", parts), 0u);
    EXPECT_NE(CrackUrl(L"", parts), 0u);
}

TEST(UrlParts, PercentDecodingTakesBytesAsCharacters) {
    const struct {
        const wchar_t* text;
        const wchar_t* decoded;
    } cases[] = {
        {L"a%20b", L"a b"}, {L"%41%62", L"Ab"}, {L"%e9", L"\u00e9"}, {L"%C3%A9", L"\u00c3\u00a9"},
        {L"100%", L"100%"}, {L"%2", L"%2"},     {L"%g1x", L"%g1x"},  {L"%%41", L"%A"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.text));
        EXPECT_EQ(PercentDecode(c.text), c.decoded);
    }
}

// The user information of an address (what a redirect must not lead to) and the password in it,
// hidden wherever an address is shown.
TEST(UrlParts, UserInformationIsFoundAndItsPasswordHidden) {
    const struct {
        const wchar_t* url;
        const wchar_t* shown;
        bool userInfo;
    } cases[] = {
        {L"http://user:secret@host/f.exe", L"http://user:***@host/f.exe", true},
        {L"ftp://u:p@ss@host:21/a", L"ftp://u:***@host:21/a", true},
        {L"http://user@host/f.exe", L"http://user@host/f.exe", true},
        {L"http://host/a@b:c", L"http://host/a@b:c", false},
        {L"https://host:8443/x?u=a:b@c", L"https://host:8443/x?u=a:b@c", false},
        {L"no scheme:pw@x", L"no scheme:pw@x", false},
        {L"ftp://user:secret@host:21/a?b#c", L"ftp://user:***@host:21/a?b#c", true},
        {L"https://user:se@cr:et@host", L"https://user:***@host", true},  // an unencoded "@" in the password
        {L"http://user:secret@host?q=a:b@c", L"http://user:***@host?q=a:b@c", true},
        {L"http://user@host:8080/a", L"http://user@host:8080/a", true},  // no password, a port
        {L"http://user:@host/a", L"http://user:@host/a", true},          // an empty password
        {L"http://host:8080/path@x:y", L"http://host:8080/path@x:y", false},
        {L"", L"", false},
        {L"http://", L"http://", false},
        {L"http://:pw@host", L"http://:***@host", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.url));
        EXPECT_EQ(UrlForDisplay(c.url), c.shown);
        EXPECT_EQ(HasUserInfo(c.url), c.userInfo);
    }
}

// What the checker warns about: any password, an empty one too, but only in the user
// information (not in a path or query that holds ":" and "@").
TEST(UrlParts, PasswordsAreFoundInTheUserInformationOnly) {
    const struct {
        const wchar_t* url;
        bool hasPassword;
    } cases[] = {
        {L"http://user:secret@host/f.exe", true},
        {L"https://user:se@cr:et@host", true},
        {L"http://user:@host/a", true},
        {L"http://:pw@host", true},
        {L"http://user@host:8080/a", false},
        {L"http://host/a@b:c", false},
        {L"https://host:8443/x?u=a:b@c", false},
        {L"http://host#a:b@c", false},
        {L"no scheme:pw@x", false},
        {L"http://", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.url));
        EXPECT_EQ(HasPassword(c.url), c.hasPassword);
    }
}

TEST(UrlParts, OnlyPlainHttpAndFtpAreUnauthenticated) {
    EXPECT_TRUE(IsUnauthenticatedUrl(L"http://h/x"));
    EXPECT_TRUE(IsUnauthenticatedUrl(L"HTTP://h/x"));
    EXPECT_TRUE(IsUnauthenticatedUrl(L"ftp://h/x"));
    EXPECT_FALSE(IsUnauthenticatedUrl(L"https://h/x"));
    EXPECT_FALSE(IsUnauthenticatedUrl(L"file:///C:/x"));
}

TEST(Digest, FileDigestsComeFromTheBytesPresent) {
    test::TempFolder folder(L"md5");
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* digest;
    } cases[] = {
        {"abc", "abc", L"900150983cd24fb0d6963f7d28e17f72"},
        // More than one 65536-byte chunk.
        {"chunks", std::string(65536 * 2 + 5, 'a'), L"79f3e5d084275f3583101778ada6d3bb"},
        {"empty", "", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder / test::Utf8ToWide(c.name);
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ComputeFileMd5(path), c.digest);
    }
    EXPECT_EQ(ComputeFileMd5(folder / L"missing"), L"");
}

TEST(Digest, ConfiguredTextsMatchByTheirFirst32Characters) {
    const std::wstring digest = L"900150983cd24fb0d6963f7d28e17f72";
    const struct {
        const wchar_t* configured;
        bool matches;
    } cases[] = {
        {L"900150983cd24fb0d6963f7d28e17f72", true},
        {L"900150983CD24FB0D6963F7D28E17F72", true},
        {L"900150983cd24fb0d6963f7d28e17f72 ", true},
        {L"900150983cd24fb0d6963f7d28e17f72-and-more", true},
        {L"900150983cd24fb0d6963f7d28e17f7", false},
        {L"900150983cd24fb0d6963f7d28e17f73", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.configured));
        EXPECT_EQ(DigestMatches(digest, c.configured), c.matches);
    }
    EXPECT_FALSE(DigestMatches(L"", L""));
}
