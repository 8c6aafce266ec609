#pragma once
#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <vector>

#include "download/WinInetLibrary.h"
#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

class ProgressSink;
struct AsyncState;

// Kinds of asynchronous operation, as the status callback tells them apart.
enum class AsyncKind : std::int32_t {
    Connect = 0,
    OpenFtpFile = 2,
    ReadData = 3,
    FtpCommand = 4,
    OpenRequest = 6,
    SendRequest = 7,
    QueryDataAvailable = 8,
};

// The asynchronous side of one transfer: the status callback, issuing a WinINet call and
// waiting for it in 10 ms slices (so that a cancel is noticed at once), and closing a handle.
//
// Lifetime: the callback's context is not this object but a small state block on the heap
// (events, result cells, the data count, buffers of operations left pending). The block
// lives while this object holds it, while a handle opened with it is not yet closed (its
// closing notice is the last WinINet sends for it) or an operation is in flight; whichever
// ends last frees it, so a notice that comes after a cancel, after InternetCloseHandle
// returned or never cannot reach freed memory. An operation given up (cancel, a wait over its
// limit) leaves its block to WinINet and the next operation starts on a fresh one.
//
// Threads: WinINet calls StatusCallback on its own threads; it writes the results, the flags
// and the response text under the block's lock and then sets the events. The transfer's
// thread starts one operation at a time and reads the results only after completion is seen.
class InternetAsync {
public:
    // api: the WinINet entry points to close handles and fetch response texts with.
    explicit InternetAsync(ProgressSink* sink, const WinInetLibrary& api = WinInet());
    ~InternetAsync();
    InternetAsync(const InternetAsync&) = delete;
    InternetAsync& operator=(const InternetAsync&) = delete;

    // The context value of the handles opened by the current operation: WinINet sends notices
    // only for handles with a non-zero context. Ask for it inside the call.
    DWORD_PTR context() const { return reinterpret_cast<DWORD_PTR>(state_); }
    static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD infoLength);

    // An operation that opens a handle: call() returns it, or null with the last error set.
    template <typename Call>
    std::uint32_t Open(AsyncKind kind, InternetHandle& out, Call call) {
        Begin(kind);
        HINTERNET handle = call();
        if (handle) {
            CompletedAtOnce(handle);
            out.reset(handle);
            return 0;
        }
        std::uint32_t result = Wait(::GetLastError());
        if (result == 0) out.reset(CompletedHandle());
        return result;
    }
    // An operation that answers BOOL.
    template <typename Call>
    std::uint32_t Run(AsyncKind kind, Call call) {
        Begin(kind);
        if (call()) {
            CompletedAtOnce(nullptr);
            return 0;
        }
        return Wait(::GetLastError());
    }
    // A data operation (read, data available): call(count) answers BOOL; on success count
    // holds the bytes. The cell lives in the state block because WinINet may write it after
    // the call returned.
    template <typename Call>
    std::uint32_t RunData(AsyncKind kind, DWORD& count, Call call) {
        Begin(kind);
        if (call(DataCell())) {
            CompletedAtOnce(nullptr);
            count = *DataCell();
            return 0;
        }
        std::uint32_t result = Wait(::GetLastError());
        if (result == 0) count = CompletedCount();
        return result;
    }

    // The same three, with the call made on a thread of its own. Wine carries some FTP calls out
    // on the calling thread and they can block for as long as the server is silent (the
    // data-available check of a stalled data connection, a login, a command): there no time
    // limit or cancel could reach them. The thread is left to the call when it is given up, so
    // the call must capture by value (it may outlive the caller's frame) and takes the context
    // value as an argument.
    template <typename Call>
    std::uint32_t OpenOnWorker(AsyncKind kind, InternetHandle& out, Call call) {
        std::uint32_t result = StartOnWorker(
            kind, [call](DWORD*, DWORD_PTR context) { return reinterpret_cast<DWORD_PTR>(call(context)); });
        if (result == 0) out.reset(CompletedHandle());
        return result;
    }
    template <typename Call>
    std::uint32_t RunOnWorker(AsyncKind kind, Call call) {
        return StartOnWorker(kind,
                             [call](DWORD*, DWORD_PTR context) { return static_cast<DWORD_PTR>(call(context)); });
    }
    template <typename Call>
    std::uint32_t RunDataOnWorker(AsyncKind kind, DWORD& count, Call call) {
        std::uint32_t result =
            StartOnWorker(kind, [call](DWORD* cell, DWORD_PTR) { return static_cast<DWORD_PTR>(call(cell)); });
        if (result == 0) count = CompletedCount();
        return result;
    }

    // Closes the handle. A handle of this transfer's current block is waited for until its
    // closing notice, within a limit; one whose operation was given up is closed without a wait.
    void Close(InternetHandle& handle);
    // The last operation was given up while still pending: what it writes into must stay valid.
    bool Abandoned() const;
    // Hands a buffer that the given-up operation may still fill to its block, which frees it
    // with itself.
    void KeepUntilDone(std::vector<char>&& buffer);

    // An HTTPS request that WinINet redirected to plain HTTP (Wine follows such redirects
    // whatever the request's flags say). Cleared by WatchForDowngrade.
    void WatchForDowngrade(bool secure);
    bool RedirectedToHttp() const;
    // The current send was redirected to an address with a user name in it, which is never
    // followed (the send is given up with it).
    bool RedirectRefused() const;
    const WString& lastResponseText() const;
    // The last operation completed within its call, not through a notice.
    bool CompletedSynchronously() const;

    // State blocks not yet freed in this process (for the lifetime tests).
    static long LiveStateCount();

private:
    // One call for a worker thread; it completes the operation of its block unless the call
    // went pending, in which case WinINet's notice does.
    struct WorkerCall {
        AsyncState* state = nullptr;
        virtual ~WorkerCall() = default;
        virtual DWORD_PTR Run(DWORD* cell, DWORD_PTR context) = 0;
    };
    template <typename Call>
    struct WorkerCallOf : WorkerCall {
        explicit WorkerCallOf(Call c) : call(c) {}
        DWORD_PTR Run(DWORD* cell, DWORD_PTR context) override { return call(cell, context); }
        Call call;
    };
    template <typename Call>
    std::uint32_t StartOnWorker(AsyncKind kind, Call call) {
        BeginOnWorker(kind);
        return StartWorker(new WorkerCallOf<Call>(call));
    }
    void BeginOnWorker(AsyncKind kind);
    std::uint32_t StartWorker(WorkerCall* work);
    static DWORD WINAPI WorkerThread(void* work);

    void Begin(AsyncKind kind);
    void CompletedAtOnce(HINTERNET opened);
    std::uint32_t Wait(DWORD callError);
    HINTERNET CompletedHandle() const;
    DWORD CompletedCount() const;
    DWORD* DataCell();

    ProgressSink* sink_;
    const WinInetLibrary& api_;
    AsyncState* state_;
};
