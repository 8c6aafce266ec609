#pragma once
#include <windows.h>

#include <string>

#include "support/TestSupport.h"

// Tests that show windows run only in the GUI sandbox (scripts/gui-sandbox.sh): a virtual X
// server and a throwaway prefix. Elsewhere there is no display, and a window would never appear.
inline bool InGuiSandbox() {
    wchar_t value[8];
    return GetEnvironmentVariableW(L"CHAINER_GUI_SANDBOX", value, 8) == 1 && value[0] == L'1';
}

// The Linux folder for screenshots, empty outside the sandbox.
inline std::wstring GuiArtefactsFolder() {
    wchar_t value[1024];
    DWORD length = GetEnvironmentVariableW(L"CHAINER_GUI_ARTEFACTS", value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// Takes a screenshot of the whole X screen into the artefacts folder as NAME-<dpi>.png through
// the window driver: 0 when the picture was written.
inline DWORD TakeScreenshot(const std::wstring& name) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return test::RunCommand(L"\"" + test::BinaryFolder() + L"\\WindowDriver.exe\" shot \"" + GuiArtefactsFolder() + L"/" +
                            name + L"-" + std::to_wstring(dpi) + L".png\"", 120000);
}

// Lets the windows of this thread paint before a screenshot or a check of what they show.
inline void PumpMessages(DWORD forMs) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    } while (GetTickCount() - start < forMs);
}
