#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "download/StreamingDigests.h"
#include "platform/core/WString.h"

class InstallSession;
class ProgressSink;

// One queued download of the current download phase; strings are owned copies.
struct DownloadItem {
    WString url;                    // the prerequisite's Location
    std::int32_t exactSize = 0;     // 0: not checked
    WString fileName;               // inside the download folder; empty: derived from url and folder
    WString localPath;              // filled when the transfer runs
    std::int32_t status = 4;        // 0 once transferred
    std::int32_t prerequisiteIndex = 0;
    WString folder;                 // the prerequisite's Folder
    StreamedDigests streamed;       // what the transfer computed while writing the file
};

// Results of the download phase.
namespace download_result {
inline constexpr std::int32_t Continue = 0;  // also after a cancel
inline constexpr std::int32_t Failed = 1603; // a file was rejected or a mandatory download failed
}  // namespace download_result

// The session's download phase: queues every prerequisite that must be downloaded, fetches
// each through its own transfer engine, accepts or rejects the file by size and MD5, and keeps
// what must be removed when the session ends. Owned by the session; one thread at a time.
class DownloadManager {
public:
    DownloadManager(InstallSession& session, const WString& downloadFolder);
    // Runs CleanupDownloads.
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // 0 or 1603. No sink: silent, nothing is reported and nothing can be cancelled.
    std::int32_t RunDownloadPhase(ProgressSink* sink);
    // 0 once the item at index is transferred, else 5 (also for an index outside the queue);
    // the transfer's own code is in lastResult.
    std::int32_t Download(std::size_t index);
    // Deletes the downloaded files, then the folders made for them that are empty, newest first.
    void CleanupDownloads();

    const WString& downloadFolder() const { return downloadFolder_; }
    const std::vector<DownloadItem>& items() const { return items_; }
    std::uint32_t lastResult() const { return lastResult_; }
    const std::vector<WString>& filesToDelete() const { return filesToDelete_; }
    const std::vector<WString>& createdFolders() const { return createdFolders_; }

private:
    bool IsAccepted(const DownloadItem& item) const;

    InstallSession& session_;
    WString downloadFolder_;
    std::vector<DownloadItem> items_;
    ProgressSink* sink_ = nullptr;
    std::uint32_t lastResult_ = 0;
    std::vector<WString> filesToDelete_;
    std::vector<WString> createdFolders_;
};
