#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "download/StreamingDigests.h"
#include "platform/core/WString.h"
#include "sys/FileHold.h"

struct DownloadFact;
class InstallSession;
class ProgressSink;

// Where a queued download stands.
enum class DownloadStatus : std::int32_t {
    Transferred = 0,
    NotTransferred = 4,  // also after a transfer that failed
};

// What DownloadManager::Download gives back; the transfer's own code is beside it.
enum class DownloadOutcome : std::int32_t {
    Transferred = 0,
    Failed = 5,
};

// One queued download of the current download phase; strings are owned copies.
struct DownloadItem {
    WString url;                    // the prerequisite's Location
    std::int64_t exactSize = 0;     // 0: not checked
    WString fileName;               // inside the download folder; empty: derived from url and folder
    WString localPath;              // filled when the transfer runs
    DownloadStatus status = DownloadStatus::NotTransferred;
    std::int32_t prerequisiteIndex = 0;
    WString folder;                 // the prerequisite's Folder
    bool isResource = false;        // the transfer brought the resource, not a page of another status
    StreamedDigests streamed;       // of the bytes the transfer wrote
    std::uint64_t resumedAt = 0;    // where the transfer continued a partial file; 0: from the start
    std::uint64_t fetched = 0;      // the bytes the transfer wrote
};

// Results of the download phase.
namespace download_result {
inline constexpr std::int32_t Continue = 0;  // also after a cancel
inline constexpr std::int32_t Failed = 1603; // a file was rejected or a mandatory download failed
}  // namespace download_result

// The session's download phase: queues every prerequisite that must be downloaded, fetches
// each through its own transfer engine, accepts or rejects the file by size and MD5, and keeps
// what must be removed when the session ends. Owned by the session; one thread at a time.
//
// No downloaded file is run unchecked: a file already present is checked like a fresh one, and
// every accepted file stays held (readable, not writable, not deletable) from its check until
// its launch is over, so that another program cannot swap it in between. This manager owns
// those holds; the launcher lets each one go after its launch.
class DownloadManager {
public:
    DownloadManager(InstallSession& session, const WString& downloadFolder);
    // Runs CleanupDownloads.
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // 0 or 1603. No sink: silent, nothing is reported and nothing can be cancelled.
    std::int32_t RunDownloadPhase(ProgressSink* sink);
    // Failed also for an index outside the queue; the transfer's own code is in lastResult.
    DownloadOutcome Download(std::size_t index);
    // Lets every held file go, deletes the downloaded files, then the folders made for them
    // that are empty, newest first.
    void CleanupDownloads();

    // Checks the file already present for the prerequisite at index (in the download folder, or
    // named by a "file://" address) by the rules of a fresh download, and holds it when it
    // passes. One that fails is deleted unless it is used in place. Logs either outcome.
    bool CheckPresentFile(std::size_t prerequisiteIndex, const WString& path);
    // True when the prerequisite's checked file is held.
    bool HasHold(std::size_t prerequisiteIndex) const;
    // True when path is the one held as the prerequisite's checked file and still leads to it.
    bool IsHeld(std::size_t prerequisiteIndex, const WString& path) const;
    // The hold on the prerequisite's file, for after its launch.
    void ReleaseHold(std::size_t prerequisiteIndex);
    void ReleaseHolds() { holds_.clear(); }

    // A layout's phase: every failure is logged and the phase goes on with the next file; it
    // returns 1603 unless every file is there and checked; the files stay.
    void SetLayout() { layout_ = true; }
    // After a layout's phase: it ran to its end and every file is there and checked.
    bool LayoutComplete() const { return layoutComplete_; }

    const std::vector<DownloadItem>& items() const { return items_; }
    std::uint32_t lastResult() const { return lastResult_; }

private:
    struct HeldFile {
        std::size_t prerequisiteIndex = 0;
        WString path;
        FileHold hold;
    };

    // Takes the hold first and checks the held file, so that the bytes checked are the bytes
    // launched; keeps the hold when the file is accepted. transferred: written by this phase's
    // transfer, else found in place.
    bool IsAccepted(const DownloadItem& item, bool transferred);
    void LogLayoutFile(bool verified, const WString& path) const;
    // The checks themselves; each one made goes into fact when the run records one.
    bool CheckHeldFile(const DownloadItem& item, bool transferred, DownloadFact* fact);
    void RecordTransfer(const DownloadItem& item, std::uint64_t milliseconds);

    InstallSession& session_;
    WString downloadFolder_;
    std::vector<DownloadItem> items_;
    ProgressSink* sink_ = nullptr;
    std::uint32_t lastResult_ = 0;
    std::vector<WString> filesToDelete_;
    std::vector<WString> createdFolders_;
    std::vector<HeldFile> holds_;
    bool layout_ = false;
    bool layoutFailed_ = false;
    bool layoutComplete_ = false;
};
