#include "config/MachineFolderLookups.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/core/SystemLibrary.h"
#include "platform/core/UniqueHandle.h"
#include "sys/EnvironmentVariable.h"
#include "sys/ModulePath.h"
#include "sys/WindowsVersion.h"

namespace {

// Item lists belong to the shell's allocator.
struct ShellItemListTraits {
    using Type = LPITEMIDLIST;
    static Type Invalid() { return nullptr; }
    static void Close(Type list) {
        IMalloc* allocator = nullptr;
        if (SUCCEEDED(::SHGetMalloc(&allocator)) && allocator) {
            allocator->Free(list);
            allocator->Release();
        }
    }
};
using ShellItemList = UniqueHandle<ShellItemListTraits>;

using SHGetFolderPathWFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

// A system call that fills a buffer and answers the length, or the size it needs.
template <typename Call>
WString ReadGrowing(Call call) {
    WString text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0) return WString();
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        if (text.size() >= 32768) return WString();
        text.resize(text.size() * 2 > length ? text.size() * 2 : length);
    }
}

uint32_t ReadShellMajorVersion() {
    uint32_t major = 0;
    uint32_t minor = 0;
    if (GetDllVersion(L"shlwapi.dll", major, minor)) return major;
    major = 0;
    if (GetDllVersion(L"shell32.dll", major, minor)) return major;
    return 0;
}

class Machine : public FolderLookups {
public:
    bool EnvironmentVariable(const WString& name, WString& value) const override {
        return ReadEnvironmentVariable(name, value) && !value.empty();
    }
    WString ShellFolderPath(int csidl) const override {
        wchar_t path[MAX_PATH] = {};
        if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return WString();
        return path;
    }
    WString SystemDirectory() const override {
        return ReadGrowing([](wchar_t* buffer, DWORD size) { return ::GetSystemDirectoryW(buffer, size); });
    }
    WString WindowsDirectory() const override {
        return ReadGrowing([](wchar_t* buffer, DWORD size) { return ::GetWindowsDirectoryW(buffer, size); });
    }
    WString TempPath() const override {
        return ReadGrowing([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
    }
    WString ExecutableFolder() const override {
        static const WString folder = [] {
            WString path = ModulePath();
            const size_t slash = path.rfind(L'\\');
            return slash == WString::npos ? WString() : path.substr(0, slash + 1);
        }();
        return folder;
    }
    bool SpecialFolderLocation(int csidl, WString& path) const override {
        ShellItemList list;
        if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, list.put())) || !list) return false;
        wchar_t buffer[MAX_PATH] = {};
        path = ::SHGetPathFromIDListW(list.get(), buffer) ? buffer : L"";
        return true;
    }
    bool SharedFolderPath(int csidl, WString& path) const override {
        static const SystemLibrary shfolder(L"shfolder.dll");
        auto getFolderPath = shfolder.Get<SHGetFolderPathWFn>("SHGetFolderPathW");
        if (!getFolderPath) return false;
        wchar_t buffer[MAX_PATH] = {};
        if (FAILED(getFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return false;
        path = buffer;
        return true;
    }
    uint32_t ShellMajorVersion() const override {
        static const uint32_t major = ReadShellMajorVersion();
        return major;
    }
};

}  // namespace

const FolderLookups& MachineFolderLookups() {
    static const Machine machine;
    return machine;
}
