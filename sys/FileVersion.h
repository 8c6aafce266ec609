#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The fixed file version of a file's version resource as its two 32-bit halves (most and
// least significant). 0 on success, also when the resource has no fixed part (both halves
// are then 0); otherwise the error code of the read. On Windows 10 and later a file under
// the Windows folder is read through a temporary copy (see ReadsVersionFromCopy) of the file
// the calling thread sees, with its file-system redirection as it is.
uint32_t ReadFileVersion(const WString& path, uint32_t& versionMs, uint32_t& versionLs);

// The same with the answer to "Windows 10 or later" given instead of asked of the machine.
uint32_t ReadFileVersion(const WString& path, uint32_t& versionMs, uint32_t& versionLs, bool isWindows10);

// Whether the version of path is read from a copy: on Windows 10 or later, when path begins
// with windowsFolder character for character (so an empty Windows folder matches every path).
bool ReadsVersionFromCopy(const WString& windowsFolder, const WString& path, bool isWindows10);
