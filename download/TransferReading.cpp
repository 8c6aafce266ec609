// The reading loop of the transfer engine: the partial file, the data through one buffer,
// reconnecting when the data stops short, and the final rename.
#include <algorithm>

#include "download/DownloadCodes.h"
#include "download/ProgressSink.h"
#include "download/TransferEngine.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

namespace {

constexpr DWORD kBufferSize = 51200;
constexpr std::int32_t kTransferKind = 1;
constexpr DWORD kPauseSliceMs = 10;
// Reconnections in a row that brought no new byte, or too few to matter (TrickleGuard), before
// the transfer gives up.
constexpr std::int32_t kMaxFruitlessReconnects = 5;

// A connection that broke off: worth continuing from where the data stopped.
bool IsDrop(std::uint32_t code) {
    return code == inet_error::Timeout || code == inet_error::ConnectionAborted ||
           code == inet_error::ConnectionReset || code == inet_error::Disconnected ||
           code == inet_error::WinsockConnectionReset;
}

constexpr DWORD kMaxValidatorBytes = 2048;

std::uint64_t PartialSize(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

std::uint64_t FilePosition(HANDLE file) {
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    return ::SetFilePointerEx(file, zero, &position, FILE_CURRENT) ? static_cast<std::uint64_t>(position.QuadPart) : 0;
}

}  // namespace

std::uint32_t TransferEngine::ReadIntoFile(Source& source) {
    if (sink_) {
        sink_->OnTransferStart(kTransferKind, source.total, destinationPath_.c_str());
        if (sink_->IsCancelRequested()) return download_code::Cancelled;
    }
    std::uint32_t result = CreateDirectories(partialPath_, false);
    if (result != 0) return Fail(nullptr, result);

    const bool resume = source.resumeOffset > 0;
    FileHandle partial(::CreateFileW(ToExtendedPath(partialPath_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     resume ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!partial) {
        const DWORD error = ::GetLastError();
        if (sink_ && sink_->IsCancelRequested()) return download_code::Cancelled;
        return Fail(nullptr, error);
    }
    if (resume) {
        ::SetFilePointerEx(partial.get(), LARGE_INTEGER{}, nullptr, FILE_END);
    } else {
        KeepValidator(source.validator);
    }
    if (sink_) sink_->OnProgress(source.resumeOffset);

    buffer_.resize(kBufferSize);
    std::uint64_t fileSize = PartialSize(partial.get());
    trickle_.Start(::GetTickCount64());
    // After a read that found bytes the next one takes what has arrived without waiting; on a
    // fast link that is one call per buffer.
    bool drainFirst = false;
    for (;;) {
        DWORD read = 0;
        std::uint32_t drained = 0;
        result = 0;
        if (drainFirst) {
            // Should it wait after all (Wine queues a no-wait read that finds nothing), every
            // byte read before is on disk already: a stall holds nothing back.
            drained = DrainArrived(read);
            drainFirst = drained == 0 && read > 0;
        }
        if (read == 0 && drained == 0) {
            DWORD available = 0;
            const HINTERNET request = handle_.get();
            auto queryAvailable = [request](DWORD* count) {
                return WinInet().InternetQueryDataAvailable(request, count, 0, 0);
            };
            // The read that follows takes only what is announced, which is there already.
            result = source.checkMayBlock
                         ? async_.RunDataOnWorker(async_kind::QueryDataAvailable, available, queryAvailable)
                         : async_.RunData(async_kind::QueryDataAvailable, available, queryAvailable);
            if (result == 0 && available > 0) {
                const DWORD wanted = std::min<DWORD>(available, kBufferSize);
                result = async_.RunData(async_kind::ReadData, read, [&](DWORD* count) {
                    return WinInet().InternetReadFile(handle_.get(), buffer_.data(), wanted, count);
                });
                // A read given up (stalled or cancelled) may still fill its buffer: it keeps that one.
                if (async_.Abandoned()) LeaveBufferToAbandonedRead();
            }
            // What arrived beyond the announcement comes with the next read, once these bytes
            // are written.
            drainFirst = result == 0 && read > 0 && source.drainable;
        }
        if (result == 0 && read > 0) {
            // A body that goes on past the size the file must have (an endless one, or one
            // longer than announced) is not the file: nothing more of it is written.
            const std::uint64_t limit = expectedSize_ != 0 ? expectedSize_ : source.total;
            if (limit != 0 && fileSize + read > limit) {
                partial.reset();
                DiscardPartialFile();
                return Fail(nullptr, download_code::SizeContradicted);
            }
            // Asked of the file itself, so that whatever moved the position (a restart from zero,
            // a truncation) is seen by the digests.
            const std::uint64_t offset = digests_.Requested() ? FilePosition(partial.get()) : 0;
            DWORD written = 0;
            if (!::WriteFile(partial.get(), buffer_.data(), read, &written, nullptr)) return Fail(nullptr, ::GetLastError());
            // Wine answers a write that meets a full disk with success and a short count.
            if (written != read) return Fail(nullptr, ERROR_DISK_FULL);
            fileSize += written;
            if (digests_.Requested()) digests_.Follow(partial.get(), offset, buffer_.data(), read);
            trickle_.Feed(read, ::GetTickCount64());
            if (sink_) {
                sink_->OnProgress(read);
                if (sink_->IsPaused()) {
                    while (sink_->IsPaused() && !sink_->IsCancelRequested()) ::Sleep(kPauseSliceMs);
                    trickle_.RestartWindow(::GetTickCount64());
                }
                if (sink_->IsCancelRequested()) return download_code::Cancelled;
            }
            if (drained == 0 && !trickle_.GiveUp()) continue;
        }
        if (drained != 0) {
            if (async_.Abandoned()) LeaveBufferToAbandonedRead();
            result = drained;
        }
        // Far too slow to finish: dropped, and continued on a new connection.
        if (result == 0 && trickle_.GiveUp()) result = inet_error::Timeout;

        std::uint32_t cause = result;
        if (result == 0) {
            // No data left: complete, or a body that stopped short of its announced length.
            if (source.total == 0 || PartialSize(partial.get()) >= source.total) return FinishFile(partial);
            cause = download_code::EndedEarly;
        } else if (!IsDrop(result)) {
            return Fail(nullptr, result);
        }
        if (!reconnectAllowed_) return Fail(nullptr, cause);
        fruitlessReconnects_ = trickle_.Fruitful() ? 0 : fruitlessReconnects_ + 1;
        if (fruitlessReconnects_ > kMaxFruitlessReconnects) return Fail(nullptr, cause);
        result = Reconnect(partial, source);
        if (result != 0) return Fail(nullptr, result);
        fileSize = PartialSize(partial.get());
        trickle_.Start(::GetTickCount64());
        drainFirst = false;
    }
}

std::uint32_t TransferEngine::DrainArrived(DWORD& read) {
    const WinInetLibrary& api = WinInet();
    if (!api.InternetReadFileExA || read >= kBufferSize) return 0;
    // Wine announces at most the 8 KiB of its own buffer. A read that does not wait takes what
    // has arrived beyond it, straight from the connection, and never holds a byte back: a read
    // that waited for a full buffer would lose what it had gathered when the link stalls.
    if (!drainBuffers_) drainBuffers_ = std::make_unique<INTERNET_BUFFERSA>();
    INTERNET_BUFFERSA& buffers = *drainBuffers_;
    const DWORD room = kBufferSize - read;
    buffers = INTERNET_BUFFERSA{};
    buffers.dwStructSize = sizeof buffers;
    buffers.lpvBuffer = buffer_.data() + read;
    buffers.dwBufferLength = room;
    DWORD more = 0;
    const std::uint32_t result = async_.RunData(async_kind::ReadData, more, [&](DWORD* count) {
        if (!api.InternetReadFileExA(handle_.get(), &buffers, IRF_NO_WAIT, async_.context())) return FALSE;
        *count = buffers.dwBufferLength;
        return TRUE;
    });
    if (result != 0) return result;
    // With nothing there yet, Wine completes the read later without touching the buffer (it only
    // refills its own); a count written meanwhile belongs to bytes that did land.
    if (!async_.CompletedSynchronously()) more = buffers.dwBufferLength != room ? buffers.dwBufferLength : 0;
    read += std::min(more, room);
    return 0;
}

void TransferEngine::LeaveBufferToAbandonedRead() {
    // A read given up may still write into its buffer: the operation's block keeps it until
    // WinINet is done with it. The few bytes of the no-wait read's description are left to it
    // for good.
    async_.KeepUntilDone(std::move(buffer_));
    buffer_.assign(kBufferSize, 0);
    static_cast<void>(drainBuffers_.release());
}

std::uint32_t TransferEngine::Reconnect(FileHandle& partial, Source& source) {
    CloseRequest();
    ::FlushFileBuffers(partial.get());
    const std::uint64_t size = PartialSize(partial.get());
    source.resumeOffset = size;
    std::uint32_t result = RunAttemptLoop(source);
    if (result != 0) return result;
    // A page of another status is never read into the file, also not into an empty one.
    if (!source.isResource) return inet_error::Timeout;
    if (size == 0 || source.resumeOffset == size) return 0;
    // The whole resource came again: it changed since the partial file began (the validator
    // no longer held), or the server ignores ranges. Once it starts again from its first byte;
    // a second time the server cannot be continued at all.
    if (source.resumeOffset != 0 || restartedFromZero_) return inet_error::Timeout;
    restartedFromZero_ = true;
    if (!::SetFilePointerEx(partial.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !::SetEndOfFile(partial.get()))
        return ::GetLastError();
    KeepValidator(source.validator);
    if (sink_) sink_->OnTransferStart(kTransferKind, source.total, destinationPath_.c_str());
    return 0;
}

void TransferEngine::DiscardPartialFile() const {
    ::DeleteFileW(ToExtendedPath(partialPath_).c_str());
    KeepValidator(WString());
}

WString TransferEngine::ReadValidator() const {
    FileHandle file(::CreateFileW(ToExtendedPath(validatorPath_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return WString();
    wchar_t text[kMaxValidatorBytes / sizeof(wchar_t)];
    DWORD read = 0;
    if (!::ReadFile(file.get(), text, sizeof text, &read, nullptr) || read == sizeof text) return WString();
    WString validator(text, read / sizeof(wchar_t));
    // Only what a header line can carry is sent again.
    for (wchar_t c : validator)
        if (c < L' ' || c > L'~') return WString();
    return validator;
}

void TransferEngine::KeepValidator(const WString& validator) const {
    const WString path = ToExtendedPath(validatorPath_);
    if (validator.empty() || validator.size() * sizeof(wchar_t) >= kMaxValidatorBytes) {
        ::DeleteFileW(path.c_str());
        return;
    }
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    DWORD written = 0;
    const auto bytes = static_cast<DWORD>(validator.size() * sizeof(wchar_t));
    // A validator that cannot be kept leaves the partial file without one: restarted next time.
    if (!file || !::WriteFile(file.get(), validator.data(), bytes, &written, nullptr) || written != bytes) {
        file.reset();
        ::DeleteFileW(path.c_str());
    }
}

std::uint32_t TransferEngine::FinishFile(FileHandle& partial) {
    if (partial && digests_.Requested()) digests_.Complete(partial.get(), PartialSize(partial.get()));
    partial.reset();
    const WString destination = ToExtendedPath(destinationPath_);
    const WString partialPath = ToExtendedPath(partialPath_);
    ::DeleteFileW(destination.c_str());
    if (!::MoveFileW(partialPath.c_str(), destination.c_str())) {
        if (!::CopyFileW(partialPath.c_str(), destination.c_str(), FALSE)) return Fail(nullptr, ::GetLastError());
        ::DeleteFileW(partialPath.c_str());
    }
    KeepValidator(WString());
    if (sink_) sink_->OnDone(kTransferKind, 0);
    return 0;
}
