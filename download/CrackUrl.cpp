#include "download/CrackUrl.h"

#include "download/WinInetLibrary.h"

namespace {

// The pieces point into the URL and are not null-terminated there, so the length must bound the
// copy; a null start gives an empty text.
WString Piece(const wchar_t* start, DWORD length) { return start ? WString(start, length) : WString(); }

}  // namespace

std::uint32_t CrackUrl(const WString& url, UrlParts& parts) {
    const WinInetLibrary& api = WinInet();
    if (!api.complete) return kWinInetMissing;
    URL_COMPONENTSW components{};
    components.dwStructSize = sizeof components;
    // Non-zero lengths with null pointers ask for references into the URL itself.
    components.dwSchemeLength = components.dwHostNameLength = components.dwUserNameLength =
        components.dwPasswordLength = components.dwUrlPathLength = components.dwExtraInfoLength = 1;
    if (!api.InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &components)) return ::GetLastError();
    parts = UrlParts();
    switch (components.nScheme) {
        case INTERNET_SCHEME_FTP: parts.scheme = UrlScheme::Ftp; break;
        case INTERNET_SCHEME_HTTP: parts.scheme = UrlScheme::Http; break;
        case INTERNET_SCHEME_HTTPS: parts.scheme = UrlScheme::Https; break;
        case INTERNET_SCHEME_FILE: parts.scheme = UrlScheme::File; break;
        default: parts.scheme = UrlScheme::Unknown; break;
    }
    parts.port = components.nPort;
    parts.host = Piece(components.lpszHostName, components.dwHostNameLength);
    parts.user = PercentDecode(Piece(components.lpszUserName, components.dwUserNameLength));
    parts.password = PercentDecode(Piece(components.lpszPassword, components.dwPasswordLength));
    parts.path = Piece(components.lpszUrlPath, components.dwUrlPathLength);
    parts.extra = Piece(components.lpszExtraInfo, components.dwExtraInfoLength);
    if (parts.scheme == UrlScheme::File) {
        WString server = ShareHostOf(parts.path);
        if (!server.empty()) parts.host = server;
    }
    return 0;
}
