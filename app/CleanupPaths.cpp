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

}  // namespace

std::vector<WString> SplitCleanupFiles(const WString& list) {
    std::vector<WString> items;
    size_t start = 0;
    // The last item ends at list.size(), which puts start one past it and ends the loop. "a",
    // U+0001, U+0001, "b" gives "a" and "b": the middle item has end equal to start and is
    // skipped.
    while (start <= list.size()) {
        size_t end = list.find(kItemSeparator, start);
        if (end == WString::npos) end = list.size();
        if (end > start) items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool SamePathText(const WString& a, const WString& b) {
    // Folding maps one code unit to one code unit, so texts of different length can never match.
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

WString CanonicalPathText(const WString& path) {
    WString text = FromExtendedPath(path);
    ReplaceSlashesWithBackslashes(text);
    WString result = CollapseRepeatedBackslashes(text);
    if (result.size() > 2 && result.back() == L'\\') result.pop_back();
    return result;
}

bool HasRelativeComponent(const WString& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == WString::npos) end = path.size();
        // A search that finds nothing yields npos, which is above any end, so a last component of
        // dots counts too. In "C:\a\.." the component spans 5 to 7 and gives true; in "C:\a\.b"
        // the "b" at 6 lies before the end and the scan goes on.
        if (end > start && path.find_first_not_of(L". ", start) >= end) return true;
        start = end + 1;
    }
    return false;
}

bool IsInsideFolderMatchingCase(const WString& path, const WString& folder) {
    const WString inner = CanonicalPathText(path);
    const WString outer = CanonicalPathText(folder);
    if (outer.empty() || HasRelativeComponent(inner) || HasRelativeComponent(outer)) return false;
    return inner.size() > outer.size() + 1 && inner.starts_with(outer) && inner[outer.size()] == L'\\';
}

bool IsVolumeRoot(const WString& folder) {
    // "C:" has no "\" of its own; "\\server\share" has one after its leading pair.
    const WString canonical = CanonicalPathText(folder);
    std::wstring_view rest = canonical;
    size_t allowed = 0;
    if (rest.starts_with(L"\\\\")) {
        rest.remove_prefix(2);
        allowed = 1;
    }
    // "\\srv\share" leaves "srv\share" with one backslash, which is allowed; "C:\x" has one where
    // none is. Text without a backslash, even empty text, counts as a root, which also stops the
    // walk in FoldersUpToRoot.
    size_t backslashes = 0;
    for (wchar_t c : rest) backslashes += c == L'\\';
    return backslashes <= allowed;
}

bool MayDeleteListedFile(const WString& path, const WString& cleanupRoot) {
    return cleanupRoot.empty() || IsInsideFolderMatchingCase(path, cleanupRoot);
}

WString FolderRemovalStop(const WString& cleanupRoot) {
    if (cleanupRoot.empty() || HasRelativeComponent(cleanupRoot) || IsVolumeRoot(cleanupRoot)) return WString();
    return CanonicalPathText(cleanupRoot);
}

std::vector<WString> FoldersBelowRoot(const WString& path, const WString& cleanupRoot) {
    std::vector<WString> folders;
    if (cleanupRoot.empty() || !IsInsideFolderMatchingCase(path, cleanupRoot)) return folders;
    const WString root = CanonicalPathText(cleanupRoot);
    const WString file = CanonicalPathText(path);
    for (size_t slash = file.find(L'\\', root.size() + 1); slash != WString::npos; slash = file.find(L'\\', slash + 1))
        folders.push_back(file.substr(0, slash));
    return folders;
}

std::vector<WString> FoldersUpToRoot(const WString& modulePath, const WString& cleanupRoot) {
    std::vector<WString> folders;
    const WString root = CanonicalPathText(cleanupRoot);
    if (!cleanupRoot.empty() && !IsInsideFolderMatchingCase(modulePath, cleanupRoot)) return folders;
    for (WString folder = FolderOf(CanonicalPathText(modulePath)); !folder.empty() && folder != root && !IsVolumeRoot(folder);
         folder = FolderOf(folder))
        folders.push_back(folder);
    return folders;
}
