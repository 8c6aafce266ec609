#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/core/WString.h"

// The user's temporary folder (GetTempPathW) ending with "\"; empty when the call fails.
WString GetTempFolder();

// A folder path without an extended-length prefix, without trailing "\" and with every run
// of "\" collapsed to one, except the leading pair of a UNC path.
WString CleanFolderPath(const WString& path);

// The temporary folder in the clean form above, looked up once per process (thread-safe);
// looked up again on later calls for as long as the lookup gave nothing.
WString CachedTempFolder();

// A new, empty, uniquely named file (GetTempFileNameW: the first three characters of prefix),
// renamed to the extension when one is given ("url" and ".url" alike). An empty folder means
// CachedTempFolder(). Empty on failure, with no file left behind.
WString CreateTempFile(const WString& prefix, const WString& extension, const WString& folder = WString());

// A fresh name "VD_....ps1" in the temporary folder; no file is left behind. Empty on failure.
WString MakeTempScriptPath();

struct FileInfo {
    FILETIME lastWriteTime{};
    uint64_t size = 0;
};

// 0 and the entry's facts, or an error code: 87 for an empty path, 3 for a relative path
// (relative paths never exist for this test, and the disk is not touched for them).
uint32_t GetFileInfo(const WString& path, FileInfo* info = nullptr);

// Creates the missing folders along path (all components, or all but the last one when
// lastIsFolder is false). Every folder this call creates is appended to created, parents
// first. 0 or the Windows error code of the creation that failed.
uint32_t CreateDirectories(const WString& path, bool lastIsFolder, std::vector<WString>* created = nullptr);

// Removes folder and then each of its parents while they are empty and lie below stop.
// Never reports failures: a folder that is not empty or is locked simply stays.
void RemoveFolderAndParents(const WString& folder, const WString& stop);

// The all-users application data folder; false when the shell cannot tell.
bool CommonAppDataFolder(WString& folder);

// Deletes a file, also a read-only one: its read-only bit alone is cleared first (DeleteFileW
// refuses a read-only file) and put back when the deletion fails. A folder, or a file that is
// itself a link, is left alone and its attributes are not touched. False when nothing was deleted.
bool DeleteFileEvenIfReadOnly(const WString& path);

// The full path Windows makes of path (GetFullPathNameW: "/" read as "\", trailing dots and
// blanks of a name dropped, "." and ".." resolved); empty on failure.
WString FullPathOf(const WString& path);

// A folder between the volume's top and path's last component is a junction or a symbolic
// link (Wine shows a Unix link to a folder so). path is a full or extended path.
bool PassesThroughFolderLink(const WString& path);

// The path names an existing folder (long paths included).
bool FolderExists(const WString& path);
