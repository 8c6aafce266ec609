#pragma once
// What a stand-in installer does with its arguments, from the first one on:
//   --exit CODE                    exit with CODE (decimal or 0x hex)
//   --set-hkcu KEY NAME VALUE      write a string value under HKEY_CURRENT_USER, as an installer
//                                  that registers its version would
//   --wait-event NAME              wait (at most a minute) until the named event is set, as an
//                                  installer that takes as long as the test wants
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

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
        }
    }
    return exitCode;
}
