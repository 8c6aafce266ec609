// The reference of the per-line logging row: what one durable line costs at the least, one
// WriteFile of the line and one FlushFileBuffers, in a loop, on a file opened as the log is.
//   FlushedLines <file> <lines> <bytes per line>
// Prints "per_line_us=<median of 5 rounds>"; the file is deleted at the end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const long lines = std::wcstol(argv[2], nullptr, 10);
    const long bytes = std::wcstol(argv[3], nullptr, 10);
    if (lines <= 0 || bytes <= 0) return 2;
    std::vector<char> line(static_cast<size_t>(bytes), 'x');
    line.back() = '\n';
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 3;
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        for (long i = 0; i < lines; ++i) {
            DWORD written = 0;
            ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            ::FlushFileBuffers(file);
        }
        ::QueryPerformanceCounter(&end);
        ::CloseHandle(file);
        rounds.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
                         static_cast<double>(frequency.QuadPart) / static_cast<double>(lines));
    }
    ::DeleteFileW(argv[1]);
    std::sort(rounds.begin(), rounds.end());
    std::printf("per_line_us=%.2f\n", rounds[rounds.size() / 2]);
    return 0;
}
