#include "config/FolderProperty.h"

#include <shlobj.h>

#include "config/MachineFolderLookups.h"
#include "sys/Path.h"

namespace {

struct ShellFolder {
    const wchar_t* name;
    int csidl;
};

// Looked up in this order. This is a 32-bit program, so CSIDL_PROGRAM_FILES is the 32-bit
// program files folder of a 64-bit system: only "ProgramW6432" reaches the native one.
constexpr ShellFolder kShellFolders[] = {
    {L"ProgramFilesFolder", CSIDL_PROGRAM_FILES},
    {L"CommonFilesFolder", CSIDL_PROGRAM_FILES_COMMON},
    {L"DesktopFolder", CSIDL_DESKTOPDIRECTORY},
    {L"AllUsersDesktopFolder", CSIDL_COMMON_DESKTOPDIRECTORY},
    {L"AppDataFolder", CSIDL_APPDATA},
    {L"FavoritesFolder", CSIDL_FAVORITES},
    {L"StartMenuFolder", CSIDL_STARTMENU},
    {L"ProgramMenuFolder", CSIDL_PROGRAMS},
    {L"StartupFolder", CSIDL_STARTUP},
    {L"FontsFolder", CSIDL_FONTS},
    {L"LocalAppDataFolder", CSIDL_LOCAL_APPDATA},
    {L"CommonAppDataFolder", CSIDL_COMMON_APPDATA},
    {L"ProgramFiles64Folder", CSIDL_PROGRAM_FILES},
    {L"ProgramFiles", CSIDL_PROGRAM_FILES},
};

// Shells before version 5 knew some folders only through the environment.
constexpr uint32_t kFirstShellWithAllFolders = 5;

bool Resolved(WString path, WString& folder) {
    if (path.empty()) return false;
    EnsureTrailingBackslash(path);
    folder = std::move(path);
    return true;
}

bool ResolveFromEnvironment(const wchar_t* variable, const FolderLookups& lookups, WString& folder) {
    WString value;
    return lookups.EnvironmentVariable(variable, value) && Resolved(std::move(value), folder);
}

bool ResolveShellFolder(const WString& name, int csidl, const FolderLookups& lookups, WString& folder) {
    WString path;
    if (lookups.SpecialFolderLocation(csidl, path)) return Resolved(std::move(path), folder);
    if (lookups.SharedFolderPath(csidl, path) && Resolved(std::move(path), folder)) return true;
    if (lookups.ShellMajorVersion() >= kFirstShellWithAllFolders) return false;
    if (name == L"ProgramFilesFolder" || name == L"ProgramFiles")
        return ResolveFromEnvironment(L"PROGRAMFILES", lookups, folder);
    if (name == L"AppDataFolder") return ResolveFromEnvironment(L"APPDATA", lookups, folder);
    return false;
}

}  // namespace

bool ResolveFolderProperty(const WString& name, bool use64, WString& folder, const FolderLookups& lookups) {
    if (name == L"ProgramFiles64Folder" && ResolveFromEnvironment(L"ProgramW6432", lookups, folder)) return true;
    if (name == L"SystemFolder") {
        // Counts as resolved even when the shell gives nothing.
        folder = lookups.ShellFolderPath(use64 ? CSIDL_SYSTEM : CSIDL_SYSTEMX86);
        EnsureTrailingBackslash(folder);
        return true;
    }
    if (name == L"System32Folder") return Resolved(lookups.SystemDirectory(), folder);
    if (name == L"WindowsFolder") return Resolved(lookups.WindowsDirectory(), folder);
    if (name == L"WindowsVolume") return Resolved(lookups.WindowsDirectory().substr(0, 3), folder);
    if (name == L"TempFolder") return Resolved(lookups.TempPath(), folder);
    if (name == L"SETUPEXEDIR") return Resolved(lookups.ExecutableFolder(), folder);
    for (const ShellFolder& shellFolder : kShellFolders)
        if (name == shellFolder.name) return ResolveShellFolder(name, shellFolder.csidl, lookups, folder);
    return false;
}

bool ResolveFolderProperty(const WString& name, bool use64, WString& folder) {
    return ResolveFolderProperty(name, use64, folder, MachineFolderLookups());
}
