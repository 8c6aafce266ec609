#pragma once
#include <windows.h>

#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

// The shared log folder under the all-users data folder is writable by every user, so another
// user may have made it, or planted a link in it that leads an elevated run to write into a
// file of their choosing. A folder there is used only when it belongs to the Administrators,
// SYSTEM or the user of this process, and a log file there only when it is a plain file of
// one name.

// The descriptor's owner is one of those three; false for a descriptor without an owner.
bool IsTrustedLogFolderOwner(PSECURITY_DESCRIPTOR descriptor, PSID currentUser);

// Neither a reparse point (a symbolic link, a junction) nor a file with a second hard link.
bool IsPlainLogFile(const BY_HANDLE_FILE_INFORMATION& information);

// The folder itself (a link in its place is judged by its own owner) belongs to a trusted owner.
bool IsTrustedLogFolder(const WString& folder);

// Opens path for appending the way the log opens its file, without following a reparse
// point, and gives the file only when IsPlainLogFile holds; otherwise an invalid handle with
// status ERROR_ACCESS_DENIED. status is GetLastError of the open (ERROR_ALREADY_EXISTS for a
// file that was there).
FileHandle OpenPlainLogFile(const WString& path, DWORD& status);
