// Holds the Windows Installer execution mutex for a test.
//   MutexHolder release|abandon <ready event> <go event>
// Creates the mutex owned, signals <ready event>, waits for <go event>, then releases the
// mutex (release) or exits while still owning it (abandon).
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Global\\_MSIExecute");
    if (!mutex) return 3;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !go) return 4;
    SetEvent(ready);
    WaitForSingleObject(go, 120000);
    if (wcscmp(argv[1], L"release") == 0) ReleaseMutex(mutex);
    return 0;
}
