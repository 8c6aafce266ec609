#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The scheme of a download address, by WinINet's numbers.
enum class UrlScheme : std::int32_t {
    Unknown = -1,
    Ftp = 1,    // INTERNET_SCHEME_FTP
    Http = 3,   // INTERNET_SCHEME_HTTP
    Https = 4,  // INTERNET_SCHEME_HTTPS
    File = 5,   // INTERNET_SCHEME_FILE
};

// The pieces of a download address. Text work only; cracking itself is CrackUrl.
struct UrlParts {
    UrlScheme scheme = UrlScheme::Unknown;
    std::uint16_t port = 0;
    WString host;
    WString user;      // percent-decoded
    WString password;  // percent-decoded
    WString path;
    WString extra;  // query and fragment with their leading "?" or "#"

    // What the request asks the server for.
    WString ObjectName() const { return path + extra; }
};

// "%" and two hexadecimal digits become the character of that byte value (no UTF-8
// decoding); any other "%" stays as written.
WString PercentDecode(const WString& text);

// The host of a "file" path that names a share: "\\server\share\x" gives "server".
// Empty for any other path (also for "\\?\" forms).
WString ShareHostOf(const WString& path);

// The file a "file" URL names, as a Windows path: "C:\dir\x.exe" or "\\server\share\x.exe".
// WinINet on Windows gives such a path already; Wine leaves the URL's own form
// ("/C:/dir/x.exe", host "server" with "/share/x.exe"), which is turned into the same.
WString FileSourcePath(const UrlParts& parts);

// The address carries a password: "scheme://user:secret@host", an empty one too ("user:@host").
bool HasPassword(const WString& url);
// The address as it may be shown or logged: a password in it is written as "***".
WString UrlForDisplay(const WString& url);
// The address with no user name or password in it: what names and paths are made from.
WString WithoutUserInfo(const WString& url);
// Whether the address carries a user name (and perhaps a password) before its host.
bool HasUserInfo(const WString& url);

// Addresses whose content nobody vouches for in transit (plain HTTP and FTP): a file fetched
// from one is run only when its MD5 is configured and matches.
bool IsUnauthenticatedUrl(const WString& url);
