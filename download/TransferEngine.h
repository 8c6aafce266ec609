#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "download/InternetAsync.h"
#include "download/StreamingDigests.h"
#include "download/UrlParts.h"
#include "download/WinInetLibrary.h"
#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

class ProgressSink;

// Fetches one resource (from one of several mirrors) into "<destination>.part" and renames
// it to the destination once complete. Over WinINet in asynchronous mode; resumes from an
// existing partial file with a byte range, retries connections that fail, and reconnects when
// the data stops short. One engine per transfer, used by one thread.
class TransferEngine {
public:
    explicit TransferEngine(ProgressSink* sink);
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // 0 = unknown; otherwise a source that announces another size is refused (0xE0000023).
    void SetExpectedSize(std::uint32_t size) { expectedSize_ = size; }
    // Digests to compute of the bytes as they are written (none unless set); after a transfer
    // of a network source they are in streamedDigests, else empty there.
    void SetDigests(bool md5, bool sha256) {
        wantMd5_ = md5;
        wantSha256_ = sha256;
    }
    const StreamedDigests& streamedDigests() const { return digests_.results(); }
    // The least number of extra connection attempts (6 unless set).
    void SetRetryCount(std::int32_t count) { retryCount_ = count; }

    // 0, a Windows or WinINet code, or one of the download codes.
    std::uint32_t DownloadUrl(const WString& url, const WString& destination);
    std::uint32_t DownloadAny(const std::vector<WString>& urls, const WString& destination);

private:
    enum class SourceKind { Network, LocalFile };
    // What an opened source says about itself.
    struct Source {
        std::uint32_t resumeOffset = 0;
        std::uint32_t total = 0;
        SourceKind kind = SourceKind::Network;
        bool drainable = false;  // HTTP(S): reads that do not wait take what has arrived
        WString localPath;  // file sources
    };

    std::uint32_t OpenSession();
    void CloseSession();
    void CloseRequest();
    std::uint32_t Fail(const wchar_t* text, std::uint32_t code);
    // Everything after the scheme check, with the session open.
    std::uint32_t Transfer();

    std::uint32_t RunAttemptLoop(Source& source);
    std::uint32_t OpenResource(const WString& url, Source& source);

    // The reading loop and its reconnections (TransferReading.cpp).
    std::uint32_t ReadIntoFile(Source& source);
    std::uint32_t Reconnect(FileHandle& partial, Source& source);
    std::uint32_t FinishFile(FileHandle& partial);
    // Adds to the buffer, after `read` bytes, what has arrived without waiting for more.
    std::uint32_t DrainArrived(DWORD& read);
    void LeaveBufferToAbandonedRead();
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
    std::uint32_t expectedSize_ = 0;
    bool reconnectAllowed_ = true;
    // Drops in a row after which no byte came; bounded so that a server that always drops
    // cannot keep the transfer reconnecting for ever.
    std::int32_t fruitlessReconnects_ = 0;
    std::vector<char> buffer_;
    std::unique_ptr<INTERNET_BUFFERSA> drainBuffers_;  // lives as long as a pending read may use it
    bool wantMd5_ = false;
    bool wantSha256_ = false;
    StreamingDigests digests_;
};
