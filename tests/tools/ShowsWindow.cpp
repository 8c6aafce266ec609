// Shows one visible top-level window titled "Watcher check", then exits: the window that the
// unattended-run watcher must notice, or another program's window in front of the chainer's.
//   ShowsWindow              the window for two seconds
//   ShowsWindow --front MS   starts a copy that puts the window in front for MS ms (or until it is
//                            closed), waits until it is shown and exits 0, as an installer would
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kTitle[] = L"Watcher check";

int ShowFor(DWORD ms, bool front) {
    HWND window = CreateWindowExW(0, L"STATIC", kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    if (!window) return 1;
    if (front) SetForegroundWindow(window);
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end && IsWindow(window)) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    if (IsWindow(window)) DestroyWindow(window);
    return 0;
}

int StartInFront(const wchar_t* ms) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --window " + ms;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 600; ++i) {
        HWND window = FindWindowW(nullptr, kTitle);
        if (window && IsWindowVisible(window)) return 0;
        Sleep(50);
    }
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 2 && wcscmp(argv[1], L"--front") == 0) return StartInFront(argv[2]);
    if (argc > 2 && wcscmp(argv[1], L"--window") == 0) return ShowFor(wcstoul(argv[2], nullptr, 0), true);
    return ShowFor(2000, false);
}
