// The reading loop of the transfer engine: the partial file, the data through one buffer,
// reconnecting when the data stops short, and the final rename.
#include <algorithm>

#include "download/DownloadCodes.h"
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

constexpr DWORD kMaxValidatorBytes = 2048;

std::uint64_t PartialSize(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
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
        // A page of another status is no resource to continue later.
        KeepValidator(source.isResource ? source.validator : WString());
    }
    if (sink_) sink_->OnProgress(source.resumeOffset);

    buffer_.resize(kBufferSize);
    bool gotBytes = false;  // since the last (re)connection
    for (;;) {
        DWORD available = 0;
        result = async_.RunData(async_kind::QueryDataAvailable, available, [&](DWORD* count) {
            return WinInet().InternetQueryDataAvailable(handle_.get(), count, 0, 0);
        });
        DWORD read = 0;
        if (result == 0 && available > 0) {
            // Never more than was announced: a read of the whole buffer would be far faster
            // under Wine (it announces at most 8 KiB) but moves where a resume starts after a
            // reset and changes the progress reports.
            const DWORD wanted = std::min<DWORD>(available, kBufferSize);
            result = async_.RunData(async_kind::ReadData, read, [&](DWORD* count) {
                return WinInet().InternetReadFile(handle_.get(), buffer_.data(), wanted, count);
            });
            // A read given up (stalled or cancelled) may still fill its buffer: it keeps that one.
            if (async_.Abandoned()) {
                async_.KeepUntilDone(std::move(buffer_));
                buffer_.assign(kBufferSize, 0);
            }
        }
        if (result == 0 && read > 0) {
            DWORD written = 0;
            if (!::WriteFile(partial.get(), buffer_.data(), read, &written, nullptr) || written != read)
                return Fail(nullptr, ::GetLastError());
            gotBytes = true;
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
    }
}

std::uint32_t TransferEngine::Reconnect(FileHandle& partial, Source& source) {
    CloseRequest();
    ::FlushFileBuffers(partial.get());
    const std::uint64_t size = PartialSize(partial.get());
    source.resumeOffset = size;
    std::uint32_t result = RunAttemptLoop(source);
    if (result != 0 || size == 0 || source.resumeOffset == size) return result;
    // The whole resource came again: it changed since the partial file began (the validator
    // no longer held), or the server ignores ranges. Once it starts again from its first byte;
    // a second time the server cannot be continued at all.
    if (!source.isResource || source.resumeOffset != 0 || restartedFromZero_) return inet_error::Timeout;
    restartedFromZero_ = true;
    if (!::SetFilePointerEx(partial.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !::SetEndOfFile(partial.get()))
        return ::GetLastError();
    KeepValidator(source.validator);
    if (sink_) sink_->OnTransferStart(kTransferKind, source.total, destinationPath_.c_str());
    return 0;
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
