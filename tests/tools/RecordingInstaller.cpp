// A stand-in installer for tests. It appends one line to "<its own path>.calls":
//   <command line as received>|show=<wShowWindow or ->|cwd=<current folder>
// and then follows options found anywhere in its arguments:
//   --exit N                       exit with N (default 0)
//   --set-hkcu KEY NAME DATA       write the string value HKCU\KEY\NAME = DATA
//   --try-own-file                 try to open its own file for writing, to rename it and to
//                                  delete it, as a program swapping it would, and append
//                                  "write=E rename=E delete=E" (0 or the error) to "<path>.own"
//   --swap-folder FOLDER NAME      rename FOLDER to "FOLDER.moved", make FOLDER again and copy
//                                  itself into it as NAME: another file at a held file's path
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "InstallerActions.h"

namespace {

void AppendUtf8(const std::wstring& path, const std::wstring& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_wstring(startup.wShowWindow) : L"-";
    AppendUtf8(std::wstring(self, length) + L".calls",
               std::wstring(GetCommandLineW()) + L"|show=" + show + L"|cwd=" + cwd + L"\r\n");

    for (int i = 1; i + 2 < argc; ++i) {
        if (wcscmp(argv[i], L"--swap-folder") != 0) continue;
        const std::wstring folder = argv[i + 1];
        MoveFileW(folder.c_str(), (folder + L".moved").c_str());
        CreateDirectoryW(folder.c_str(), nullptr);
        CopyFileW(self, (folder + L"\\" + argv[i + 2]).c_str(), FALSE);
    }
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--try-own-file") != 0) continue;
        const std::wstring path(self, length);
        HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD write = writer == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        DWORD rename = MoveFileW(path.c_str(), (path + L".moved").c_str()) ? 0 : GetLastError();
        if (rename == 0) MoveFileW((path + L".moved").c_str(), path.c_str());
        DWORD remove = DeleteFileW(path.c_str()) ? 0 : GetLastError();
        AppendUtf8(path + L".own", L"write=" + std::to_wstring(write) + L" rename=" + std::to_wstring(rename) +
                                       L" delete=" + std::to_wstring(remove) + L"\r\n");
    }
    return RunInstallerActions(argc, argv, 1);
}
