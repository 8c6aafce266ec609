#pragma once
#include <windows.h>
#include <wininet.h>

#include "platform/core/UniqueHandle.h"

// wininet.dll, opened once from the system folder (it is not one of the DLLs that Windows
// always takes from there). Every entry is null when the DLL or the export is missing.
struct WinInetLibrary {
    decltype(&::InternetOpenW) InternetOpenW = nullptr;
    decltype(&::InternetSetStatusCallbackW) InternetSetStatusCallbackW = nullptr;
    decltype(&::InternetConnectW) InternetConnectW = nullptr;
    decltype(&::HttpOpenRequestW) HttpOpenRequestW = nullptr;
    decltype(&::HttpSendRequestW) HttpSendRequestW = nullptr;
    decltype(&::HttpQueryInfoW) HttpQueryInfoW = nullptr;
    decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable = nullptr;
    decltype(&::InternetReadFile) InternetReadFile = nullptr;
    decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
    decltype(&::InternetCrackUrlW) InternetCrackUrlW = nullptr;
    decltype(&::InternetGetLastResponseInfoW) InternetGetLastResponseInfoW = nullptr;
    decltype(&::FtpCommandW) FtpCommandW = nullptr;
    decltype(&::FtpOpenFileW) FtpOpenFileW = nullptr;
    decltype(&::FtpGetFileSize) FtpGetFileSize = nullptr;
    // Optional: the reading loop falls back to InternetReadFile without it.
    decltype(&::InternetReadFileExA) InternetReadFileExA = nullptr;

    // Every entry above was found.
    bool complete = false;
};

// The process's one copy, loaded on first use (thread-safe).
const WinInetLibrary& WinInet();

// ERROR_MOD_NOT_FOUND: what an operation answers when wininet.dll could not be loaded.
inline constexpr DWORD kWinInetMissing = ERROR_MOD_NOT_FOUND;

namespace handle_traits {
struct Internet {  // session, connection, request and FTP file handles
    using Type = HINTERNET;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { WinInet().InternetCloseHandle(h); }
};
}  // namespace handle_traits

using InternetHandle = UniqueHandle<handle_traits::Internet>;
