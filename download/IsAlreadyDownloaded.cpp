#include "download/DownloadLocation.h"

#include "config/ChainerConfig.h"
#include "sys/FileOperations.h"

// The forms that look at the machine: the file system, and the configured download folder,
// which the configuration resolves under the temporary folder. Being present is not being
// trusted: the download phase and the launcher check a present file before it runs.

WString LocalPathFor(ChainerConfig& config, const WString& url, const WString& folder) {
    return LocalPathFor(config.ResolvedDownloadFolder(), url, folder);
}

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
