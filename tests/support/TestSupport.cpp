#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <stdexcept>

namespace test {

std::wstring BinaryFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring result(path, length);
    return result.substr(0, result.find_last_of(L'\\'));
}

TempFolder::TempFolder(const std::wstring& hint) {
    // Shared by all TempFolder objects of the process and atomic, so two threads never draw the
    // same number.
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring base = temp;
    // GetTempPathW ends its result with a backslash; dropping it keeps the joined path from
    // holding two.
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (;;) {
        path_ = base + L"\\" + hint + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(counter++) + L"_" + std::to_wstring(GetTickCount() & 0xFFFF);
        // Creating the folder is itself the test for a free name, so no other process can slip in
        // between. A taken name leads to another round with the next counter value; other errors
        // would repeat forever and therefore throw.
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create temp folder");
    }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

namespace {

// Wine removes a Unix symbolic link to a folder neither with RemoveDirectoryW (which looks at
// the folder it leads to) nor with DeleteFileW: under Wine the link goes with rm.
void RemoveFolderLink(const std::wstring& link) {
    if (!UnderWine()) {
        RemoveDirectoryW(link.c_str());
        return;
    }
    const size_t slash = link.rfind(L'\\');
    if (!RunUnixTool(L"Z:\\bin\\rm", L"-f \"" + link.substr(slash + 1) + L"\"", link.substr(0, slash))) return;
    for (int i = 0; i < 50 && GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
}

}  // namespace

void RemoveTree(const std::wstring& path) {
    // Trees of packages unpacked deep below the test folder reach past 260 characters.
    const std::wstring folder = path.size() >= 200 && path.rfind(L"\\\\", 0) != 0 ? L"\\\\?\\" + path : path;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveFolderLink(child);
            } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    std::wstring unixTarget = target;
    for (wchar_t& c : unixTarget)
        if (c == L'\\') c = L'/';
    if (!MakeLink(link, unixTarget, true)) return false;
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Replaces an existing file. Empty input skips WriteFile and leaves a file of zero bytes.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + WideToUtf8(path));
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the check so that the throw does not leak the handle.
    CloseHandle(file);
    if (!ok) throw std::runtime_error("cannot write " + WideToUtf8(path));
}

std::string ReadBytes(const std::wstring& path) {
    // Sharing write access lets a log be read while a server still has it open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string result;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) result.append(buffer, read);
    CloseHandle(file);
    return result;
}

// Pass bare "\n" when crlf is set: a CR is added before each one, even where the text already has
// it.
void WriteUtf16File(const std::wstring& path, const std::wstring& text, bool crlf) {
    std::wstring body;
    for (wchar_t c : text) {
        if (c == L'\n' && crlf) body += L'\r';
        body += c;
    }
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : body) {
        // Low byte first: U+20AC is written as AC 20.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    WriteBytes(path, bytes);
}

std::wstring ReadUtf16File(const std::wstring& path) {
    std::string bytes = ReadBytes(path);
    // The mark is optional; without it the text starts at byte 0. CR characters are kept, so text
    // written with crlf comes back with "\r\n".
    size_t start = (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') ? 2 : 0;
    std::wstring text;
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// A folder that cannot be listed looks the same as an empty one. Names come without their path, in
// the order the file system gives them.
std::vector<std::wstring> ListFolder(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::wstring UniqueTestKey(const std::wstring& prefix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test, as in suite-wide setup, there is no test info and the name ends in
    // "none".
    return L"Software\\" + prefix + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           Utf8ToWide(info ? info->name() : "none");
}

// HKLM\Software is split into a 32-bit and a 64-bit view, so it needs two calls. Keys that do not
// exist are passed over, which allows calling this before and after a test.
void RemoveTestKeyEverywhere(const std::wstring& key) {
    DeleteRegTree(HKEY_CURRENT_USER, key);
    DeleteRegTree(HKEY_LOCAL_MACHINE, key, false);
    DeleteRegTree(HKEY_LOCAL_MACHINE, key, true);
}

bool TestKeyExistsAnywhere(const std::wstring& key) {
    return RegKeyExists(HKEY_CURRENT_USER, key) || RegKeyExists(HKEY_LOCAL_MACHINE, key, false) ||
           RegKeyExists(HKEY_LOCAL_MACHINE, key, true);
}

DWORD RunCommand(const std::wstring& commandLine, DWORD timeoutMs) {
    // CreateProcessW may write into the command line it gets, so it needs a modifiable copy.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With no separate program name, the program is the first token of the line; quote its path if
    // it contains spaces.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();
    // A timeout does not end the child: it runs on, and the code returned is then STILL_ACTIVE
    // (259).
    WaitForSingleObject(process.hProcess, timeoutMs);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

DWORD RunMsiexec(const std::wstring& arguments) { return RunCommand(L"msiexec.exe " + arguments); }

std::wstring WinePrefixName() {
    wchar_t prefix[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
    // An unset, empty or overlong variable falls back to the fixed name.
    std::wstring name = length > 0 && length < MAX_PATH ? std::wstring(prefix, length) : L"wineprefix";
    while (!name.empty() && name.back() == L'/') name.pop_back();
    // Trailing slashes are gone by now, so "/tmp/wineprefix-win10/" gives "wineprefix-win10".
    // Without a slash rfind returns npos, and adding 1 wraps to 0, which keeps the whole name.
    return name.substr(name.rfind(L'/') + 1);
}

std::string UnixPath(const std::wstring& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return std::string();
    char* unix = toUnix(path.c_str());
    if (unix == nullptr) return std::string();
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::wstring UnixExtendedPath(const std::wstring& path) {
    std::wstring text = L"\\\\?\\unix";
    for (char c : UnixPath(path)) text += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return text;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool RunUnixTool(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder) {
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring startIn = folder.empty() ? BinaryFolder() : folder;
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, startIn.c_str(), &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool MakeLink(const std::wstring& link, const std::wstring& target, bool folder) {
    if (UnderWine()) {
        if (!RunUnixTool(L"Z:\\bin\\ln", L"-s \"" + target + L"\" \"" + Utf8ToWide(UnixPath(link)) + L"\""))
            return false;
        for (int i = 0; i < 50 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
        return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::wstring windowsTarget = target;
    for (wchar_t& c : windowsTarget)
        if (c == L'/') c = L'\\';
    CreateSymbolicLinkW(link.c_str(), windowsTarget.c_str(),
                        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::wstring WineUncFolder() {
    wchar_t prefix[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"";
    std::wstring folder = L"Z:" + std::wstring(prefix, length) + L"/dosdevices/unc";
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    return folder;
}

std::wstring Utf8ToWide(const std::string& text) {
    // The API treats a length of 0 as an error, so empty text returns early. The first call below
    // measures, the second converts; with explicit lengths no terminator is counted.
    if (text.empty()) return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

std::string WideToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The last two arguments must be null for CP_UTF8, or the call fails.
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr, nullptr);
    return result;
}

namespace {
// Naming a view in both cases makes the result independent of whether the test binary is 32-bit or
// 64-bit.
REGSAM View(bool wow64) { return wow64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }
}  // namespace

void SetRegString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value, bool wow64) {
    HKEY handle;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | View(wow64), nullptr, &handle, nullptr) != 0)
        throw std::runtime_error("cannot create key " + WideToUtf8(key));
    // An empty name addresses the key's default value. The size is in bytes and includes the
    // terminator: "1.0" takes (3 + 1) * 2 = 8.
    RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

void SetRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value, bool wow64) {
    HKEY handle;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | View(wow64), nullptr, &handle, nullptr) != 0)
        throw std::runtime_error("cannot create key " + WideToUtf8(key));
    RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(handle);
}

void DeleteRegTree(HKEY root, const std::wstring& key, bool wow64) {
    HKEY handle;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | View(wow64), &handle) != 0) return;
    // With a null subkey this empties the opened key but leaves the key itself. It takes no view
    // flag and follows the handle's view; RegDeleteKeyExW then removes the key and must name the
    // same view.
    RegDeleteTreeW(handle, nullptr);
    RegCloseKey(handle);
    RegDeleteKeyExW(root, key.c_str(), View(wow64), 0);
}

bool RegKeyExists(HKEY root, const std::wstring& key, bool wow64) {
    HKEY handle;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | View(wow64), &handle) != 0) return false;
    RegCloseKey(handle);
    return true;
}

bool ReadRegValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD& type, std::string& data,
                  bool wow64) {
    HKEY handle;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | View(wow64), &handle) != 0) return false;
    DWORD size = 0;
    // Asks only for type and size, so that the buffer can be sized before the second call fetches
    // the data.
    LONG rc = RegQueryValueExW(handle, name.empty() ? nullptr : name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == 0) {
        data.assign(size, '\0');
        rc = RegQueryValueExW(handle, name.empty() ? nullptr : name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
        // The data stays raw: a REG_SZ holds two bytes per character, with the terminator if it
        // was stored.
        data.resize(size);
    }
    RegCloseKey(handle);
    return rc == 0;
}

}  // namespace test
