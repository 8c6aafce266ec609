// The reference of the per-line logging row: what one durable line costs at the least, one
// WriteFile of the line and one FlushFileBuffers, in a loop, on a file opened as the log is.
//   FlushedLines <file> <lines> <bytes per line>
// Prints "per_line_us=<median of 5 rounds>", and "locked_per_line_us=" for the same with the
// log's append lock (LockFileEx and UnlockFileEx around each write); the file is deleted at
// the end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

// Microseconds a line, the median of 5 rounds; negative when the file cannot be opened.
double PerLineMicros(const wchar_t* path, long lines, const std::vector<char>& line, bool locked) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        HANDLE file = ::CreateFileW(path, GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return -1;
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        for (long i = 0; i < lines; ++i) {
            OVERLAPPED at{};
            if (locked) ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
            DWORD written = 0;
            ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            ::FlushFileBuffers(file);
            if (locked) ::UnlockFileEx(file, 0, 1, 0, &at);
        }
        ::QueryPerformanceCounter(&end);
        ::CloseHandle(file);
        rounds.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
                         static_cast<double>(frequency.QuadPart) / static_cast<double>(lines));
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const long lines = std::wcstol(argv[2], nullptr, 10);
    const long bytes = std::wcstol(argv[3], nullptr, 10);
    if (lines <= 0 || bytes <= 0) return 2;
    std::vector<char> line(static_cast<size_t>(bytes), 'x');
    line.back() = '\n';
    const double plain = PerLineMicros(argv[1], lines, line, false);
    const double locked = PerLineMicros(argv[1], lines, line, true);
    ::DeleteFileW(argv[1]);
    if (plain < 0 || locked < 0) return 3;
    std::printf("per_line_us=%.2f\nlocked_per_line_us=%.2f\n", plain, locked);
    return 0;
}
