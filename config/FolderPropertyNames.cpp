#include "config/FolderPropertyNames.h"

namespace {

constexpr const wchar_t* kNames[] = {
    L"ProgramFiles64Folder", L"SystemFolder",          L"System32Folder",     L"WindowsFolder",
    L"WindowsVolume",        L"TempFolder",            L"SETUPEXEDIR",        L"ProgramFilesFolder",
    L"CommonFilesFolder",    L"DesktopFolder",         L"AllUsersDesktopFolder", L"AppDataFolder",
    L"FavoritesFolder",      L"StartMenuFolder",       L"ProgramMenuFolder",  L"StartupFolder",
    L"FontsFolder",          L"LocalAppDataFolder",    L"CommonAppDataFolder", L"ProgramFiles",
};

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameIgnoringAsciiCase(const WString& a, const wchar_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return i == a.size() && b[i] == L'\0';
}

}  // namespace

const wchar_t* FolderPropertyNameIgnoringCase(const WString& name) {
    for (const wchar_t* known : kNames)
        if (SameIgnoringAsciiCase(name, known)) return known;
    return nullptr;
}
