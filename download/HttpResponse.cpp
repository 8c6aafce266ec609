// The decisions on one HTTP response: what its status, Content-Range and Content-Length make
// of its body.
#include "download/HttpResponse.h"

#include <cstddef>

#include "download/DownloadCodes.h"

namespace {

// The statuses the outcome tells apart (the numbers of HTTP itself).
constexpr std::uint32_t kOk = 200;
constexpr std::uint32_t kPartialContent = 206;
constexpr std::uint32_t kNotModified = 304;
constexpr std::uint32_t kDenied = 401;
constexpr std::uint32_t kForbidden = 403;
constexpr std::uint32_t kNotFound = 404;
constexpr std::uint32_t kProxyAuthenticationRequired = 407;
constexpr std::uint32_t kGone = 410;
constexpr std::uint32_t kRangeNotSatisfiable = 416;

// Digits from text[at] up to stop (a character, or the end for 0): at least one, at most 64 bits.
bool ReadDecimal(const WString& text, std::size_t& at, wchar_t stop, std::uint64_t& value) {
    std::uint64_t result = 0;
    const std::size_t first = at;
    for (; at < text.size() && text[at] != stop; ++at) {
        const wchar_t c = text[at];
        if (c < L'0' || c > L'9') return false;
        const auto digit = static_cast<std::uint64_t>(c - L'0');
        if (result > (UINT64_MAX - digit) / 10) return false;
        result = result * 10 + digit;
    }
    // stop 0 asks for the end of the text, any other stop for that character before it.
    if (at == first || (stop == 0 ? at != text.size() : at == text.size())) return false;
    value = result;
    return true;
}

}  // namespace

bool ParseDecimal64(const WString& text, std::uint64_t& value) {
    std::size_t at = 0;
    return ReadDecimal(text, at, 0, value);
}

bool ParseContentRange(const WString& text, ContentRange& range) {
    if (!text.starts_with(L"bytes ")) return false;
    std::size_t at = 6;
    ContentRange parsed;
    if (!ReadDecimal(text, at, L'-', parsed.first) || !ReadDecimal(text, ++at, L'/', parsed.last) ||
        parsed.last < parsed.first)
        return false;
    ++at;
    const bool unknown = at + 1 == text.size() && text[at] == L'*';
    if (!unknown && (!ReadDecimal(text, at, 0, parsed.total) || parsed.last >= parsed.total)) return false;
    range = parsed;
    return true;
}

std::uint32_t StatusOutcome(const HttpResponseHead& head, HttpOffer& offer) {
    std::uint64_t contentLength = 0;
    const bool lengthKnown = ParseDecimal64(head.contentLength, contentLength);
    if (!lengthKnown) contentLength = 0;
    offer.isResource = false;
    switch (head.status) {
        case kOk:
            offer.total = contentLength;
            // The whole resource comes again (a server that ignores ranges, or a resource that
            // changed): the partial file is rewritten from its start, also when it is as long
            // as the resource already, since nothing says its bytes are the resource's.
            offer.resumeOffset = 0;
            offer.isResource = true;
            return 0;
        case kPartialContent: {
            ContentRange range;
            const bool continues = ParseContentRange(head.contentRange, range) &&
                                   range.first == offer.resumeOffset &&
                                   (!lengthKnown || contentLength == range.last - range.first + 1);
            if (continues) {
                offer.total = range.total;
                offer.isResource = true;
                return 0;
            }
            // Bytes from elsewhere would be spliced into the partial file.
            if (offer.resumeOffset != 0) return kHttpRestart;
            break;
        }
        case kRangeNotSatisfiable:
            // Usually a partial file that is complete already, or longer than the resource
            // now is; the page that says so must not replace it.
            if (offer.resumeOffset != 0) return kHttpRestart;
            break;
        case kNotModified: return download_code::NotModified;
        case kDenied:
        case kProxyAuthenticationRequired: return kHttpAuthentication;
        case kForbidden: return download_code::Forbidden;
        case kNotFound:
        case kGone: return download_code::NotFound;
        default: break;
    }
    // Any other answer is never taken as the resource (the engine leaves it unread).
    offer.resumeOffset = 0;
    offer.total = contentLength;
    return 0;
}
