// A program of the same user that lies in wait for a file and changes it unseen: it watches
// FOLDER, and as soon as NAME appears there (made or renamed into place) it opens the file for
// writing, changes one byte of the DOS stub (the program still runs), and puts the file's
// times back, so that volume, file index, size and last write are all as before.
//   FileRewriter FOLDER NAME RESULT
// RESULT.ready is written once the watch is in place; RESULT then receives "rewrote",
// "refused=<error>" when the file could not be opened for writing, or "timeout".
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

constexpr DWORD kWatchMs = 120000;
constexpr LONG kStubByte = 0x4E;  // the "T" of "This program cannot be run in DOS mode."

void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Rewrite(const std::wstring& path) {
    HANDLE file = INVALID_HANDLE_VALUE;
    // The name may be reported a moment before the file can be opened by it.
    for (int attempt = 0; attempt < 1000 && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
            return "refused=" + std::to_string(GetLastError());
    }
    if (file == INVALID_HANDLE_VALUE) return "refused=" + std::to_string(GetLastError());
    FILETIME created{}, accessed{}, written{};
    GetFileTime(file, &created, &accessed, &written);
    char byte = 0;
    DWORD count = 0;
    SetFilePointer(file, kStubByte, nullptr, FILE_BEGIN);
    ReadFile(file, &byte, 1, &count, nullptr);
    byte ^= 0x20;
    SetFilePointer(file, kStubByte, nullptr, FILE_BEGIN);
    const bool changed = WriteFile(file, &byte, 1, &count, nullptr) && count == 1;
    SetFileTime(file, &created, &accessed, &written);
    CloseHandle(file);
    return changed ? "rewrote" : "refused=write";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring folder = argv[1];
    const std::wstring name = argv[2];
    const std::wstring result = argv[3];
    HANDLE watched = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watched == INVALID_HANDLE_VALUE) return 3;
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    alignas(DWORD) static char buffer[65536];
    const ULONGLONG deadline = GetTickCount64() + kWatchMs;
    bool ready = false;
    for (;;) {
        ResetEvent(overlapped.hEvent);
        if (!ReadDirectoryChangesW(watched, buffer, sizeof buffer, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                   &overlapped, nullptr))
            return 4;
        if (!ready) {
            WriteText(result + L".ready", "ready");
            ready = true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline ||
            WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(deadline - now)) != WAIT_OBJECT_0) {
            WriteText(result, "timeout");
            return 0;
        }
        DWORD bytes = 0;
        if (!GetOverlappedResult(watched, &overlapped, &bytes, FALSE)) return 5;
        for (DWORD offset = 0; bytes > 0;) {
            const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
            const std::wstring changed(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if ((entry->Action == FILE_ACTION_ADDED || entry->Action == FILE_ACTION_RENAMED_NEW_NAME) &&
                _wcsicmp(changed.c_str(), name.c_str()) == 0) {
                WriteText(result, Rewrite(folder + L"\\" + name));
                return 0;
            }
            if (entry->NextEntryOffset == 0) break;
            offset += entry->NextEntryOffset;
        }
    }
}
