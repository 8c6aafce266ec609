#include "download/HttpRequest.h"

#include "download/CredentialRequest.h"
#include "download/DownloadCodes.h"
#include "download/InternetAsync.h"
#include "download/ProgressSink.h"
#include "platform/core/DecimalText.h"

namespace {

// Reload, no cache write, keep the connection, and let WinINet follow redirects up to HTTPS.
// Redirects down to HTTP are left to WinINet's own check (and refused here as well).
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
    INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;

constexpr DWORD kTooManyRequests = 429;
constexpr size_t kMaxHeaderText = 1024;

bool IsCertificateError(std::uint32_t code) {
    return code == inet_error::CertificateDateInvalid || code == inet_error::CertificateNameInvalid ||
           code == inet_error::ClientCertificateNeeded || code == inet_error::CertificateAuthorityInvalid;
}

const wchar_t* OrNull(const WString& text) { return text.empty() ? nullptr : text.c_str(); }

bool QueryNumber(HINTERNET request, DWORD query, std::uint32_t& value) {
    DWORD length = sizeof value;
    return WinInet().HttpQueryInfoW(request, query | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr) != FALSE;
}

// A header as text; empty when absent or longer than any sound value.
WString QueryText(HINTERNET request, DWORD query) {
    wchar_t text[kMaxHeaderText];
    DWORD length = sizeof text;
    if (!WinInet().HttpQueryInfoW(request, query, text, &length, nullptr)) return WString();
    return WString(text, length / sizeof(wchar_t));
}

// A weak ETag cannot vouch for a byte range; the date then stands in for it.
WString ValidatorOf(HINTERNET request) {
    WString tag = QueryText(request, HTTP_QUERY_ETAG);
    if (!tag.empty() && !tag.starts_with(L"W/")) return tag;
    return QueryText(request, HTTP_QUERY_LAST_MODIFIED);
}

// One connection, request and send; kHttpRestart has closed both handles.
std::uint32_t RequestOnce(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                          HttpOffer& offer);

}  // namespace

std::uint32_t RunHttpRequest(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                             HttpOffer& offer) {
    std::uint32_t result = RequestOnce(exchange, session, url, parts, offer);
    if (result != kHttpRestart) return result;
    // From the start, no range is asked for: this cannot come back a second time.
    offer.resumeOffset = 0;
    offer.validator.clear();
    return RequestOnce(exchange, session, url, parts, offer);
}

namespace {

std::uint32_t RequestOnce(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                          HttpOffer& offer) {
    const WinInetLibrary& api = WinInet();
    InternetAsync& async = exchange.async;
    const bool secure = parts.scheme == UrlScheme::Https;

    std::uint32_t result = async.Open(AsyncKind::Connect, exchange.connection, [&] {
        return api.InternetConnectW(session, parts.host.c_str(), parts.port, OrNull(parts.user),
                                    OrNull(parts.password), INTERNET_SERVICE_HTTP, 0, async.context());
    });
    if (result != 0) return exchange.EndWith(result);

    const WString objectName = parts.ObjectName();
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    const DWORD flags = kRequestFlags | (secure ? INTERNET_FLAG_SECURE : 0);
    result = async.Open(AsyncKind::OpenRequest, exchange.handle, [&] {
        return api.HttpOpenRequestW(exchange.connection.get(), L"GET", objectName.c_str(), L"HTTP/1.0", L"",
                                    acceptTypes, flags, async.context());
    });
    if (result != 0) return exchange.EndWith(result);

    WString headers;
    if (offer.resumeOffset != 0) {
        headers = L"Range: bytes=" + UnsignedDecimalText(offer.resumeOffset) + L"-\r\n";
        // The range holds only while the resource is the one the partial file came from.
        if (!offer.validator.empty()) headers += L"If-Range: " + offer.validator + L"\r\n";
    }
    HttpResponseHead head;

    std::uint32_t lastCertificateError = 0;
    for (;;) {
        async.WatchForDowngrade(secure);
        const std::uint32_t sent = async.Run(AsyncKind::SendRequest, [&] {
            return api.HttpSendRequestW(exchange.handle.get(), OrNull(headers), static_cast<DWORD>(headers.size()),
                                        nullptr, 0);
        });
        if (sent == download_code::Cancelled) return exchange.EndWith(sent);
        if (async.RedirectRefused()) {
            // Like a redirect that is not followed: whatever answered is not the resource. The
            // send may still be in flight, so nothing of the request is asked for.
            offer.resumeOffset = 0;
            offer.total = 0;
            offer.isResource = false;
            return 0;
        }
        // A send that was given up (no answer within the limit, a redirect loop) is still in
        // flight: nothing of the request may be asked for.
        if (sent == inet_error::Timeout || sent == inet_error::RedirectFailed) return exchange.EndWith(sent);
        // WinINet under Wine follows a redirect from HTTPS down to HTTP whatever the flags say;
        // nothing that came over the unauthenticated hop is used.
        if (async.RedirectedToHttp()) return exchange.EndWith(inet_error::HttpsToHttpOnRedirect);

        if (IsCertificateError(sent)) {
            // The sink may fix what the certificate check needs (the request handle is its
            // context) and answer 0 for another try; the same refusal twice ends it.
            if (!exchange.sink || sent == lastCertificateError) return exchange.EndWith(sent);
            lastCertificateError = sent;
            const auto context = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(exchange.handle.get()));
            const std::int32_t answer = exchange.sink->OnError(nullptr, sent, context);
            if (answer != 0) return exchange.EndWith(static_cast<std::uint32_t>(answer));
            headers.clear();
            continue;
        }

        if (!QueryNumber(exchange.handle.get(), HTTP_QUERY_STATUS_CODE, head.status)) {
            // A send that failed keeps its own code (a name not resolved, a refused connection),
            // so the attempt loop can tell what went wrong.
            return exchange.EndWith(sent != 0 ? sent : ::GetLastError());
        }
        // As text: a length or range past 4 GiB does not fit the numeric query.
        head.contentLength = QueryText(exchange.handle.get(), HTTP_QUERY_CONTENT_LENGTH);
        head.contentRange = QueryText(exchange.handle.get(), HTTP_QUERY_CONTENT_RANGE);
        offer.validator = ValidatorOf(exchange.handle.get());

        offer.busy = head.status == HTTP_STATUS_SERVICE_UNAVAIL || head.status == kTooManyRequests;
        offer.retryAfter = offer.busy ? QueryText(exchange.handle.get(), HTTP_QUERY_RETRY_AFTER) : WString();
        const std::uint32_t outcome = StatusOutcome(head, offer);
        if (outcome == kHttpAuthentication) {
            RequestCredentials(exchange.sink, url);
            return exchange.EndWith(download_code::CredentialsRequired);
        }
        if (outcome != 0) return exchange.EndWith(outcome);
        if (sent != 0) return exchange.EndWith(sent);
        return 0;
    }
}

}  // namespace
