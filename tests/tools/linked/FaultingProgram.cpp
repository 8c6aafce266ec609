// A test program that links the product's modules and its terminate handler, and fails on
// purpose in the way its first argument names:
//   fault       a write to address 0 on a thread without the crash hooks (the top-level filter)
//   seh         a write to address 0 on a hooked thread that nothing catches (terminate)
//   hresult     an HRESULT exception (E_BOUNDS) that nothing catches (terminate)
// With the process-wide handling that the chainer installs at its entry:
//   system-main     a fault inside a system DLL (msvcrt's wcslen of a null pointer) on the main thread
//   system-worker   the same on a thread without the crash hooks
//   overflow-main   endless recursion on the main thread (a stack overflow)
//   overflow-hooked endless recursion on a hooked thread
// And as the control, without that handling: system-unhandled (the system's own fault handling).
// The second argument is "silent" (an unattended run) or "window"; a third names a log file.
#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/core/HResultException.h"
#include "platform/core/InteractiveMode.h"
#include "platform/diagnostics/ExceptionHandling.h"
#include "platform/diagnostics/Logger.h"

namespace {

int* volatile nowhere = nullptr;

DWORD WINAPI Nothing(void*) { return 0; }

DWORD WINAPI WriteToZero(void*) {
    *nowhere = 1;
    return 0;
}

DWORD WINAPI ThrowBounds(void*) { ThrowHResult(hresult::Bounds); }

// Taken by name, so that the compiler cannot put its own code in the system's place.
DWORD WINAPI FaultInSystemDll(void*) {
    using Length = size_t(__cdecl*)(const wchar_t*);
    auto length = reinterpret_cast<Length>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"msvcrt.dll"), "wcslen")));
    return length ? static_cast<DWORD>(length(nullptr)) : 9;
}

volatile int depth = 0;
__attribute__((noinline)) int Recurse(int n) {
    volatile char frame[512];
    frame[0] = static_cast<char>(n);
    depth = depth + 1;
    if (n < 0) return 0;  // never: the stack runs out first
    return Recurse(n + 1) + frame[0];
}
DWORD WINAPI Overflow(void*) { return static_cast<DWORD>(Recurse(0)); }

void OnPlainThread(LPTHREAD_START_ROUTINE work) {
    HANDLE thread = ::CreateThread(nullptr, 0, work, nullptr, 0, nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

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
    const std::wstring mode = argv[1];
    if (mode.starts_with(L"system-") || mode.starts_with(L"overflow-")) {
        if (mode != L"system-unhandled") InstallProcessCrashHandling();
        if (std::wcscmp(argv[2], L"silent") == 0) KeepSystemFaultDialogsAway();
    }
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
    } else if (mode == L"system-main" || mode == L"system-unhandled") {
        FaultInSystemDll(nullptr);
    } else if (mode == L"system-worker") {
        OnPlainThread(FaultInSystemDll);
    } else if (mode == L"overflow-main") {
        Overflow(nullptr);
    } else if (mode == L"overflow-hooked") {
        OnHookedThread(Overflow);
    }
    return 3;
}
