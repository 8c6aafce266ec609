/*
 * Works out the Windows version from registry facts, and reads the versions of system DLLs and the
 * product names of files. ReadWindowsVersion gets its facts through a VersionFactsSource;
 * RegistryVersionFacts answers from the keys under root_ and opens the key anew for each question.
 * ReadWindowsVersion reports no error: a value that cannot be read leaves its field at the initial
 * value. Current keeps one result for the whole process. GetDllVersion falls back on
 * ReadFileVersion, which itself depends on IsWindows10OrLater.
 */
#include "sys/WindowsVersion.h"

#include <shlwapi.h>

#include <tuple>

#include "platform/core/SystemLibrary.h"
#include "sys/ModulePath.h"
#include "platform/core/UniqueHandle.h"
#include "sys/FileVersion.h"
#include "sys/VersionResource.h"

namespace {

constexpr wchar_t kVersionKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr wchar_t kProductOptionsKey[] = L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr size_t kLongValueChars = 260;
constexpr size_t kCurrentVersionChars = 16;
constexpr int32_t kFirstWindows11Build = 22000;

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Decimal with an optional leading "-", up to the first non-digit; wraps like a C conversion.
uint32_t ParseBuildNumber(const WString& text) {
    size_t i = 0;
    bool negative = !text.empty() && text[0] == L'-';
    if (negative) ++i;
    uint32_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + static_cast<uint32_t>(text[i] - L'0');
    // Unsigned arithmetic makes "-1" 4294967295; the signed comparison in ReadWindowsVersion sees
    // -1 again and does not take it for a Windows 11 build.
    return negative ? 0u - value : value;
}

RegKeyHandle OpenNativeKey(HKEY root, const WString& key) {
    RegKeyHandle handle;
    // Without the 64-bit view, a 32-bit process on 64-bit Windows would be redirected to the
    // 32-bit copy of the Software key.
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, handle.put()) != ERROR_SUCCESS)
        handle.release();
    return handle;
}

IsWow64ProcessFn LookUpIsWow64Process() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void (*)()>(kernel ? ::GetProcAddress(kernel, "IsWow64Process") : nullptr));
}

}  // namespace

bool RegistryVersionFacts::KeyExists(const WString& key) const { return OpenNativeKey(root_, key).valid(); }

bool RegistryVersionFacts::ReadDword(const WString& key, const WString& name, uint32_t& value) const {
    RegKeyHandle handle = OpenNativeKey(root_, key);
    if (!handle) return false;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    // A value of another type or size counts as missing, and the caller's variable stays
    // untouched.
    if (::RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    value = data;
    return true;
}

bool RegistryVersionFacts::ReadString(const WString& key, const WString& name, size_t maxChars,
                                      WString& value) const {
    RegKeyHandle handle = OpenNativeKey(root_, key);
    if (!handle) return false;
    // Room for the terminating zero that the registry usually stores with the text.
    WString buffer(maxChars + 1, L'\0');
    DWORD type = 0;
    // The registry counts in bytes: a limit of 16 characters gives a buffer of 17, so 34 bytes.
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                           &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The size is now that of the stored data. The registry does not guarantee a terminating zero,
    // so the text ends at the first zero or, without one, where the data ends.
    buffer.resize(size / sizeof(wchar_t));
    size_t end = buffer.find(L'\0');
    if (end != WString::npos) buffer.resize(end);
    // Text stored without a zero can also fill the extra place, and is then one character too
    // long.
    if (buffer.size() > maxChars) return false;
    value = buffer;
    return true;
}

bool RegistryVersionFacts::IsWow64() const {
    // Looked up on the first call only; the pointer stays good because kernel32.dll remains loaded
    // for the life of the process.
    static const IsWow64ProcessFn isWow64Process = LookUpIsWow64Process();
    BOOL wow64 = FALSE;
    return isWow64Process && isWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

WindowsVersionInfo ReadWindowsVersion(const VersionFactsSource& facts) {
    WindowsVersionInfo info;
    if (!facts.KeyExists(kVersionKey)) return info;
    facts.ReadDword(kVersionKey, L"CurrentMajorVersionNumber", info.majorVersion);
    facts.ReadDword(kVersionKey, L"CurrentMinorVersionNumber", info.minorVersion);
    // Windows 10 and later still store "6.3" as CurrentVersion, so that text is used only when no
    // major number was found.
    WString text;
    // Systems before Windows 10 have only the "major.minor" text.
    if (info.majorVersion == 0 && facts.ReadString(kVersionKey, L"CurrentVersion", kCurrentVersionChars, text) &&
        text.size() == 3 && IsDigit(text[0]) && IsDigit(text[2])) {
        // "6.1" gives 6 and 1; a text of any length but three is not used.
        info.majorVersion = static_cast<uint32_t>(text[0] - L'0');
        info.minorVersion = static_cast<uint32_t>(text[2] - L'0');
    }
    if (facts.ReadString(kVersionKey, L"CurrentBuildNumber", kLongValueChars, text))
        info.buildNumber = ParseBuildNumber(text);
    // Windows 11 still calls itself 10.0; only the build tells them apart.
    if (info.majorVersion == 10 && static_cast<int32_t>(info.buildNumber) >= kFirstWindows11Build)
        info.majorVersion = 11;
    // Only the last character counts: "Service Pack 1" gives 1, and a text that does not end in a
    // digit changes nothing.
    if (facts.ReadString(kVersionKey, L"CSDVersion", kLongValueChars, text) && !text.empty() && IsDigit(text.back()))
        info.servicePack = static_cast<uint32_t>(text.back() - L'0');
    info.is64BitOs = facts.IsWow64();
    // "WinNT" is a workstation; "ServerNT", a domain controller's "LanmanNT" and the rest are servers.
    if (facts.ReadString(kProductOptionsKey, L"ProductType", kLongValueChars, text)) info.isServer = text != L"WinNT";
    return info;
}

const WindowsVersionInfo& WindowsVersionInfo::Current() {
    // Read on the first call; changes made to the registry later are not seen.
    static const WindowsVersionInfo info = ReadWindowsVersion(RegistryVersionFacts());
    return info;
}

bool IsWindows10OrLater(const WindowsVersionInfo& info) {
    // Tuples compare from the left, so the major number decides: 6.3 with any build is below 10.0,
    // and 11.0 is above it.
    return std::make_tuple(info.majorVersion, info.minorVersion, info.servicePack, info.buildNumber) >=
           std::make_tuple(10u, 0u, 0u, 0u);
}

bool GetDllVersion(const WString& dllName, uint32_t& major, uint32_t& minor) {
    // A path would escape the system folder.
    if (dllName.empty() || dllName.find_first_of(L"\\/:") != WString::npos) return false;
    WString loadedPath;
    {
        SystemLibrary library(dllName.c_str());
        if (!library.loaded()) return false;
        if (auto getVersion = library.Get<DLLGETVERSIONPROC>("DllGetVersion")) {
            DLLVERSIONINFO version{};
            // DllGetVersion learns from the size which form of the structure it was given, so it
            // must be set before the call.
            version.cbSize = sizeof version;
            // A DLL that has the export but fails in it ends the search; its file is not read
            // instead.
            if (getVersion(&version) != S_OK) return false;
            major = version.dwMajorVersion;
            minor = version.dwMinorVersion;
            return true;
        }
        // The file that was loaded, not whatever the name might find elsewhere.
        loadedPath = ModulePath(library.module());
    }
    uint32_t versionMs = 0;
    uint32_t versionLs = 0;
    if (loadedPath.empty() || ReadFileVersion(loadedPath, versionMs, versionLs) != 0) return false;
    // The upper 16 bits hold the major number: 0x00060001 gives 6.
    major = HIWORD(versionMs);
    minor = 0;
    return true;
}

bool ReadProductName(const WString& path, WString& productName) {
    VersionResource resource;
    if (resource.Load(path) != 0) return false;
    // These defaults stay in place when the file has no translation entry, and the name is then
    // looked up under "040904e2".
    WORD language = 1033;
    WORD codePage = 1250;
    resource.FirstTranslation(language, codePage);
    // Each WORD prints as four hex digits, so the text is always 36 characters and a zero, well
    // within 64.
    wchar_t subBlock[64];
    wsprintfW(subBlock, L"\\StringFileInfo\\%04x%04x\\ProductName", language, codePage);
    return resource.QueryString(subBlock, productName);
}
