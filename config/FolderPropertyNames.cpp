#include "config/FolderPropertyNames.h"

#include "platform/core/AsciiCase.h"

namespace {

constexpr const wchar_t* kNames[] = {
    L"ProgramFiles64Folder", L"SystemFolder",          L"System32Folder",     L"WindowsFolder",
    L"WindowsVolume",        L"TempFolder",            L"SETUPEXEDIR",        L"ProgramFilesFolder",
    L"CommonFilesFolder",    L"DesktopFolder",         L"AllUsersDesktopFolder", L"AppDataFolder",
    L"FavoritesFolder",      L"StartMenuFolder",       L"ProgramMenuFolder",  L"StartupFolder",
    L"FontsFolder",          L"LocalAppDataFolder",    L"CommonAppDataFolder", L"ProgramFiles",
};

}  // namespace

const wchar_t* FolderPropertyNameIgnoringCase(const WString& name) {
    for (const wchar_t* known : kNames)
        if (EqualsNoCase(name, known)) return known;
    return nullptr;
}
