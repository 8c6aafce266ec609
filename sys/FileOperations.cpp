#include "sys/FileOperations.h"

#include <objbase.h>
#include <shlobj.h>


#include "platform/core/HResultException.h"
#include "platform/core/UniqueHandle.h"
#include "sys/Path.h"

namespace {

// A rename to the wanted extension can keep failing (a name taken by another process,
// an extension that is no valid name); nothing relies on more than one retry.
constexpr int kTempFileAttempts = 3;
// Room for a final path of the longest length the file functions take, with its prefix.
constexpr DWORD kFinalPathCapacity = 32768;

struct ShellItemListTraits {  // item lists come from the shell's allocator
    using Type = LPITEMIDLIST;
    static Type Invalid() { return nullptr; }
    static void Close(Type list) { ::CoTaskMemFree(list); }
};
using ShellItemList = UniqueHandle<ShellItemListTraits>;

using SHGetSpecialFolderPathWFn = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);

WString TempFileNameIn(const WString& folder, const WString& prefix) {
    wchar_t name[MAX_PATH];
    if (!::GetTempFileNameW(folder.c_str(), prefix.c_str(), 0, name)) return WString();
    return name;
}

WString CreateTempFileAttempt(const WString& folder, const WString& prefix, const WString& extension,
                              int attemptsLeft) {
    WString created = TempFileNameIn(folder, prefix);
    if (created.empty()) return WString();
    WString cleaned = CleanFolderPath(created);
    if (extension.empty()) return cleaned;
    WString renamed = WithoutExtension(cleaned) + L"." + extension;
    if (::MoveFileW(created.c_str(), ToExtendedPath(renamed).c_str())) return renamed;
    // The next attempt runs while this file still holds its name, so it gets another one.
    WString result = attemptsLeft > 1 ? CreateTempFileAttempt(folder, prefix, extension, attemptsLeft - 1) : WString();
    ::DeleteFileW(created.c_str());
    return result;
}

bool SameTextIgnoringCase(const WString& a, const WString& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

WString FinalPathOf(HANDLE handle) {
    WString buffer(kFinalPathCapacity, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), kFinalPathCapacity, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= kFinalPathCapacity) return WString();
    buffer.resize(length);
    return buffer;
}

// Wine reports a Unix symbolic link to a file as a plain file and opens what it points to, so
// the link shows only in where the opened file really lies: not in the folder the path names,
// or under another name. (On Windows the handle of a link is the link, so this finds nothing.)
bool IsResolvedLink(HANDLE file, const WString& path) {
    WIN32_FIND_DATAW entry;
    FindHandle find(::FindFirstFileW(path.c_str(), &entry));
    WString folderPath = FolderOf(path);
    // "C:" alone is the drive's current folder, not its top.
    if (folderPath.ends_with(L':')) folderPath += L'\\';
    FileHandle folder(::CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!find || !folder) return true;
    const WString folderFinal = FinalPathOf(folder.get());
    const WString fileFinal = FinalPathOf(file);
    if (folderFinal.empty() || fileFinal.empty()) return true;
    WString expected = folderFinal;
    EnsureTrailingBackslash(expected);
    expected += entry.cFileName;
    if (SameTextIgnoringCase(fileFinal, expected)) return false;
    // Wine's final path of "e.txt." drops the dot (the name it gives is not the file's).
    while (!expected.empty() && (expected.back() == L'.' || expected.back() == L' ')) expected.pop_back();
    return !SameTextIgnoringCase(fileFinal, expected);
}

bool SetAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};  // zero times: left as they are
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool IsBelowIgnoringCase(const WString& path, const WString& folder) {
    // Windows paths compare without regard to case; the folder ends where a "\" follows.
    if (path.size() <= folder.size() || path[folder.size()] != L'\\') return false;
    return ::CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                  static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

WString GetTempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return WString();
    WString folder(buffer, length);
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

WString CleanFolderPath(const WString& path) {
    WString text = FromExtendedPath(path);
    while (!text.empty() && text.back() == L'\\') text.pop_back();
    return CollapseRepeatedBackslashes(text);
}

WString CachedTempFolder() {
    // A constant-initialised lock: safe however early the first call comes.
    static SRWLOCK lock = SRWLOCK_INIT;
    // Never destroyed, so that code running at process exit still finds the value.
    static WString* const cached = new WString();
    ::AcquireSRWLockExclusive(&lock);
    if (cached->empty()) *cached = CleanFolderPath(GetTempFolder());
    WString value = *cached;
    ::ReleaseSRWLockExclusive(&lock);
    return value;
}

WString CreateTempFile(const WString& prefix, const WString& extension, const WString& folder) {
    WString target = folder.empty() ? CachedTempFolder() : folder;
    // An empty folder would make GetTempFileNameW use the current directory.
    if (target.empty()) return WString();
    WString bareExtension = extension.starts_with(L'.') ? extension.substr(1) : extension;
    return CreateTempFileAttempt(target, prefix, bareExtension, kTempFileAttempts);
}

WString MakeTempScriptPath() {
    WString folder = GetTempFolder();
    if (folder.empty()) return WString();
    WString created = TempFileNameIn(folder, L"VD_");
    if (created.empty()) return WString();
    ::DeleteFileW(created.c_str());
    return WithoutExtension(created) + L".ps1";
}

uint32_t GetFileInfo(const WString& path, FileInfo* info) {
    if (path.empty()) return ERROR_INVALID_PARAMETER;
    if (!IsFullPath(path)) return ERROR_PATH_NOT_FOUND;
    WIN32_FIND_DATAW data;
    FindHandle find(::FindFirstFileW(path.c_str(), &data));
    if (!find) return ::GetLastError();
    if (info) {
        info->lastWriteTime = data.ftLastWriteTime;
        info->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return 0;
}

uint32_t CreateDirectories(const WString& path, bool lastIsFolder, std::vector<WString>* created) {
    if (GetFileInfo(path) == 0) return 0;
    std::vector<WString> components = SplitPathComponents(path);
    if (components.empty()) ThrowHResult(hresult::Bounds);
    // Server and share levels of a UNC path cannot be created: their failures are passed over.
    bool unc = IsUncPath(path);
    size_t end = lastIsFolder ? components.size() : components.size() - 1;
    WString folder = components[0];
    uint32_t lastResult = 0;
    bool parentCreatedHere = false;
    for (size_t i = 1; i < end; ++i) {
        WString parent = folder;
        folder += L'\\';
        folder += components[i];
        if (::CreateDirectoryW(ToExtendedPath(folder).c_str(), nullptr)) {
            if (created) created->push_back(folder);
            lastResult = 0;
            parentCreatedHere = true;
            continue;
        }
        lastResult = ::GetLastError();
        if (lastResult == ERROR_ALREADY_EXISTS) {
            lastResult = 0;
            parentCreatedHere = false;
            continue;
        }
        if (unc) {
            parentCreatedHere = false;
            continue;
        }
        // Undo only this call's own work: a parent that was there before stays, empty or not.
        if (i > 1 && parentCreatedHere) RemoveFolderLong(parent);
        return lastResult;
    }
    return lastResult;
}

void RemoveFolderAndParents(const WString& folder, const WString& stop) {
    WString limit = stop;
    if (!limit.empty() && limit.back() == L'\\') limit.pop_back();
    // Without a stop folder nothing is known to be ours to remove.
    if (limit.empty()) return;
    // An extended folder is removed by its own text but compared without its prefix.
    WString current = folder;
    while (IsBelowIgnoringCase(FromExtendedPath(current), limit)) {
        WString parent = FolderOf(current);
        if (parent.empty()) break;
        RemoveFolderLong(current);
        current = parent;
    }
}

bool CommonAppDataFolder(WString& folder) {
    wchar_t buffer[MAX_PATH + 1] = {};
    BOOL found = FALSE;
    ShellItemList list;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_APPDATA, list.put()))) {
        found = ::SHGetPathFromIDListW(list.get(), buffer);
    } else {
        // Looked up at run time, as on systems where the export may be missing.
        HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
        auto getPath = reinterpret_cast<SHGetSpecialFolderPathWFn>(
            reinterpret_cast<void (*)()>(shell ? ::GetProcAddress(shell, "SHGetSpecialFolderPathW") : nullptr));
        if (getPath) found = getPath(nullptr, buffer, CSIDL_COMMON_APPDATA, FALSE);
    }
    if (found) folder = buffer;
    return found != FALSE;
}

bool FolderExists(const WString& path) {
    DWORD attributes = ::GetFileAttributesW(ToExtendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFileEvenIfReadOnly(const WString& path) {
    // The item's own handle: the attributes seen, the bit cleared and the deletion all concern
    // the entry itself, even if its name is swapped for a link meanwhile. No backup semantics,
    // so a folder does not open at all.
    FileHandle file(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return false;
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) return false;
    if ((basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return false;
    if (IsResolvedLink(file.get(), path)) return false;
    const DWORD original = basic.FileAttributes;
    const bool readOnly = (original & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetAttributes(file.get(), original & ~FILE_ATTRIBUTE_READONLY)) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition)) return true;
    if (readOnly) SetAttributes(file.get(), original);
    return false;
}

WString FullPathOf(const WString& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return WString();
    WString full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return WString();
    full.resize(length);
    return full;
}

bool PassesThroughFolderLink(const WString& path) {
    const std::vector<WString> components = SplitPathComponents(path);
    // A share cannot be a link of ours; its folders can.
    const size_t first = IsUncPath(path) ? 2 : 1;
    WString folder = components[0];
    for (size_t i = 1; i + 1 < components.size(); ++i) {
        folder += L'\\';
        folder += components[i];
        if (i < first) continue;
        const DWORD attributes = ::GetFileAttributesW(ToExtendedPath(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    }
    return false;
}
