// Faults a running program from outside, on a thread that the program never made itself: a
// thread started in it at address 0, so that its first instruction is an access violation.
//   FaultInjector PID
// Exit code: 0 when the thread was started, 1 otherwise.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 1;
    const DWORD id = static_cast<DWORD>(wcstoul(argv[1], nullptr, 0));
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                     PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, id);
    if (!process) return 1;
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, nullptr, nullptr, 0, nullptr);
    const bool started = thread != nullptr;
    if (thread) CloseHandle(thread);
    CloseHandle(process);
    return started ? 0 : 1;
}
