// A test program that links the product's modules and its terminate handler, and fails on
// purpose in the way its first argument names:
//   fault       a write to address 0 on a thread without the crash hooks (the top-level filter)
//   seh         a write to address 0 on a hooked thread that nothing catches (terminate)
//   hresult     an HRESULT exception (E_BOUNDS) that nothing catches (terminate)
// The second argument is "silent" (an unattended run) or "window"; a third names a log file.
#include <windows.h>

#include <cwchar>

#include "app/InteractiveMode.h"
#include "platform/core/ExceptionHandling.h"
#include "platform/core/HResultException.h"
#include "platform/core/Logger.h"

namespace {

int* volatile nowhere = nullptr;

DWORD WINAPI Nothing(void*) { return 0; }

DWORD WINAPI WriteToZero(void*) {
    *nowhere = 1;
    return 0;
}

DWORD WINAPI ThrowBounds(void*) { ThrowHResult(hresult::Bounds); }

// Runs work on a thread of its own with the crash hooks and waits for it.
void OnHookedThread(LPTHREAD_START_ROUTINE work) {
    struct Call {
        LPTHREAD_START_ROUTINE work;
    } call{work};
    HANDLE thread = ::CreateThread(
        nullptr, 0, [](void* p) WINAPI -> DWORD { return InstallCrashHooks(static_cast<Call*>(p)->work, nullptr); },
        &call, 0, nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    InteractiveMode = std::wcscmp(argv[2], L"window") == 0;
    if (argc > 3) {
        LoggingEnabled = true;
        Logger::SetLogFile(argv[3]);
        Logger::WriteLine(L"Faulting on purpose:" + std::wstring(argv[1]));
    }
    if (std::wcscmp(argv[1], L"fault") == 0) {
        OnHookedThread(Nothing);  // installs the top-level filter
        WriteToZero(nullptr);
    } else if (std::wcscmp(argv[1], L"seh") == 0) {
        OnHookedThread(WriteToZero);
    } else if (std::wcscmp(argv[1], L"hresult") == 0) {
        ThrowBounds(nullptr);
    }
    return 3;
}
