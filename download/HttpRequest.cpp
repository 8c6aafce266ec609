#include "download/HttpRequest.h"

#include "download/CredentialRequest.h"
#include "download/DownloadCodes.h"
#include "download/InternetAsync.h"
#include "platform/core/DecimalText.h"
#include "ui/ProgressSink.h"

namespace {

// Reload, no cache write, keep the connection, and let WinINet follow redirects up to HTTPS.
// Redirects down to HTTP are left to WinINet's own check (and refused here as well).
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
    INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;

// A status that says "read the body" is marked apart from the codes that end the request.
constexpr std::uint32_t kAuthentication = 0xFFFFFFFF;
constexpr std::uint32_t kOtherStatus = 0xFFFFFFFE;

bool IsCertificateError(std::uint32_t code) {
    return code == inet_error::CertificateDateInvalid || code == inet_error::CertificateNameInvalid ||
           code == inet_error::ClientCertificateNeeded || code == inet_error::CertificateAuthorityInvalid;
}

const wchar_t* OrNull(const WString& text) { return text.empty() ? nullptr : text.c_str(); }

bool QueryNumber(HINTERNET request, DWORD query, DWORD& value) {
    DWORD length = sizeof value;
    return WinInet().HttpQueryInfoW(request, query | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr) != FALSE;
}

}  // namespace

std::uint32_t StatusOutcome(DWORD status, std::uint32_t contentLength, std::uint32_t& resumeOffset,
                            std::uint32_t& total) {
    switch (status) {
        case HTTP_STATUS_OK:
            total = contentLength;
            if (contentLength != 0 && resumeOffset >= contentLength) return download_code::PartialAlreadyComplete;
            // The whole resource comes again: the partial file is rewritten from its start.
            resumeOffset = 0;
            return 0;
        case HTTP_STATUS_PARTIAL_CONTENT:
            if (contentLength != 0) {
                total = contentLength + resumeOffset;
            } else {
                resumeOffset = 0;
                total = 0;
            }
            return 0;
        case HTTP_STATUS_NOT_MODIFIED: return download_code::NotModified;
        case HTTP_STATUS_DENIED:
        case HTTP_STATUS_PROXY_AUTH_REQ: return kAuthentication;
        case HTTP_STATUS_FORBIDDEN: return download_code::Forbidden;
        case HTTP_STATUS_NOT_FOUND:
        case HTTP_STATUS_GONE: return download_code::NotFound;
        default:
            // Taken as the complete resource; only the size and digest checks can refuse it.
            resumeOffset = 0;
            total = contentLength;
            return kOtherStatus;
    }
}

std::uint32_t RunHttpRequest(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                             std::uint32_t& resumeOffset, std::uint32_t& total) {
    const WinInetLibrary& api = WinInet();
    InternetAsync& async = exchange.async;
    const bool secure = parts.scheme == url_scheme::Https;

    std::uint32_t result = async.Open(async_kind::Connect, exchange.connection, [&] {
        return api.InternetConnectW(session, parts.host.c_str(), parts.port, OrNull(parts.user),
                                    OrNull(parts.password), INTERNET_SERVICE_HTTP, 0, async.context());
    });
    if (result != 0) return exchange.EndWith(result);

    const WString objectName = parts.ObjectName();
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    const DWORD flags = kRequestFlags | (secure ? INTERNET_FLAG_SECURE : 0);
    result = async.Open(async_kind::OpenRequest, exchange.handle, [&] {
        return api.HttpOpenRequestW(exchange.connection.get(), L"GET", objectName.c_str(), L"HTTP/1.0", L"",
                                    acceptTypes, flags, async.context());
    });
    if (result != 0) return exchange.EndWith(result);

    WString headers;
    if (resumeOffset != 0) headers = L"Range: bytes=" + UnsignedDecimalText(resumeOffset) + L"-\r\n";

    std::uint32_t lastCertificateError = 0;
    for (;;) {
        async.WatchForDowngrade(secure);
        const std::uint32_t sent = async.Run(async_kind::SendRequest, [&] {
            return api.HttpSendRequestW(exchange.handle.get(), OrNull(headers), static_cast<DWORD>(headers.size()),
                                        nullptr, 0);
        });
        // A send that was given up (cancelled, no answer within the limit, a redirect loop) is
        // still in flight: nothing of the request may be asked for.
        if (sent == download_code::Cancelled || sent == inet_error::Timeout || sent == inet_error::RedirectFailed)
            return exchange.EndWith(sent);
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

        DWORD status = 0;
        if (!QueryNumber(exchange.handle.get(), HTTP_QUERY_STATUS_CODE, status)) {
            // A send that failed keeps its own code (a name not resolved, a refused connection),
            // so the attempt loop can tell what went wrong.
            return exchange.EndWith(sent != 0 ? sent : ::GetLastError());
        }
        DWORD contentLength = 0;
        if (!QueryNumber(exchange.handle.get(), HTTP_QUERY_CONTENT_LENGTH, contentLength)) contentLength = 0;

        const std::uint32_t outcome = StatusOutcome(status, contentLength, resumeOffset, total);
        if (outcome == kAuthentication) {
            RequestCredentials(exchange.sink, url);
            return exchange.EndWith(download_code::CredentialsRequired);
        }
        if (outcome != 0 && outcome != kOtherStatus) return exchange.EndWith(outcome);
        if (sent != 0) return exchange.EndWith(sent);
        return 0;
    }
}
