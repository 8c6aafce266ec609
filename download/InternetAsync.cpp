#include "download/InternetAsync.h"

#include "download/DownloadCodes.h"
#include "download/UrlParts.h"
#include "ui/ProgressSink.h"

namespace {

constexpr DWORD kWaitSliceMs = 10;
// How long a read or data-available check may wait for the next byte. Wine's WinINet has no
// receive time-out of its own (none set, and a set one is not honoured), so a server that
// stops sending after the headers would hold a silent run for ever. WinINet's usual value.
constexpr DWORD kDataStallLimitMs = 30000;
constexpr DWORD kFirstResponseRoom = 1000;

}  // namespace

InternetAsync::InternetAsync(ProgressSink* sink)
    : sink_(sink),
      requestCompleteEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      handleClosedEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void CALLBACK InternetAsync::StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                            DWORD /*infoLength*/) {
    if (context) reinterpret_cast<InternetAsync*>(context)->OnStatus(handle, status, info);
}

void InternetAsync::OnStatus(HINTERNET /*handle*/, DWORD status, LPVOID info) {
    switch (status) {
        case INTERNET_STATUS_CONNECTION_CLOSED:
            connectionClosed_ = true;
            break;
        case INTERNET_STATUS_HANDLE_CLOSING:
            ::SetEvent(handleClosedEvent_.get());
            break;
        case INTERNET_STATUS_REDIRECT:
            // The callback was installed with the wide-character call, so the new address is wide.
            if (watchDowngrade_ && info && StartsWithNoCase(static_cast<const wchar_t*>(info), L"http:"))
                redirectedToHttp_ = true;
            break;
        case INTERNET_STATUS_REQUEST_COMPLETE: {
            const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
            asyncError_ = result ? result->dwError : ERROR_INTERNET_INTERNAL_ERROR;
            asyncResult_ = result ? result->dwResult : 0;
            switch (pendingOperation_) {
                case async_kind::FtpCommand:
                case async_kind::Connect:
                case async_kind::OpenFtpFile:
                case async_kind::OpenRequest:
                    // WinINet keeps the last response per thread: this is the thread that has it.
                    FetchLastResponseText();
                    break;
                default:
                    break;
            }
            completed_.store(true);
            ::SetEvent(requestCompleteEvent_.get());
            break;
        }
        default:
            break;
    }
}

void InternetAsync::FetchLastResponseText() {
    DWORD room = kFirstResponseRoom;
    for (int tries = 0; tries < 3; ++tries) {
        WString text(room, L'\0');
        DWORD error = 0;
        DWORD length = room;
        if (WinInet().InternetGetLastResponseInfoW(&error, text.data(), &length)) {
            text.resize(length);
            lastResponseText_ = text;
            return;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
        room = length + 1;
    }
}

void InternetAsync::Begin(std::int32_t kind) {
    pendingOperation_ = kind;
    completedAtOnce_ = false;
    completed_.store(false);
}

void InternetAsync::CompletedAtOnce() {
    completedAtOnce_ = true;
    completed_.store(true);
}

std::uint32_t InternetAsync::Wait(DWORD callError, bool dataOperation) {
    if (callError != ERROR_IO_PENDING) {
        // Nothing is in flight: a later closing wait must not wait for a notice.
        CompletedAtOnce();
        return callError ? callError : ERROR_INTERNET_INTERNAL_ERROR;
    }
    DWORD waitingSince = ::GetTickCount();
    // Reset only here: an operation that completes at once costs no event call (two Wine
    // server round trips). A notice that came before the reset has set completed_ already.
    ::ResetEvent(requestCompleteEvent_.get());
    while (!completed_.load()) {
        if (sink_ && sink_->IsCancelRequested()) return download_code::Cancelled;
        if (dataOperation && sink_ && sink_->IsPaused()) {
            ::Sleep(kWaitSliceMs);
            waitingSince = ::GetTickCount();
            continue;
        }
        ::WaitForSingleObject(requestCompleteEvent_.get(), kWaitSliceMs);
        if (dataOperation && !completed_.load() && ::GetTickCount() - waitingSince >= kDataStallLimitMs) {
            // Closing the handle does not end a read that waits on the socket under Wine: the
            // operation is left to run, with its count cell, and the transfer goes on without it.
            abandoned_ = true;
            static_cast<void>(dataCount_.release());
            dataCount_ = std::make_unique<DWORD>(0);
            return inet_error::Timeout;
        }
    }
    if (asyncResult_ != 0) return 0;
    // A failure notice without a code must not pass for success.
    return asyncError_ ? asyncError_ : ERROR_INTERNET_INTERNAL_ERROR;
}

void InternetAsync::Close(InternetHandle& handle) {
    if (!handle) return;
    if (abandoned_) {
        // The abandoned operation holds its handle (and the connection above it) open, so no
        // closing notice would come; without the callback no notice can reach this object.
        WinInet().InternetSetStatusCallbackW(handle.get(), nullptr);
        handle.reset();
        return;
    }
    ::ResetEvent(handleClosedEvent_.get());
    handle.reset();
    while (!completed_.load()) ::WaitForSingleObject(requestCompleteEvent_.get(), kWaitSliceMs);
    ::WaitForSingleObject(handleClosedEvent_.get(), INFINITE);
}

void InternetAsync::WatchForDowngrade(bool secure) {
    redirectedToHttp_ = false;
    watchDowngrade_ = secure;
}
