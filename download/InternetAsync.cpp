#include "download/InternetAsync.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "download/DownloadCodes.h"
#include "download/ProgressSink.h"
#include "download/UrlParts.h"
#include "platform/core/AsciiCase.h"

namespace {

constexpr DWORD kWaitSliceMs = 10;
// How long any operation may stay pending with nothing happening. Wine's WinINet has no
// receive time-out of its own (none set, and a set one is not honoured), so a server that
// accepts and never answers, or stops sending after the headers, would hold a silent run for
// ever. WinINet's usual value.
constexpr DWORD kStallLimitMs = 30000;
// How long a close waits for the handle's closing notice. Under Wine it comes inside
// InternetCloseHandle; on Windows soon after. Past this the handle is left to WinINet.
constexpr DWORD kClosingWaitMs = 1000;
// Redirects that one send may follow. Wine follows them itself with no limit of its own, so a
// server that redirects to itself would hold the run for ever and be asked thousands of times a
// minute; real download links take one to three hops (a link, a content network, a mirror), and
// ten leaves room for more.
constexpr int kRedirectLimit = 10;
constexpr DWORD kFirstResponseRoom = 1000;

// One lock for every block: a block's own lock could not be released safely by the thread
// whose change lets another thread free the block.
SRWLOCK g_stateLock = SRWLOCK_INIT;
std::atomic<long> g_liveStates{0};

class StateLock {
public:
    StateLock() { ::AcquireSRWLockExclusive(&g_stateLock); }
    ~StateLock() { ::ReleaseSRWLockExclusive(&g_stateLock); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
};

bool OpensHandle(AsyncKind kind) {
    return kind == AsyncKind::Connect || kind == AsyncKind::OpenFtpFile || kind == AsyncKind::OpenRequest;
}

}  // namespace

// Everything WinINet may reach through a context value. Fields marked (lock) change only under
// g_stateLock; results are written by the callback before `completed` is set and read by the
// transfer's thread after it saw it.
struct AsyncState {
    explicit AsyncState(const WinInetLibrary& library)
        : api(library),
          requestCompleteEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          handleClosedEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        ++g_liveStates;
    }
    ~AsyncState() { --g_liveStates; }

    // Frees the block when nobody can reach it any more: its owner let go, every handle opened
    // with it has sent its closing notice, and no operation is in flight. Called under the
    // lock by whoever made the last of those true; answers whether the caller must delete it.
    bool Unreachable() {
        if (dying || !ownerGone || inFlight || !handles.empty()) return false;
        dying = true;
        return true;
    }
    bool Owns(HINTERNET handle) const { return std::find(handles.begin(), handles.end(), handle) != handles.end(); }
    void FetchLastResponseText();
    // Records the outcome of the operation in flight and wakes its waiter (under the lock).
    void Complete(DWORD error, DWORD_PTR result);
    void OnStatus(HINTERNET handle, DWORD status, LPVOID info);

    const WinInetLibrary& api;
    KernelHandle requestCompleteEvent;
    KernelHandle handleClosedEvent;
    AsyncKind pendingOperation = AsyncKind::Connect;
    std::atomic<bool> completed{false};
    bool completedAtOnce = false;
    bool inFlight = false;                    // (lock) issued, completion not yet seen
    bool abandoned = false;                   // (lock) an operation or a close was given up
    bool ownerGone = false;                   // (lock)
    bool dying = false;                       // (lock)
    bool onWorker = false;                    // (lock) the operation's call runs on a worker thread
    bool workerPending = false;               // (lock) and went pending: WinINet's notice completes it
    bool earlyNotice = false;                 // (lock) a notice that came inside the worker's call
    DWORD earlyError = 0;
    DWORD_PTR earlyResult = 0;
    std::vector<HINTERNET> handles;           // (lock) opened with this block, not yet closed
    std::atomic<bool> connectionClosed{false};
    std::atomic<bool> watchDowngrade{false};
    std::atomic<bool> redirectedToHttp{false};
    std::atomic<int> redirects{0};            // followed by the current send
    std::atomic<bool> redirectRefused{false};  // the current send was redirected to user information
    DWORD callerThread = 0;                    // the transfer's thread, which must never be kept
    DWORD asyncError = 0;
    DWORD_PTR asyncResult = 0;
    DWORD dataCount = 0;
    std::vector<std::vector<char>> keptBuffers;  // (lock) buffers a given-up read may fill
    WString lastResponseText;
};

void CALLBACK InternetAsync::StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                            DWORD /*infoLength*/) {
    if (context) reinterpret_cast<AsyncState*>(context)->OnStatus(handle, status, info);
}

void AsyncState::OnStatus(HINTERNET handle, DWORD status, LPVOID info) {
    switch (status) {
        case INTERNET_STATUS_CONNECTION_CLOSED:
            connectionClosed = true;
            break;
        case INTERNET_STATUS_HANDLE_CLOSING: {
            bool unreachable = false;
            {
                StateLock lock;
                auto it = std::find(handles.begin(), handles.end(), handle);
                if (it == handles.end()) break;
                handles.erase(it);
                ::SetEvent(handleClosedEvent.get());
                unreachable = Unreachable();
            }
            if (unreachable) delete this;
            break;
        }
        case INTERNET_STATUS_REDIRECT:
            // A target that carries a user name and password is not followed: Wine's WinINet
            // faulted inside the process when such a target then asked for authentication.
            // Only the thread doing the redirect can stop it; it is kept here like a loop's.
            if (info && HasUserInfo(static_cast<const wchar_t*>(info))) {
                redirectRefused = true;
                if (::GetCurrentThreadId() != callerThread)
                    for (;;) ::Sleep(INFINITE);
                break;
            }
            if (++redirects > kRedirectLimit) {
                // Nothing the caller can do ends a send in flight, and Wine goes on redirecting
                // after its handle is closed: this WinINet thread, busy with the loop for good
                // anyway, is kept here so that no further request goes out. The transfer gives
                // the send up; the block stays with the handle for the rest of the process.
                for (;;) ::Sleep(INFINITE);
            }
            // The callback was installed with the wide-character call, so the new address is wide.
            if (watchDowngrade && info && StartsWithNoCase(static_cast<const wchar_t*>(info), L"http:"))
                redirectedToHttp = true;
            break;
        case INTERNET_STATUS_REQUEST_COMPLETE: {
            const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
            const DWORD error = result ? result->dwError : ERROR_INTERNET_INTERNAL_ERROR;
            const DWORD_PTR value = result ? result->dwResult : 0;
            bool unreachable = false;
            {
                StateLock lock;
                if (!inFlight) break;  // not an operation of ours that is waiting for it
                if (onWorker && !workerPending) {
                    // Inside a worker's call: the call's own answer decides, unless it goes pending.
                    earlyNotice = true;
                    earlyError = error;
                    earlyResult = value;
                    break;
                }
                Complete(error, value);
                unreachable = Unreachable();
            }
            if (unreachable) delete this;
            break;
        }
        default:
            break;
    }
}

void AsyncState::Complete(DWORD error, DWORD_PTR result) {
    asyncError = error;
    asyncResult = result;
    if (OpensHandle(pendingOperation)) {
        // Its closing notice is to come, even when nobody waits for the open any more.
        const auto opened = reinterpret_cast<HINTERNET>(asyncResult);
        if (opened && !Owns(opened)) handles.push_back(opened);
    }
    if (OpensHandle(pendingOperation) || pendingOperation == AsyncKind::FtpCommand) {
        // WinINet keeps the last response per thread: this is the thread that has it.
        if (!abandoned) FetchLastResponseText();
    }
    inFlight = false;
    completed.store(true);
    ::SetEvent(requestCompleteEvent.get());
}

void AsyncState::FetchLastResponseText() {
    DWORD room = kFirstResponseRoom;
    for (int tries = 0; tries < 3; ++tries) {
        WString text(room, L'\0');
        DWORD error = 0;
        DWORD length = room;
        if (api.InternetGetLastResponseInfoW(&error, text.data(), &length)) {
            text.resize(length);
            lastResponseText = text;
            return;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
        room = length + 1;
    }
}

InternetAsync::InternetAsync(ProgressSink* sink, const WinInetLibrary& api)
    : sink_(sink), api_(api), state_(new AsyncState(api)) {}

namespace {

// The transfer lets the block go; it lives on for WinINet as long as a notice may still come.
void LetGo(AsyncState* state) {
    bool unreachable = false;
    {
        StateLock lock;
        state->ownerGone = true;
        unreachable = state->Unreachable();
    }
    if (unreachable) delete state;
}

}  // namespace

InternetAsync::~InternetAsync() { LetGo(state_); }

long InternetAsync::LiveStateCount() { return g_liveStates.load(); }

void InternetAsync::BeginOnWorker(AsyncKind kind) {
    Begin(kind);
    StateLock lock;
    state_->onWorker = true;
}

std::uint32_t InternetAsync::StartWorker(WorkerCall* work) {
    work->state = state_;
    KernelHandle thread(::CreateThread(nullptr, 0, &InternetAsync::WorkerThread, work, 0, nullptr));
    // Without a thread of its own the call runs here, as it would without the worker.
    if (!thread) WorkerThread(work);
    return Wait(ERROR_IO_PENDING);
}

DWORD WINAPI InternetAsync::WorkerThread(void* argument) {
    std::unique_ptr<WorkerCall> work(static_cast<WorkerCall*>(argument));
    AsyncState* s = work->state;
    // The block lives while its operation is in flight, however long this call takes.
    const DWORD_PTR result = work->Run(&s->dataCount, reinterpret_cast<DWORD_PTR>(s));
    const DWORD error = result ? 0 : ::GetLastError();
    bool unreachable = false;
    {
        StateLock lock;
        if (!result && error == ERROR_IO_PENDING) {
            s->workerPending = true;
            if (s->earlyNotice) s->Complete(s->earlyError, s->earlyResult);
        } else {
            s->Complete(error, result);
        }
        unreachable = s->Unreachable();
    }
    if (unreachable) delete s;
    return 0;
}

void InternetAsync::Begin(AsyncKind kind) {
    bool retire = false;
    {
        StateLock lock;
        retire = state_->abandoned;
    }
    if (retire) {
        // What was given up keeps the old block; this transfer goes on with a fresh one.
        AsyncState* fresh = new AsyncState(api_);
        AsyncState* old = state_;
        fresh->watchDowngrade = old->watchDowngrade.load();
        state_ = fresh;
        LetGo(old);
    }
    AsyncState& s = *state_;
    s.pendingOperation = kind;
    s.completedAtOnce = false;
    s.completed.store(false);
    s.dataCount = 0;
    if (kind == AsyncKind::SendRequest) {
        s.redirects = 0;
        s.redirectRefused = false;
    }
    s.callerThread = ::GetCurrentThreadId();
    StateLock lock;
    s.inFlight = true;
    s.onWorker = false;
    s.workerPending = false;
    s.earlyNotice = false;
}

void InternetAsync::CompletedAtOnce(HINTERNET opened) {
    AsyncState& s = *state_;
    {
        StateLock lock;
        if (opened) s.handles.push_back(opened);
        s.inFlight = false;
    }
    s.completedAtOnce = true;
    s.completed.store(true);
}

std::uint32_t InternetAsync::Wait(DWORD callError) {
    AsyncState& s = *state_;
    if (callError != ERROR_IO_PENDING) {
        // Nothing is in flight.
        CompletedAtOnce(nullptr);
        return callError ? callError : ERROR_INTERNET_INTERNAL_ERROR;
    }
    const bool dataOperation =
        s.pendingOperation == AsyncKind::ReadData || s.pendingOperation == AsyncKind::QueryDataAvailable;
    DWORD waitingSince = ::GetTickCount();
    // Reset only here: an operation that completes at once costs no event call (two Wine
    // server round trips). A notice that came before the reset has set `completed` already.
    ::ResetEvent(s.requestCompleteEvent.get());
    std::uint32_t givenUp = 0;
    while (!s.completed.load()) {
        if (sink_ && sink_->IsCancelRequested()) {
            givenUp = download_code::Cancelled;
        } else if (s.pendingOperation == AsyncKind::SendRequest &&
                   (s.redirects.load() > kRedirectLimit || s.redirectRefused.load())) {
            givenUp = inet_error::RedirectFailed;
        } else if (dataOperation && sink_ && sink_->IsPaused()) {
            ::Sleep(kWaitSliceMs);
            waitingSince = ::GetTickCount();
            continue;
        } else {
            ::WaitForSingleObject(s.requestCompleteEvent.get(), kWaitSliceMs);
            if (s.completed.load() || ::GetTickCount() - waitingSince < kStallLimitMs) continue;
            givenUp = inet_error::Timeout;
        }
        StateLock lock;
        // The completion may have come in the meantime; then the operation is simply over.
        if (!s.inFlight) break;
        // Closing the handle does not end a pending operation under Wine: it is left to run,
        // with this block, and the transfer goes on without it.
        s.abandoned = true;
        return givenUp;
    }
    if (givenUp == download_code::Cancelled) return givenUp;
    if (s.asyncResult != 0) return 0;
    // A failure notice without a code must not pass for success.
    return s.asyncError ? s.asyncError : ERROR_INTERNET_INTERNAL_ERROR;
}

HINTERNET InternetAsync::CompletedHandle() const { return reinterpret_cast<HINTERNET>(state_->asyncResult); }

DWORD InternetAsync::CompletedCount() const {
    return state_->asyncError > 0 ? state_->asyncError : state_->dataCount;
}

DWORD* InternetAsync::DataCell() { return &state_->dataCount; }

void InternetAsync::Close(InternetHandle& handle) {
    if (!handle) return;
    AsyncState& s = *state_;
    HINTERNET closing = handle.release();
    bool wait = false;
    {
        StateLock lock;
        wait = !s.abandoned && s.Owns(closing);
        if (wait) ::ResetEvent(s.handleClosedEvent.get());
    }
    api_.InternetCloseHandle(closing);
    if (!wait) return;
    const DWORD since = ::GetTickCount();
    for (;;) {
        {
            StateLock lock;
            if (!s.Owns(closing)) return;
        }
        const DWORD waited = ::GetTickCount() - since;
        if (waited >= kClosingWaitMs) break;
        ::WaitForSingleObject(s.handleClosedEvent.get(), kClosingWaitMs - waited);
        ::ResetEvent(s.handleClosedEvent.get());
    }
    // The notice is late or will never come: the block stays for it, the transfer moves on.
    StateLock lock;
    s.abandoned = true;
}

bool InternetAsync::Abandoned() const {
    StateLock lock;
    return state_->abandoned && state_->inFlight;
}

void InternetAsync::KeepUntilDone(std::vector<char>&& buffer) {
    StateLock lock;
    state_->keptBuffers.push_back(std::move(buffer));
}

void InternetAsync::WatchForDowngrade(bool secure) {
    state_->redirectedToHttp = false;
    state_->watchDowngrade = secure;
}

bool InternetAsync::RedirectedToHttp() const { return state_->redirectedToHttp.load(); }
bool InternetAsync::RedirectRefused() const { return state_->redirectRefused.load(); }
const WString& InternetAsync::lastResponseText() const { return state_->lastResponseText; }
bool InternetAsync::CompletedSynchronously() const { return state_->completedAtOnce; }
