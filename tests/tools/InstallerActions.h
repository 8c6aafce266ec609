#pragma once
// What a stand-in installer does with its arguments, from the first one on:
//   --exit CODE                    exit with CODE (decimal or 0x hex)
//   --set-hkcu KEY NAME VALUE      write a string value under HKEY_CURRENT_USER, as an installer
//                                  that registers its version would
//   --wait-event NAME              wait (at most a minute) until the named event is set, as an
//                                  installer that takes as long as the test wants
//   --sleep MS                     wait MS milliseconds
//   --mark FILE                    append its process id and a line end to FILE
//   --spawn ARGS... --end          start its own program with ARGS (up to "--end" or the last
//   --spawn-breakaway ARGS... --end  argument) without waiting, the second outside any job;
//                                  append the child's process id, or "error=E", and a line end
//                                  to "<own path>.spawns", then go on after "--end"
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

inline void AppendLine(const std::wstring& path, const std::wstring& text) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string line;  // digits and ASCII only
    for (wchar_t c : text) line += static_cast<char>(c);
    DWORD written = 0;
    WriteFile(file, (line + "\r\n").data(), static_cast<DWORD>(line.size() + 2), &written, nullptr);
    CloseHandle(file);
}

// The index of the "--end" that closes the child's arguments, or argc.
inline int SpawnSelf(int argc, wchar_t** argv, int first, DWORD flags) {
    int last = first;
    while (last < argc && wcscmp(argv[last], L"--end") != 0) ++last;
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self, length) + L"\"";
    for (int i = first; i < last; ++i) commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring result;
    if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process)) {
        result = std::to_wstring(process.dwProcessId);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        result = L"error=" + std::to_wstring(GetLastError());
    }
    AppendLine(std::wstring(self, length) + L".spawns", result);
    return last;
}

inline int RunInstallerActions(int argc, wchar_t** argv, int first) {
    int exitCode = 0;
    for (int i = first; i < argc; ++i) {
        if (wcscmp(argv[i], L"--exit") == 0 && i + 1 < argc) {
            exitCode = static_cast<int>(wcstoul(argv[++i], nullptr, 0));
        } else if (wcscmp(argv[i], L"--set-hkcu") == 0 && i + 3 < argc) {
            HKEY key;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, argv[i + 1], 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == 0) {
                std::wstring data = argv[i + 3];
                RegSetValueExW(key, argv[i + 2], 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
                RegCloseKey(key);
            }
            i += 3;
        } else if (wcscmp(argv[i], L"--wait-event") == 0 && i + 1 < argc) {
            HANDLE event = CreateEventW(nullptr, TRUE, FALSE, argv[++i]);
            if (event) {
                WaitForSingleObject(event, 60000);
                CloseHandle(event);
            }
        } else if (wcscmp(argv[i], L"--sleep") == 0 && i + 1 < argc) {
            Sleep(wcstoul(argv[++i], nullptr, 0));
        } else if (wcscmp(argv[i], L"--mark") == 0 && i + 1 < argc) {
            AppendLine(argv[++i], std::to_wstring(GetCurrentProcessId()));
        } else if (wcscmp(argv[i], L"--spawn") == 0 || wcscmp(argv[i], L"--spawn-breakaway") == 0) {
            i = SpawnSelf(argc, argv, i + 1, wcscmp(argv[i], L"--spawn") == 0 ? 0 : CREATE_BREAKAWAY_FROM_JOB);
        }
    }
    return exitCode;
}
