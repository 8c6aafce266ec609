#include "app/CleanupPaths.h"

#include <string_view>

#include "sys/Path.h"

namespace {

constexpr wchar_t kItemSeparator = L'\x0001';

wchar_t FoldCase(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - (L'a' - L'A'));
    // Latin-1 lower-case letters sit 0x20 above their capitals; U+00F7 is the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 0x20);
    return c;
}

std::wstring_view WithoutTrailingBackslash(std::wstring_view folder) {
    if (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    return folder;
}

bool IsInside(std::wstring_view path, std::wstring_view folder) {
    folder = WithoutTrailingBackslash(folder);
    return !folder.empty() && path.size() > folder.size() + 1 && path.starts_with(folder) &&
           path[folder.size()] == L'\\';
}

}  // namespace

std::vector<WString> SplitCleanupFiles(const WString& list) {
    std::vector<WString> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(kItemSeparator, start);
        if (end == WString::npos) end = list.size();
        if (end > start) items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool SamePathText(const WString& a, const WString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

void AddScriptRunPath(std::vector<WString>& paths, const WString& path) {
    if (path.empty()) return;
    for (const WString& listed : paths)
        if (SamePathText(listed, path)) return;
    paths.push_back(path);
}

bool IsInsideFolder(const WString& path, const WString& folder) { return IsInside(path, folder); }

bool HasRelativeComponent(const WString& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == WString::npos) end = path.size();
        if (end > start && path.find_first_not_of(L". ", start) >= end) return true;
        start = end + 1;
    }
    return false;
}

bool IsVolumeRoot(const WString& folder) {
    // "C:" has no "\\" of its own; "\\\\server\\share" has one after its leading pair.
    std::wstring_view rest = WithoutTrailingBackslash(folder);
    size_t allowed = 0;
    if (rest.starts_with(L"\\\\")) {
        rest.remove_prefix(2);
        allowed = 1;
    }
    size_t backslashes = 0;
    for (wchar_t c : rest) backslashes += c == L'\\';
    return backslashes <= allowed;
}

WString PackageFolderFor(const WString& cleanupRoot, const WString& moduleFolder) {
    const std::wstring_view root = WithoutTrailingBackslash(cleanupRoot);
    const bool holdsExecutable = moduleFolder == root || IsInside(moduleFolder, root);
    if (!root.empty() && holdsExecutable && !HasRelativeComponent(cleanupRoot) && !IsVolumeRoot(cleanupRoot))
        return WString(root);
    return moduleFolder;
}

bool IsInPackageFolders(const WString& path, const WString& packageFolder) {
    return !HasRelativeComponent(path) && IsInsideFolder(path, packageFolder);
}

bool MayDeleteListedFile(const WString& path, const WString& cleanupRoot, const WString& packageFolder) {
    if (!IsInPackageFolders(path, packageFolder)) return false;
    return cleanupRoot.empty() || IsInsideFolder(path, cleanupRoot);
}

std::vector<WString> FoldersUpToRoot(const WString& modulePath, const WString& cleanupRoot) {
    std::vector<WString> folders;
    const std::wstring_view root = WithoutTrailingBackslash(cleanupRoot);
    if (!root.empty() && !IsInside(modulePath, root)) return folders;
    for (WString folder = FolderOf(modulePath); !folder.empty() && folder != root && !IsVolumeRoot(folder);
         folder = FolderOf(folder))
        folders.push_back(folder);
    return folders;
}
