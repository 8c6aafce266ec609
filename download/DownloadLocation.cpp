#include "download/DownloadLocation.h"

#include "download/UrlParts.h"
#include "platform/core/AsciiCase.h"
#include "sys/Path.h"

namespace {

constexpr size_t kNameWindow = 40;

bool IsSeparator(wchar_t c) {
    switch (c) {
        case L'\\': case L'/': case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsFileUrl(const WString& url) { return StartsWithNoCase(url, L"file://"); }

WString FileUrlPath(const WString& address) {
    // The credentials serve the share's logon; in a path they would only show the password.
    const WString url = WithoutUserInfo(address);
    const bool threeSlashes = StartsWithNoCase(url, L"file:///");
    WString path = url.substr(threeSlashes ? 8 : IsFileUrl(url) ? 7 : 0);
    ReplaceSlashesWithBackslashes(path);
    if (threeSlashes || !IsFileUrl(url)) return path;
    // "file://server/share/x" names a share; left as "server\share\x" it would be taken
    // relative to the current folder.
    if (!IsDrivePath(path) && !path.starts_with(L"\\\\")) path = L"\\\\" + path;
    return path;
}

WString FileNameFromUrl(const WString& address) {
    // A password must never become a name on disk or in the log.
    const WString url = WithoutUserInfo(address);
    if (url.empty()) return WString();
    size_t e = url.size() - 1;
    // An address carrying another address ("...?u=ftp://...") ends before the second one.
    size_t scheme = url.find(L"://");
    if (scheme != WString::npos) {
        size_t second = url.find(L"://", scheme + 4);
        if (second != WString::npos) e = second;
    }
    size_t end = e;
    size_t dot = url.rfind(L'.', e);
    if (dot != WString::npos) {
        for (size_t i = dot + 1; i <= e; ++i) {
            if (IsSeparator(url[i])) {
                end = i - 1;
                break;
            }
        }
    }
    // Look back at most 40 characters for the start of the name.
    size_t looked = 0;
    for (size_t i = end + 1; i-- > 0 && looked < kNameWindow; ++looked) {
        if (IsSeparator(url[i])) return url.substr(i + 1, end - i);
    }
    if (end + 1 <= kNameWindow) return url.substr(0, end + 1);
    return url.substr(end - kNameWindow, kNameWindow + 1);
}

WString LocalPathFor(const WString& downloadFolder, const WString& url, const WString& folder) {
    WString path = downloadFolder;
    EnsureTrailingBackslash(path);
    size_t question = folder.find(L'?');
    WString subFolder = question == WString::npos ? folder : folder.substr(0, question);
    WString fileName = question == WString::npos ? WString() : folder.substr(question + 1);
    path += subFolder;
    if (path.empty() || path.back() != L'\\') path += L'\\';
    path += fileName.empty() ? FileNameFromUrl(url) : fileName;
    return path;
}
