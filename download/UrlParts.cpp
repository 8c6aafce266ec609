#include "download/UrlParts.h"

#include "platform/core/AsciiCase.h"
#include "sys/Path.h"

namespace {

// Gives -1 for anything but a hexadecimal digit, so PercentDecode can test both characters before
// combining them.
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

WString PercentDecode(const WString& text) {
    WString decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure both digits exist, so a trailing "%4" stays as written. "%41" gives
        // 4 * 16 + 1 = 65, "A"; "%2541" gives "%41", since decoded text is not scanned again.
        if (text[i] == L'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<wchar_t>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

WString ShareHostOf(const WString& path) {
    if (path.size() < 3 || path[0] != L'\\' || path[1] != L'\\' || path[2] == L'?') return WString();
    size_t end = path.find(L'\\', 2);
    return path.substr(2, end == WString::npos ? WString::npos : end - 2);
}

namespace {

// Where the user information lies: from authority up to the "@" at at. False without one.
bool FindUserInfo(const WString& url, size_t& authority, size_t& at) {
    size_t scheme = url.find(L"://");
    if (scheme == WString::npos) return false;
    authority = scheme + 3;
    // An "@" after the first "/", "?" or "#" belongs to the path or query, not to the credentials.
    size_t authorityEnd = url.find_first_of(L"/?#", authority);
    if (authorityEnd == WString::npos) authorityEnd = url.size();
    if (authorityEnd == authority) return false;
    // The last "@" ends the user information: a password may itself hold an unescaped "@".
    at = url.rfind(L'@', authorityEnd - 1);
    // rfind can run back past the start of the authority; a hit before it does not count.
    return at != WString::npos && at >= authority;
}

}  // namespace

bool HasPassword(const WString& url) {
    size_t authority = 0;
    size_t at = 0;
    return FindUserInfo(url, authority, at) && url.find(L':', authority) < at;
}

WString WithoutUserInfo(const WString& url) {
    size_t authority = 0;
    size_t at = 0;
    if (!FindUserInfo(url, authority, at)) return url;
    return url.substr(0, authority) + url.substr(at + 1);
}

bool HasUserInfo(const WString& url) {
    size_t authority = 0;
    size_t at = 0;
    return FindUserInfo(url, authority, at);
}

WString UrlForDisplay(const WString& url) {
    size_t authority = 0;
    size_t at = 0;
    if (!FindUserInfo(url, authority, at)) return url;
    size_t colon = url.find(L':', authority);
    // No password, or an empty one: nothing to hide.
    if (colon == WString::npos || colon > at || colon + 1 == at) return url;
    return url.substr(0, colon + 1) + L"***" + url.substr(at);
}

bool IsUnauthenticatedUrl(const WString& url) {
    return StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"ftp://");
}

WString FileSourcePath(const UrlParts& parts) {
    // Wine puts the whole of "file://\\server\share\x" into the host.
    WString path = parts.path.empty() && parts.host.starts_with(L"\\\\") ? parts.host : parts.path;
    ReplaceSlashesWithBackslashes(path);
    // "/C:/dir/x" and the old "/C|/dir/x".
    if (path.size() >= 3 && path[0] == L'\\' && IsDriveLetter(path[1]) && (path[2] == L':' || path[2] == L'|')) {
        // "\C|\dir\x" loses its first character, which puts the colon or bar at index 1.
        path.erase(0, 1);
        path[1] = L':';
        return path;
    }
    // "file:///\\server\share\x": one slash too many in front of the share.
    if (path.starts_with(L"\\\\\\")) path.erase(0, 1);
    if (path.starts_with(L"\\\\")) return path;
    const bool localHost = parts.host.empty() || parts.host == L"localhost";
    if (!localHost && path.starts_with(L"\\")) {
        // Host "server" and path "\share\x" join to "\\server\share\x".
        path = L"\\\\" + parts.host + path;
        ReplaceSlashesWithBackslashes(path);
    }
    return path;
}
