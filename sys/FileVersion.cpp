#include "sys/FileVersion.h"

#include <windows.h>
#include <shlobj.h>

#include "sys/FileOperations.h"
#include "sys/VersionResource.h"
#include "sys/WindowsVersion.h"

namespace {

// GetTempFileNameW uses the first three characters only.
constexpr wchar_t kCopyPrefix[] = L"shim_clone";

WString WindowsFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, SHGFP_TYPE_CURRENT, path))) return WString();
    return path;
}

// A copy of a file in the temporary folder, deleted with this object. path() is empty when
// no copy could be made; the empty file reserved for it is then gone already. The source is
// the file that the calling thread sees: a search of the 64-bit view has switched redirection
// off for the thread, any other search has it on, and the copy must be of the file it found.
class TemporaryCopy {
public:
    explicit TemporaryCopy(const WString& source) {
        wchar_t folder[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
        // Without a temporary folder GetTempFileNameW would write to the current folder.
        if (length == 0 || length > MAX_PATH) return;
        wchar_t name[MAX_PATH];
        if (!::GetTempFileNameW(folder, kCopyPrefix, 0, name)) return;
        if (::CopyFileW(source.c_str(), name, FALSE))
            path_ = name;
        else
            ::DeleteFileW(name);
    }
    ~TemporaryCopy() {
        // CopyFileW gives the copy the source's attributes, read-only included.
        if (!path_.empty()) DeleteFileEvenIfReadOnly(path_);
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    const WString& path() const { return path_; }

private:
    WString path_;
};

uint32_t ReadVersionResource(const WString& path, uint32_t& versionMs, uint32_t& versionLs) {
    VersionResource resource;
    if (uint32_t error = resource.Load(path)) return error;
    if (const VS_FIXEDFILEINFO* fixed = resource.FixedInfo()) {
        versionMs = fixed->dwFileVersionMS;
        versionLs = fixed->dwFileVersionLS;
    }
    return 0;
}

}  // namespace

bool ReadsVersionFromCopy(const WString& windowsFolder, const WString& path, bool isWindows10) {
    return isWindows10 && path.starts_with(windowsFolder);
}

uint32_t ReadFileVersion(const WString& path, uint32_t& versionMs, uint32_t& versionLs, bool isWindows10) {
    versionMs = 0;
    versionLs = 0;
    // Windows 10 can answer for files in its own folder with what its compatibility layer
    // makes of them; a copy elsewhere is read as it is.
    if (isWindows10 && ReadsVersionFromCopy(WindowsFolder(), path, true)) {
        TemporaryCopy copy(path);
        if (!copy.path().empty()) return ReadVersionResource(copy.path(), versionMs, versionLs);
    }
    return ReadVersionResource(path, versionMs, versionLs);
}

uint32_t ReadFileVersion(const WString& path, uint32_t& versionMs, uint32_t& versionLs) {
    return ReadFileVersion(path, versionMs, versionLs, IsWindows10OrLater());
}
