#include "download/MaskUrlPassword.h"

WString MaskUrlPassword(const WString& url) {
    const size_t schemeEnd = url.find(L"://");
    if (schemeEnd == WString::npos) return url;
    const size_t authorityStart = schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of(L"/?#", authorityStart);
    const size_t searchLength = (authorityEnd == WString::npos ? url.size() : authorityEnd) - authorityStart;
    // A password may itself hold "@" when not encoded; the host follows the last one.
    const size_t at = url.substr(authorityStart, searchLength).rfind(L'@');
    if (at == WString::npos) return url;
    const size_t colon = url.find(L':', authorityStart);
    const size_t userInfoEnd = authorityStart + at;
    if (colon == WString::npos || colon > userInfoEnd || colon + 1 == userInfoEnd) return url;
    return url.substr(0, colon + 1) + L"***" + url.substr(userInfoEnd);
}
