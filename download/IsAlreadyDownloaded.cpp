#include "download/IsAlreadyDownloaded.h"

#include "config/ChainerConfig.h"
#include "download/DownloadLocation.h"
#include "sys/FileOperations.h"

// Being present is not being trusted: the download phase and the launcher check a present
// file before it runs.

bool IsAlreadyDownloaded(const WString& downloadFolder, const WString& url, std::int64_t expectedSize,
                         const WString& folder) {
    if (IsFileUrl(url)) return true;
    FileInfo info;
    if (GetFileInfo(LocalPathFor(downloadFolder, url, folder), &info) != 0) return false;
    return expectedSize == 0 || info.size == static_cast<std::uint64_t>(expectedSize);
}

bool IsAlreadyDownloaded(ChainerConfig& config, const WString& url, std::int64_t expectedSize, const WString& folder) {
    return IsAlreadyDownloaded(config.ResolvedDownloadFolder(), url, expectedSize, folder);
}
