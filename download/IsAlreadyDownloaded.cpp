#include "download/DownloadLocation.h"

#include <windows.h>

#include "config/ChainerConfig.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

// The forms that look at the machine: the file system, and the configured download folder,
// which the configuration resolves under the temporary folder. Being present is not being
// trusted: the download phase and the launcher check a present file before it runs.

WString LocalPathFor(ChainerConfig& config, const WString& url, const WString& folder) {
    return LocalPathFor(config.ResolvedDownloadFolder(), url, folder);
}

bool IsAlreadyDownloaded(const WString& downloadFolder, const WString& url, std::int64_t expectedSize,
                         const WString& folder) {
    if (IsFileUrl(url)) return true;
    const WString path = LocalPathFor(downloadFolder, url, folder);
    if (GetFileInfo(path) != 0) return false;
    if (expectedSize == 0) return true;
    // All 64 bits: a file of 4 GiB and more is not the size of its low part.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(ToExtendedPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size == static_cast<std::uint64_t>(expectedSize);
}

bool IsAlreadyDownloaded(ChainerConfig& config, const WString& url, std::int64_t expectedSize, const WString& folder) {
    return IsAlreadyDownloaded(config.ResolvedDownloadFolder(), url, expectedSize, folder);
}
