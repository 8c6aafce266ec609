#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "download/InternetAsync.h"
#include "download/StreamingDigests.h"
#include "download/TrickleGuard.h"
#include "download/UrlParts.h"
#include "download/WinInetLibrary.h"
#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

class ProgressSink;

// Fetches one resource (from one of several mirrors) into "<destination>.part" and renames
// it to the destination once complete. Over WinINet in asynchronous mode; resumes from an
// existing partial file with a byte range, retries connections that fail, and reconnects when
// the data stops short. The validator of the response that started a partial file is kept in
// "<destination>.part.validator", so that only the same resource is continued. One engine per
// transfer, used by one thread.
class TransferEngine {
public:
    explicit TransferEngine(ProgressSink* sink);
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // 0 = unknown; otherwise a source that announces another size is refused (0xE0000023).
    void SetExpectedSize(std::uint64_t size) { expectedSize_ = size; }
    // Digests to compute of the bytes as they are written (none unless set); after a transfer
    // of a network source they are in streamedDigests, else empty there. They tell what the
    // transfer wrote, not what the resource is.
    void SetDigests(bool md5, bool sha256) {
        wantMd5_ = md5;
        wantSha256_ = sha256;
    }
    // A configured digest will check the finished file: a partial file that nothing else
    // vouches for may then be continued.
    void SetDigestChecked(bool checked) { digestChecked_ = checked; }
    const StreamedDigests& streamedDigests() const { return digests_.results(); }

    // 0, a Windows or WinINet code, or one of the download codes.
    std::uint32_t DownloadUrl(const WString& url, const WString& destination);
    std::uint32_t DownloadAny(const std::vector<WString>& urls, const WString& destination);

    // After a transfer that returned 0: the file's bytes are the resource (a 200 or a 206
    // that continued the partial file, an FTP or a file source), not a page of another status.
    bool ReceivedResource() const { return receivedResource_; }
    // Where the last transfer continued a partial file of an earlier one (0: from the start),
    // and how many bytes it wrote.
    std::uint64_t resumedAt() const { return resumedAt_; }
    std::uint64_t bytesFetched() const { return bytesFetched_; }

private:
    enum class SourceKind { Network, LocalFile };
    // What an opened source says about itself.
    struct Source {
        std::uint64_t resumeOffset = 0;
        std::uint64_t total = 0;
        SourceKind kind = SourceKind::Network;
        bool drainable = false;  // HTTP(S): reads that do not wait take what has arrived
        bool checkMayBlock = false;  // FTP under Wine: the data-available check waits on its thread
        WString localPath;  // file sources
        // In: what the partial file came from; out: what the response says it is (HTTP).
        WString validator;
        bool isResource = true;
        bool busy = false;  // 503 or 429: worth asking again after a wait
        WString retryAfter;
    };

    std::uint32_t OpenSession();
    void CloseSession();
    void CloseRequest();
    std::uint32_t Fail(const wchar_t* text, std::uint32_t code);
    // Everything after the scheme check, with the session open.
    std::uint32_t Transfer();

    std::uint32_t RunAttemptLoop(Source& source);
    std::uint32_t OpenResource(const WString& url, Source& source);
    // The wait before another attempt: false when it did not fit the loop's budget (the
    // result stands) or was cancelled (result set to the cancel code).
    bool WaitBeforeRetry(const Source& source, std::uint32_t& result);

    // Where the reading loop stands since the last (re)connection.
    struct ReadingState {
        std::uint64_t fileSize = 0;
        // After a read that found bytes the next one takes what has arrived without waiting;
        // on a fast link that is one call per buffer.
        bool drainFirst = false;
    };

    // The reading loop and its steps (TransferReading.cpp). A step that fails has reported
    // its code, unless it is the code of the connection. The steps are used by the loop alone:
    // inline, the compiler folds them into it.
    std::uint32_t ReadIntoFile(Source& source);
    // The next chunk into the buffer: 0 with bytes read, 0 with none at the end of the data,
    // or the connection's code.
    inline std::uint32_t NextChunk(const Source& source, ReadingState& state, DWORD& read);
    // Asks how much has arrived, then reads that much.
    inline std::uint32_t AskAndRead(const Source& source, DWORD& read);
    // Adds to the buffer, after `read` bytes, what has arrived without waiting for more.
    std::uint32_t DrainArrived(DWORD& read);
    void LeaveBufferToAbandonedRead();
    inline std::uint32_t WriteChunk(FileHandle& partial, const Source& source, DWORD read, ReadingState& state);
    // Progress, and a pause held; false once the user cancelled.
    inline bool ReportChunk(DWORD read);
    // Counts the reconnection (one that brought too few bytes is fruitless); false when none
    // may follow.
    inline bool MayReconnect();
    std::uint32_t Reconnect(FileHandle& partial, Source& source);
    std::uint32_t FinishFile(FileHandle& partial);
    // Deletes the partial file (closed already) and its validator.
    void DiscardPartialFile() const;
    // A file source copied into the partial file (FileTransfer.cpp).
    std::uint32_t CopyLocalFile(const Source& source);

    ProgressSink* sink_;
    // Declared before the handles so that it outlives them.
    InternetAsync async_;
    InternetHandle session_;
    InternetHandle connection_;
    InternetHandle handle_;  // the request of the current attempt
    WString destinationPath_;
    WString partialPath_;
    std::vector<WString> urls_;
    std::int32_t retryCount_ = 6;
    WString validatorPath_;
    std::uint64_t expectedSize_ = 0;
    bool digestChecked_ = false;
    bool receivedResource_ = false;
    std::uint64_t resumedAt_ = 0;
    std::uint64_t bytesFetched_ = 0;
    bool reconnectAllowed_ = true;
    // A changed resource met while reconnecting is fetched again from its start, once.
    bool restartedFromZero_ = false;
    // Drops in a row after which no byte came; bounded so that a server that always drops
    // cannot keep the transfer reconnecting for ever.
    std::int32_t fruitlessReconnects_ = 0;
    TrickleGuard trickle_;
    // Across the attempt loops of one transfer: retries waited for, busy answers waited on, and
    // the time waited, so that reconnecting does not renew the bound.
    std::uint32_t retriesWaited_ = 0;
    int busyWaits_ = 0;
    std::uint64_t waitedMs_ = 0;
    std::uint32_t jitterState_ = 0;
    std::vector<char> buffer_;
    std::unique_ptr<INTERNET_BUFFERSA> drainBuffers_;  // lives as long as a pending read may use it
    bool wantMd5_ = false;
    bool wantSha256_ = false;
    StreamingDigests digests_;
};
