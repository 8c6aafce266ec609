// The reading loop of the transfer engine: the partial file, the data through one buffer,
// reconnecting when the data stops short, and the final rename.
#include <algorithm>

#include "download/DownloadCodes.h"
#include "download/ProgressSink.h"
#include "download/TransferEngine.h"
#include "download/ValidatorFile.h"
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

    // The partial file: continued at its end, or started anew with the response's validator.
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
        resumedAt_ = source.resumeOffset;
    } else {
        KeepValidatorFile(validatorPath_, source.validator);
    }
    if (sink_) sink_->OnProgress(source.resumeOffset);

    buffer_.resize(kBufferSize);
    ReadingState state{PartialSize(partial.get())};
    trickle_.Start(::GetTickCount64());
    for (;;) {
        DWORD read = 0;
        result = NextChunk(source, state, read);
        // A chunk: on disk and reported before the next one is asked for. Each check of a
        // chunk ends the transfer when it fails.
        if (result == 0 && read > 0) {
            result = WriteChunk(partial, source, read, state);
            if (result != 0) return result;
            // Cancelled while it was reported or paused.
            if (!ReportChunk(read)) return download_code::Cancelled;
            if (!trickle_.GiveUp()) continue;
        }
        // Far too slow to finish: dropped, and continued on a new connection.
        if (result == 0 && trickle_.GiveUp()) result = inet_error::Timeout;

        // The end of the data. No byte left and all of them there: the file is complete.
        if (result == 0 && (source.total == 0 || PartialSize(partial.get()) >= source.total)) return FinishFile(partial);
        // A failure other than a dropped connection ends the transfer.
        if (result != 0 && !IsDrop(result)) return Fail(nullptr, result);
        // Short of its announced length, or dropped: continued from where it stopped, while
        // reconnecting is allowed and still brings bytes.
        const std::uint32_t cause = result == 0 ? download_code::EndedEarly : result;
        if (!MayReconnect()) return Fail(nullptr, cause);
        result = Reconnect(partial, source);
        // No new connection, or none that continues this file.
        if (result != 0) return Fail(nullptr, result);
        state = ReadingState{PartialSize(partial.get())};
        trickle_.Start(::GetTickCount64());
    }
}

std::uint32_t TransferEngine::NextChunk(const Source& source, ReadingState& state, DWORD& read) {
    if (state.drainFirst) {
        // Should it wait after all (Wine queues a no-wait read that finds nothing), every
        // byte read before is on disk already: a stall holds nothing back.
        const std::uint32_t drained = DrainArrived(read);
        state.drainFirst = drained == 0 && read > 0;
        if (drained != 0) {
            if (async_.Abandoned()) LeaveBufferToAbandonedRead();
            return drained;
        }
        if (read > 0) return 0;
    }
    const std::uint32_t result = AskAndRead(source, read);
    // What arrived beyond the announcement comes with the next read, once these bytes are
    // written.
    state.drainFirst = result == 0 && read > 0 && source.drainable;
    return result;
}

std::uint32_t TransferEngine::AskAndRead(const Source& source, DWORD& read) {
    DWORD available = 0;
    const HINTERNET request = handle_.get();
    auto queryAvailable = [request](DWORD* count) { return WinInet().InternetQueryDataAvailable(request, count, 0, 0); };
    // The read that follows takes only what is announced, which is there already.
    const std::uint32_t result = source.checkMayBlock
                                     ? async_.RunDataOnWorker(AsyncKind::QueryDataAvailable, available, queryAvailable)
                                     : async_.RunData(AsyncKind::QueryDataAvailable, available, queryAvailable);
    if (result != 0 || available == 0) return result;
    const DWORD wanted = std::min<DWORD>(available, kBufferSize);
    const std::uint32_t readResult = async_.RunData(AsyncKind::ReadData, read, [&](DWORD* count) {
        return WinInet().InternetReadFile(handle_.get(), buffer_.data(), wanted, count);
    });
    // A read given up (stalled or cancelled) may still fill its buffer: it keeps that one.
    if (async_.Abandoned()) LeaveBufferToAbandonedRead();
    return readResult;
}

std::uint32_t TransferEngine::WriteChunk(FileHandle& partial, const Source& source, DWORD read, ReadingState& state) {
    // A body that goes on past the size the file must have (an endless one, or one longer
    // than announced) is not the file: nothing more of it is written.
    const std::uint64_t limit = expectedSize_ != 0 ? expectedSize_ : source.total;
    if (limit != 0 && state.fileSize + read > limit) {
        partial.reset();
        DiscardPartialFile();
        return Fail(nullptr, download_code::SizeContradicted);
    }
    // Asked of the file itself, so that whatever moved the position (a restart from zero, a
    // truncation) is seen by the digests.
    const std::uint64_t offset = digests_.Requested() ? FilePosition(partial.get()) : 0;
    DWORD written = 0;
    if (!::WriteFile(partial.get(), buffer_.data(), read, &written, nullptr)) return Fail(nullptr, ::GetLastError());
    // Wine answers a write that meets a full disk with success and a short count.
    if (written != read) return Fail(nullptr, ERROR_DISK_FULL);
    state.fileSize += written;
    bytesFetched_ += written;
    if (digests_.Requested()) digests_.Follow(partial.get(), offset, buffer_.data(), read);
    trickle_.Feed(read, ::GetTickCount64());
    return 0;
}

bool TransferEngine::ReportChunk(DWORD read) {
    if (!sink_) return true;
    sink_->OnProgress(read);
    if (sink_->IsPaused()) {
        while (sink_->IsPaused() && !sink_->IsCancelRequested()) ::Sleep(kPauseSliceMs);
        trickle_.RestartWindow(::GetTickCount64());
    }
    return !sink_->IsCancelRequested();
}

bool TransferEngine::MayReconnect() {
    if (!reconnectAllowed_) return false;
    fruitlessReconnects_ = trickle_.Fruitful() ? 0 : fruitlessReconnects_ + 1;
    return fruitlessReconnects_ <= kMaxFruitlessReconnects;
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
    const std::uint32_t result = async_.RunData(AsyncKind::ReadData, more, [&](DWORD* count) {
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
    resumedAt_ = 0;  // what the earlier transfer left is gone
    if (!::SetFilePointerEx(partial.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !::SetEndOfFile(partial.get()))
        return ::GetLastError();
    KeepValidatorFile(validatorPath_, source.validator);
    if (sink_) sink_->OnTransferStart(kTransferKind, source.total, destinationPath_.c_str());
    return 0;
}

void TransferEngine::DiscardPartialFile() const {
    ::DeleteFileW(ToExtendedPath(partialPath_).c_str());
    KeepValidatorFile(validatorPath_, WString());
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
    KeepValidatorFile(validatorPath_, WString());
    if (sink_) sink_->OnDone(kTransferKind, 0);
    return 0;
}
