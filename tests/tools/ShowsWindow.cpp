// Shows one visible top-level window titled "Watcher check" for two seconds, then exits: the
// window that the unattended-run watcher must notice.
#include <windows.h>

int wmain() {
    HWND window = CreateWindowExW(0, L"STATIC", L"Watcher check", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window) return 1;
    const ULONGLONG end = GetTickCount64() + 2000;
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    DestroyWindow(window);
    return 0;
}
