#include "download/TransferEngine.h"

#include <algorithm>

#include "download/CrackUrl.h"
#include "download/DownloadCodes.h"
#include "download/FileTransfer.h"
#include "download/FtpTransfer.h"
#include "download/HttpRequest.h"
#include "download/ProgressSink.h"
#include "download/RetryAfter.h"
#include "download/RetrySchedule.h"
#include "download/ValidatorFile.h"
#include "platform/core/DecimalText.h"
#include "platform/diagnostics/Logger.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

namespace {

constexpr const wchar_t* kUserAgent = L"Vandrel";

// Failures of one address that the next address (or the same one again) may not have.
bool IsConnectionFailure(std::uint32_t code) {
    return code == inet_error::NameNotResolved || code == inet_error::CannotConnect;
}
bool IsMissingAtThisAddress(std::uint32_t code) {
    return code == inet_error::PathNotFound || code == inet_error::ExtendedError || code == inet_error::ItemNotFound ||
           code == inet_error::FtpDropped || code == download_code::NotFound;
}

constexpr DWORD kRetryWaitSliceMs = 10;

std::uint64_t NowUnixSeconds() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    constexpr std::uint64_t kUnixEpochSeconds = 11644473600;  // 1601 to 1970
    return ticks / kTicksPerSecond - kUnixEpochSeconds;
}

// Machines started in the same moment draw different waits: the counter and the process differ.
std::uint32_t JitterSeed() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return static_cast<std::uint32_t>(counter.QuadPart) ^ (::GetCurrentProcessId() * 2654435761u);
}

}  // namespace

TransferEngine::TransferEngine(ProgressSink* sink) : sink_(sink), async_(sink), jitterState_(JitterSeed()) {}

TransferEngine::~TransferEngine() {
    CloseRequest();
    CloseSession();
}

std::uint32_t TransferEngine::Fail(const wchar_t* text, std::uint32_t code) {
    if (sink_ && code != download_code::Cancelled && code != download_code::NotModified)
        sink_->OnError(text, code, 0);
    return code;
}

std::uint32_t TransferEngine::DownloadUrl(const WString& url, const WString& destination) {
    return DownloadAny(std::vector<WString>{url}, destination);
}

std::uint32_t TransferEngine::DownloadAny(const std::vector<WString>& urls, const WString& destination) {
    urls_ = urls;
    destinationPath_ = destination;
    partialPath_ = destination + L".part";
    validatorPath_ = partialPath_ + L".validator";
    receivedResource_ = false;
    resumedAt_ = 0;
    bytesFetched_ = 0;
    restartedFromZero_ = false;
    reconnectAllowed_ = true;
    fruitlessReconnects_ = 0;
    retriesWaited_ = 0;
    busyWaits_ = 0;
    waitedMs_ = 0;
    digests_.Request(wantMd5_, wantSha256_);
    if (urls_.empty()) return Fail(nullptr, inet_error::UnrecognizedScheme);
    for (const WString& url : urls_) {
        UrlParts parts;
        std::uint32_t cracked = CrackUrl(url, parts);
        if (cracked != 0) return Fail(nullptr, cracked);
        if (parts.scheme == UrlScheme::Unknown) return Fail(nullptr, inet_error::UnrecognizedScheme);
        if (parts.scheme == UrlScheme::File) reconnectAllowed_ = false;
    }

    std::uint32_t result = OpenSession();
    if (result == 0) result = Transfer();
    CloseRequest();
    CloseSession();
    return result;
}

std::uint32_t TransferEngine::OpenSession() {
    const WinInetLibrary& api = WinInet();
    if (!api.complete) return Fail(nullptr, kWinInetMissing);
    session_.reset(api.InternetOpenW(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC));
    if (!session_) return Fail(nullptr, ::GetLastError());
    // Handles opened under the session inherit the callback, with this transfer as context.
    api.InternetSetStatusCallbackW(session_.get(), &InternetAsync::StatusCallback);
    return 0;
}

void TransferEngine::CloseSession() {
    if (!session_) return;
    WinInet().InternetSetStatusCallbackW(session_.get(), nullptr);
    session_.reset();
}

void TransferEngine::CloseRequest() {
    async_.Close(handle_);
    async_.Close(connection_);
}

std::uint32_t TransferEngine::Transfer() {
    if (!IsFullPath(destinationPath_)) return Fail(nullptr, download_code::RelativeDestination);
    const WString fileName = FileNameOf(destinationPath_);
    // "dl\.part" would be written and then launched by no name.
    if (fileName.empty()) return Fail(nullptr, download_code::NoFileName);

    Source source;
    // Only a partial file that can be read again counts.
    FileHandle probe(::CreateFileW(ToExtendedPath(partialPath_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER partialSize{};
    if (probe && ::GetFileSizeEx(probe.get(), &partialSize) && expectedSize_ != 0 &&
        static_cast<std::uint64_t>(partialSize.QuadPart) > expectedSize_) {
        // Longer than the file can be: none of it is kept.
        probe.reset();
        DiscardPartialFile();
    } else if (probe) {
        source.validator = ReadValidatorFile(validatorPath_);
        // Without the server's word that it is the same resource, only a digest can tell a
        // spliced file; with neither, the partial file is fetched again.
        if (!source.validator.empty() || digestChecked_) source.resumeOffset = static_cast<std::uint64_t>(partialSize.QuadPart);
    }
    probe.reset();

    std::uint32_t result = RunAttemptLoop(source);
    if (sink_ && sink_->IsCancelRequested()) return download_code::Cancelled;
    if (result != 0) return Fail(fileName.c_str(), result);
    if (!source.isResource) {
        // A page of another status is never the file: it is left unread, so that a partial file
        // of the real resource stays as it was for a later run, and the manager rejects the item.
        CloseRequest();
        return 0;
    }
    if (expectedSize_ != 0 && source.total != 0 && source.total != expectedSize_)
        return Fail(fileName.c_str(), download_code::SizeContradicted);
    result = source.kind == SourceKind::LocalFile ? CopyLocalFile(source) : ReadIntoFile(source);
    receivedResource_ = result == 0;
    return result;
}

std::uint32_t TransferEngine::RunAttemptLoop(Source& source) {
    if (urls_.empty()) return inet_error::UnrecognizedScheme;
    const std::uint64_t startOffset = source.resumeOffset;
    const WString startValidator = source.validator;
    std::size_t budget = std::max<std::size_t>(static_cast<std::size_t>(std::max(retryCount_, 0)), urls_.size() - 1);
    std::size_t index = 0;
    bool staleConnectionRetried = false;
    for (;;) {
        source.resumeOffset = startOffset;
        source.validator = startValidator;
        std::uint32_t result = OpenResource(urls_[index], source);
        // A kept-alive connection that the server closed while it was idle fails the next send
        // at once; WinINet drops it, and the same address is asked once more on a new one.
        if (result == inet_error::ConnectionAborted && !staleConnectionRetried) {
            staleConnectionRetried = true;
            continue;
        }
        // A busy server is asked again at the same address, after the wait it asked for.
        const bool busy = result == 0 && source.busy && busyWaits_ < retry_schedule::kMaxBusyWaits;
        const bool retry = busy || IsConnectionFailure(result) || (urls_.size() >= 2 && IsMissingAtThisAddress(result));
        if (!retry || budget == 0) return result;
        if (busy) {
            ++busyWaits_;
            CloseRequest();
        }
        if (!WaitBeforeRetry(source, result)) return result;
        --budget;
        if (!busy) index = (index + 1) % urls_.size();
    }
}

bool TransferEngine::WaitBeforeRetry(const Source& source, std::uint32_t& result) {
    const std::uint32_t backoff = BackoffWaitMs(retriesWaited_++, NextRandom(jitterState_));
    std::uint64_t waitMs = backoff;
    if (source.busy) {
        std::uint64_t seconds = 0;
        const bool hasRetryAfter = ParseRetryAfter(source.retryAfter, NowUnixSeconds(), seconds);
        if (!BusyWaitMs(hasRetryAfter, seconds, backoff, waitMs)) return false;
        // Rounded up: never sooner than the server asked.
        if (LoggingEnabled)
            Logger::WriteLine(L"Server busy, retrying in " + UnsignedDecimalText((waitMs + 999) / 1000) + L" seconds.");
    }
    if (waitedMs_ + waitMs > retry_schedule::kMaxWaitingMs) return false;
    waitedMs_ += waitMs;
    for (const ULONGLONG end = ::GetTickCount64() + waitMs;;) {
        if (sink_ && sink_->IsCancelRequested()) {
            result = download_code::Cancelled;
            return false;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) return true;
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(end - now, kRetryWaitSliceMs)));
    }
}

std::uint32_t TransferEngine::OpenResource(const WString& url, Source& source) {
    UrlParts parts;
    std::uint32_t result = CrackUrl(url, parts);
    if (result != 0) return result;
    SourceExchange exchange{async_, sink_, connection_, handle_};
    source.isResource = true;
    source.busy = false;
    switch (parts.scheme) {
        case UrlScheme::Http:
        case UrlScheme::Https: {
            source.kind = SourceKind::Network;
            source.drainable = true;
            source.checkMayBlock = false;
            HttpOffer offer;
            offer.resumeOffset = source.resumeOffset;
            offer.validator = source.validator;
            result = RunHttpRequest(exchange, session_.get(), url, parts, offer);
            source.resumeOffset = offer.resumeOffset;
            source.total = offer.total;
            source.validator = offer.validator;
            source.isResource = offer.isResource;
            source.busy = result == 0 && offer.busy;
            source.retryAfter = offer.retryAfter;
            return result;
        }
        case UrlScheme::Ftp:
            // Wine's FTP reads wait until the whole buffer is filled.
            source.kind = SourceKind::Network;
            source.validator.clear();
            source.drainable = false;
            source.checkMayBlock = true;
            return StartFtpTransfer(exchange, session_.get(), url, parts, source.resumeOffset, source.total);
        case UrlScheme::File:
            source.kind = SourceKind::LocalFile;
            source.localPath = FileSourcePath(parts);
            source.resumeOffset = 0;
            return CheckFileSource(sink_, url, parts, source.localPath, source.total);
        default:
            return inet_error::UnrecognizedScheme;
    }
}
