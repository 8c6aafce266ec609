#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The system look-ups behind the folder properties, so that the order in which a name is
// resolved can be followed without the machine. Paths come back as the system gives them.
class FolderLookups {
public:
    virtual ~FolderLookups() = default;
    // False when the variable is unset or empty.
    virtual bool EnvironmentVariable(const WString& name, WString& value) const = 0;
    // SHGetFolderPathW of the shell for the current path; empty when the call fails.
    virtual WString ShellFolderPath(int csidl) const = 0;
    virtual WString SystemDirectory() const = 0;
    virtual WString WindowsDirectory() const = 0;
    virtual WString TempPath() const = 0;
    // The running executable's folder with its final "\".
    virtual WString ExecutableFolder() const = 0;
    // SHGetSpecialFolderLocation and SHGetPathFromIDListW: false when the location is not
    // known, true with an empty path when the location has no file-system path.
    virtual bool SpecialFolderLocation(int csidl, WString& path) const = 0;
    // SHGetFolderPathW of shfolder.dll, the older shells' way; false when that fails.
    virtual bool SharedFolderPath(int csidl, WString& path) const = 0;
    // Major version of the shell (shlwapi, else shell32); 0 when unknown.
    virtual uint32_t ShellMajorVersion() const = 0;
};

// The folder of a bracketed name such as "SystemFolder" or "ProgramFilesFolder", ending with
// "\". Names are case-sensitive; false for a name outside the known ones or a folder that
// cannot be found. use64 makes "SystemFolder" the native system folder.
bool ResolveFolderProperty(const WString& name, bool use64, WString& folder, const FolderLookups& lookups);

// The same with this machine's look-ups (MachineFolderLookups).
bool ResolveFolderProperty(const WString& name, bool use64, WString& folder);
