#include <windows.h>
#include <objbase.h>

#include "app/ChainerApp.h"
#include "platform/core/SystemLibrary.h"
#include "platform/diagnostics/ExceptionHandling.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything can load a DLL by name.
    RestrictDllSearchToSystemFolder();
    // Every thread's faults, from the first instruction on, end in the crash report.
    InstallProcessCrashHandling();
    bool comReady = SUCCEEDED(::CoInitialize(nullptr));
    int exitCode = 0;
    {
        ChainerApp app;
        exitCode = app.Run();
    }
    if (comReady) ::CoUninitialize();
    return exitCode;
}
