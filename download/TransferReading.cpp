// The reading loop of the transfer engine: the partial file, the data through one buffer,
// reconnecting when the data stops short, and the final rename.
#include <algorithm>

#include "download/DownloadCodes.h"
#include "download/ReadPace.h"
#include "download/TransferEngine.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"
#include "ui/ProgressSink.h"

namespace {

constexpr DWORD kBufferSize = 51200;
constexpr std::int32_t kTransferKind = 1;
constexpr DWORD kPauseSliceMs = 10;
// Reconnections in a row that brought no new byte before the transfer gives up.
constexpr std::int32_t kMaxFruitlessReconnects = 5;

// A connection that broke off: worth continuing from where the data stopped.
bool IsDrop(std::uint32_t code) {
    return code == inet_error::Timeout || code == inet_error::ConnectionAborted ||
           code == inet_error::ConnectionReset || code == inet_error::Disconnected ||
           code == inet_error::WinsockConnectionReset;
}

std::uint32_t PartialSize(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? static_cast<std::uint32_t>(size.QuadPart) : 0;
}

std::uint64_t FilePosition(HANDLE file) {
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    return ::SetFilePointerEx(file, zero, &position, FILE_CURRENT) ? static_cast<std::uint64_t>(position.QuadPart) : 0;
}

std::uint64_t FileSize64(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

// Microseconds on a steady clock, for the pace of the reads.
std::uint64_t NowMicros() {
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? static_cast<std::uint64_t>(f.QuadPart) : 1;
    }();
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::uint64_t ticks = static_cast<std::uint64_t>(now.QuadPart);
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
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
    if (resume) ::SetFilePointer(partial.get(), 0, nullptr, FILE_END);
    if (sink_) sink_->OnProgress(source.resumeOffset);

    buffer_.resize(kBufferSize);
    bool gotBytes = false;  // since the last (re)connection
    // The pace of the last read on this connection (see NextReadSize).
    DWORD lastRead = 0;
    std::uint64_t lastMicros = 0;
    std::uint64_t lastEnd = NowMicros();
    for (;;) {
        DWORD available = 0;
        result = async_.RunData(async_kind::QueryDataAvailable, available, [&](DWORD* count) {
            return WinInet().InternetQueryDataAvailable(handle_.get(), count, 0, 0);
        });
        DWORD read = 0;
        if (result == 0 && available > 0) {
            // More than announced when the link keeps up: Wine never announces more than 8 KiB,
            // and a data-available call and a read per 8 KiB cap a fast link.
            const DWORD wanted = NextReadSize(available, lastRead, lastMicros, kBufferSize);
            result = async_.RunData(async_kind::ReadData, read, [&](DWORD* count) {
                return WinInet().InternetReadFile(handle_.get(), buffer_.data(), wanted, count);
            });
            // An abandoned read may still fill its buffer: it keeps that one (leaked on purpose).
            if (async_.Abandoned() && result == inet_error::Timeout) {
                static_cast<void>(new std::vector<char>(std::move(buffer_)));
                buffer_.assign(kBufferSize, 0);
            }
        }
        if (result == 0 && read > 0) {
            // Asked of the file itself, so that whatever moved the position (a restart from zero,
            // a truncation) is seen by the digests.
            const std::uint64_t offset = digests_.Requested() ? FilePosition(partial.get()) : 0;
            DWORD written = 0;
            if (!::WriteFile(partial.get(), buffer_.data(), read, &written, nullptr) || written != read)
                return Fail(nullptr, ::GetLastError());
            if (digests_.Requested()) digests_.Follow(partial.get(), offset, buffer_.data(), read);
            gotBytes = true;
            const std::uint64_t now = NowMicros();
            lastMicros = now - lastEnd;
            lastEnd = now;
            lastRead = read;
            if (sink_) {
                sink_->OnProgress(read);
                while (sink_->IsPaused() && !sink_->IsCancelRequested()) ::Sleep(kPauseSliceMs);
                if (sink_->IsCancelRequested()) return download_code::Cancelled;
            }
            continue;
        }

        std::uint32_t cause = result;
        if (result == 0) {
            // No data left: complete, or a body that stopped short of its announced length.
            if (source.total == 0 || PartialSize(partial.get()) >= source.total) return FinishFile(partial);
            cause = download_code::EndedEarly;
        } else if (!IsDrop(result)) {
            return Fail(nullptr, result);
        }
        if (!reconnectAllowed_) return Fail(nullptr, cause);
        fruitlessReconnects_ = gotBytes ? 0 : fruitlessReconnects_ + 1;
        if (fruitlessReconnects_ > kMaxFruitlessReconnects) return Fail(nullptr, cause);
        result = Reconnect(partial, source);
        if (result != 0) return Fail(nullptr, result);
        gotBytes = false;
        lastRead = 0;
        lastEnd = NowMicros();
    }
}

std::uint32_t TransferEngine::Reconnect(FileHandle& partial, Source& source) {
    CloseRequest();
    ::FlushFileBuffers(partial.get());
    const std::uint32_t size = PartialSize(partial.get());
    source.resumeOffset = size;
    std::uint32_t result = RunAttemptLoop(source);
    // A server that answers the range with the whole resource (200) cannot be appended to.
    if (result == 0 && size > 0 && source.resumeOffset != size) return inet_error::Timeout;
    return result;
}

std::uint32_t TransferEngine::FinishFile(FileHandle& partial) {
    if (partial && digests_.Requested()) digests_.Complete(partial.get(), FileSize64(partial.get()));
    partial.reset();
    const WString destination = ToExtendedPath(destinationPath_);
    const WString partialPath = ToExtendedPath(partialPath_);
    ::DeleteFileW(destination.c_str());
    if (!::MoveFileW(partialPath.c_str(), destination.c_str())) {
        if (!::CopyFileW(partialPath.c_str(), destination.c_str(), FALSE)) return Fail(nullptr, ::GetLastError());
        ::DeleteFileW(partialPath.c_str());
    }
    if (sink_) sink_->OnDone(kTransferKind, 0);
    return 0;
}
