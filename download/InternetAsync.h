#pragma once
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "download/WinInetLibrary.h"
#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

class ProgressSink;

// Kinds of asynchronous operation, as the status callback tells them apart.
namespace async_kind {
inline constexpr std::int32_t Connect = 0;
inline constexpr std::int32_t OpenFtpFile = 2;
inline constexpr std::int32_t ReadData = 3;
inline constexpr std::int32_t FtpCommand = 4;
inline constexpr std::int32_t OpenRequest = 6;
inline constexpr std::int32_t SendRequest = 7;
inline constexpr std::int32_t QueryDataAvailable = 8;
}  // namespace async_kind

// The asynchronous side of one transfer: the status callback, issuing a WinINet call and
// waiting for it in 10 ms slices (so that a cancel is noticed at once), and closing a handle
// so that no notice can arrive afterwards.
//
// Threads: WinINet calls StatusCallback on its own threads; it writes the results, the flags
// and the response text and then sets the events. The transfer's thread starts one operation
// at a time and reads the results only after `completed` is seen or the event fired.
class InternetAsync {
public:
    explicit InternetAsync(ProgressSink* sink);
    InternetAsync(const InternetAsync&) = delete;
    InternetAsync& operator=(const InternetAsync&) = delete;

    // The context value of every handle opened for the transfer: WinINet sends notices only
    // for handles with a non-zero context.
    DWORD_PTR context() { return reinterpret_cast<DWORD_PTR>(this); }
    static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD infoLength);

    // An operation that opens a handle: call() returns it, or null with the last error set.
    template <typename Call>
    std::uint32_t Open(std::int32_t kind, InternetHandle& out, Call call) {
        Begin(kind);
        HINTERNET handle = call();
        if (handle) {
            CompletedAtOnce();
            out.reset(handle);
            return 0;
        }
        std::uint32_t result = Wait(::GetLastError(), false);
        if (result == 0) out.reset(reinterpret_cast<HINTERNET>(asyncResult_));
        return result;
    }
    // An operation that answers BOOL.
    template <typename Call>
    std::uint32_t Run(std::int32_t kind, Call call) {
        Begin(kind);
        if (call()) {
            CompletedAtOnce();
            return 0;
        }
        return Wait(::GetLastError(), false);
    }
    // A data operation (read, data available): call(&count) answers BOOL; on success count
    // holds the bytes. count lives here because WinINet may write it after the call returned.
    template <typename Call>
    std::uint32_t RunData(std::int32_t kind, DWORD& count, Call call) {
        Begin(kind);
        *dataCount_ = 0;
        if (call(dataCount_.get())) {
            CompletedAtOnce();
            count = *dataCount_;
            return 0;
        }
        std::uint32_t result = Wait(::GetLastError(), true);
        if (result == 0) count = asyncError_ > 0 ? asyncError_ : *dataCount_;
        return result;
    }

    // Closes the handle, then waits for the pending operation's notice and for the handle's
    // closing notice, so that the callback never reaches this object once the handle is gone.
    // After an abandoned operation the handle's callback is removed instead of waiting.
    void Close(InternetHandle& handle);
    // A data operation that waited too long for the next byte was left pending (12002); its
    // buffer must stay valid for as long as WinINet may still write into it.
    bool Abandoned() const { return abandoned_; }

    // An HTTPS request that WinINet redirected to plain HTTP (Wine follows such redirects
    // whatever the request's flags say). Cleared by WatchForDowngrade.
    void WatchForDowngrade(bool secure);
    bool RedirectedToHttp() const { return redirectedToHttp_.load(); }
    bool ConnectionClosed() const { return connectionClosed_.load(); }
    const WString& lastResponseText() const { return lastResponseText_; }
    // WinINet keeps the last server response per thread: after an operation that completed at
    // once, the calling thread has it, not the callback's.
    bool CompletedSynchronously() const { return completedAtOnce_; }
    void FetchLastResponseText();

private:
    void Begin(std::int32_t kind);
    void CompletedAtOnce();
    std::uint32_t Wait(DWORD callError, bool dataOperation);
    void OnStatus(HINTERNET handle, DWORD status, LPVOID info);

    ProgressSink* sink_;
    KernelHandle requestCompleteEvent_;
    KernelHandle handleClosedEvent_;
    std::int32_t pendingOperation_ = async_kind::Connect;
    std::atomic<bool> completed_{false};
    bool completedAtOnce_ = false;
    std::atomic<bool> connectionClosed_{false};
    std::atomic<bool> watchDowngrade_{false};
    std::atomic<bool> redirectedToHttp_{false};
    DWORD asyncError_ = 0;
    DWORD_PTR asyncResult_ = 0;
    // On the heap: an abandoned operation keeps the old cell (leaked on purpose).
    std::unique_ptr<DWORD> dataCount_ = std::make_unique<DWORD>(0);
    bool abandoned_ = false;
    WString lastResponseText_;
};
