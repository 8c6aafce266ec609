// A child run of the process-wide logger for the logger's tests, which read what it leaves:
//   LoggerChild LOG MODE [WHO READY START]
// MODE "line" writes one line, "quiet" none (only the closing line at exit), "off" runs with
// logging off; "many" writes LINES lines "WHO line <i>" after it has set the named event READY
// and the named event START is set, so that two children write at the same moment.
#include <windows.h>

#include <cwchar>

#include "platform/diagnostics/Logger.h"

namespace {
constexpr int kManyLines = 2000;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const WString mode = argv[2];
    LoggingEnabled = mode != L"off";
    Logger::SetLogFile(argv[1]);
    if (mode == L"line") Logger::WriteLine(L"child line");
    if (mode == L"many") {
        if (argc < 6) return 2;
        HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[4]);
        HANDLE start = ::OpenEventW(SYNCHRONIZE, FALSE, argv[5]);
        if (!ready || !start) return 3;
        ::SetEvent(ready);
        if (::WaitForSingleObject(start, 60000) != WAIT_OBJECT_0) return 4;
        ::CloseHandle(ready);
        ::CloseHandle(start);
        for (int i = 0; i < kManyLines; ++i) Logger::WriteLine(WString(argv[3]) + L" line " + std::to_wstring(i));
    }
    return 0;
}
