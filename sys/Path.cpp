#include "sys/Path.h"

#include <string_view>

#include "platform/core/AsciiCase.h"

namespace {

constexpr size_t kExtendedThreshold = 248;
// Constants, not string objects: the logger's exit-time line may reach these helpers
// during static destruction, when another file's string objects could already be gone.
constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kExtendedUnc = L"\\\\?\\UNC\\";

bool StartsWith(const WString& text, std::wstring_view prefix) { return std::wstring_view(text).starts_with(prefix); }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

bool IsDrivePath(const WString& path) { return path.size() > 1 && path[1] == L':'; }

bool HasExtendedPrefix(const WString& path) { return StartsWith(path, kExtended); }

bool IsExtendedDriveOrUncPath(const WString& path) {
    if (StartsWith(path, kExtendedUnc)) return true;
    if (!StartsWith(path, kExtended)) return false;
    // No "/" here: the extended form hands the text to the file system as it is.
    const size_t drive = kExtended.size();
    return path.size() > drive + 2 && IsDriveLetter(path[drive]) && path[drive + 1] == L':' && path[drive + 2] == L'\\';
}

bool IsFullPath(const WString& path) {
    if (StartsWith(path, L"\\\\")) return true;
    return path.size() > 2 && IsDriveLetter(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

bool NamesDriveOrNetwork(const WString& name) { return IsDrivePath(name) || StartsWith(name, L"\\\\"); }

bool IsUncPath(const WString& path) {
    // The shell's rule: two leading backslashes, but not the extended-length form of a drive path.
    // Not PathIsUNCW itself: Wine's answers true for "\\?\C:\..." too, which would turn a long
    // extended drive path into a broken UNC one.
    if (!StartsWith(path, L"\\\\")) return false;
    if (StartsWith(path, kExtendedUnc)) return true;
    return !StartsWith(path, kExtended);
}

WString ToExtendedPath(const WString& path) {
    if (path.size() < kExtendedThreshold) return path;
    if (!StartsWith(path, L"\\\\") && !IsDrivePath(path)) return path;
    if (IsUncPath(path)) {
        if (StartsWith(path, kExtendedUnc)) return path;
        return WString(kExtendedUnc) + path.substr(2);
    }
    if (StartsWith(path, kExtended)) return path;
    return WString(kExtended) + path;
}

WString FromExtendedPath(const WString& path) {
    if (StartsWith(path, kExtendedUnc)) return L"\\\\" + path.substr(kExtendedUnc.size());
    if (StartsWith(path, kExtended)) return path.substr(kExtended.size());
    return path;
}

bool NamesDevice(const WString& path) {
    WString name = FileNameOf(path);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL" || name == L"CONIN$" || name == L"CONOUT$")
        return true;
    return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name[3] >= L'1' && name[3] <= L'9';
}

void EnsureTrailingBackslash(WString& text) {
    if (!text.empty() && text.back() != L'\\') text += L'\\';
}

// Windows takes "/" for "\\" in file paths, and configurations are written with either.
constexpr wchar_t kSeparators[] = L"\\/";

WString FolderOf(const WString& path) {
    size_t slash = path.find_last_of(kSeparators);
    return slash == WString::npos ? WString() : path.substr(0, slash);
}

WString FileNameOf(const WString& path) {
    size_t slash = path.find_last_of(kSeparators);
    return slash == WString::npos ? path : path.substr(slash + 1);
}

bool HasExtension(const WString& path, std::wstring_view lowerCaseExtension) {
    const WString fileName = FileNameOf(path);
    const size_t dot = fileName.rfind(L'.');
    return dot != WString::npos && EqualsNoCase(std::wstring_view(fileName).substr(dot + 1), lowerCaseExtension);
}

WString WithoutExtension(const WString& path) {
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    if (dot == WString::npos || (slash != WString::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

void ReplaceSlashesWithBackslashes(WString& text) {
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
}

std::vector<WString> SplitPathComponents(const WString& path) {
    WString rest = path;
    WString prefix;
    if (StartsWith(rest, kExtended)) {
        prefix = StartsWith(rest, kExtendedUnc) ? kExtendedUnc : kExtended;
        rest = rest.substr(prefix.size());
    }
    // A UNC root keeps its leading pair of backslashes; the extended UNC form has dropped them.
    size_t searchFrom = StartsWith(rest, L"\\\\") ? 2 : 0;
    size_t end = rest.find(L'\\', searchFrom);
    std::vector<WString> components;
    components.push_back(prefix + rest.substr(0, end));
    if (end == WString::npos) return components;
    WString tail = rest.substr(end + 1);
    if (tail.empty()) return components;
    size_t start = 0;
    for (;;) {
        size_t slash = tail.find(L'\\', start);
        components.push_back(tail.substr(start, slash == WString::npos ? WString::npos : slash - start));
        if (slash == WString::npos) break;
        start = slash + 1;
    }
    return components;
}

WString NormalizePath(const WString& path) {
    WString result;
    for (WString component : SplitPathComponents(path)) {
        if (!result.empty() && result.back() != L'\\' && result.back() != L']') result += L'\\';
        while (!component.empty() && (component.back() == L' ' || component.back() == L'.')) component.pop_back();
        result += component;
    }
    return result;
}

WString CollapseRepeatedBackslashes(const WString& text) {
    WString result;
    size_t start = 0;
    if (text.starts_with(L"\\\\")) {
        result = L"\\\\";
        start = text.find_first_not_of(L'\\');
        if (start == WString::npos) start = text.size();
    }
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == L'\\' && !result.empty() && result.back() == L'\\') continue;
        result += text[i];
    }
    return result;
}
