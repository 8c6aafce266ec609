// The chainer's side of the download, MD5 and memory rows: the product's transfer engine and
// digest, run as the download phase runs them, in a process of their own.
//   TransferBench download <url> <destination> [md5]   one transfer, then its digest if asked
//   TransferBench md5 <file>                            the digest alone
// Prints "name=value" lines: bytes (the file's size), reported (the bytes told to the sink),
// reads (the sink's progress reports after the first), md5, the milliseconds of each step,
// start_working_set (bytes, on entry: what Wine and the loaded DLLs take before any work) and
// peak_working_set (bytes, the whole process's peak at exit). Exit code 0 when every step worked.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "download/Md5.h"
#include "download/ProgressSink.h"
#include "download/TransferEngine.h"

namespace {

double NowMs() {
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// What a user interface's sink costs at the least: every report is taken in and summed.
class CountingSink : public ProgressSink {
public:
    std::uint64_t reported = 0;
    std::uint64_t reports = 0;
    std::uint32_t lastError = 0;
    void OnProgress(std::uint64_t bytes) override {
        reported += bytes;
        ++reports;
    }
    std::int32_t OnError(const wchar_t*, std::uint32_t code, std::uint32_t) override {
        lastError = code;
        return 0;
    }
};

// Wine hands the command line's forward slashes through; the engine's long-path prefix needs
// backslashes.
WString WindowsPath(const wchar_t* path) {
    WString text(path);
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    return text;
}

unsigned long long FileSize(const WString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool Digest(const WString& path) {
    const double start = NowMs();
    const WString md5 = ComputeFileMd5(path);
    std::printf("md5_ms=%.1f\n", NowMs() - start);
    std::printf("md5=%ls\n", md5.empty() ? L"failed" : md5.c_str());
    return !md5.empty();
}

void PrintWorkingSet(const char* name, bool peak) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        std::printf("%s=%lu\n", name,
                    static_cast<unsigned long>(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    PrintWorkingSet("start_working_set", false);
    bool ok = true;
    if (std::wcscmp(argv[1], L"md5") == 0) {
        const WString path = WindowsPath(argv[2]);
        std::printf("bytes=%llu\n", FileSize(path));
        ok = Digest(path);
    } else if (std::wcscmp(argv[1], L"download") == 0 && argc >= 4) {
        const WString destination = WindowsPath(argv[3]);
        CountingSink sink;
        TransferEngine engine(&sink);
        const double start = NowMs();
        const std::uint32_t result = engine.DownloadUrl(argv[2], destination);
        std::printf("download_ms=%.1f\n", NowMs() - start);
        std::printf("result=%lu\n", static_cast<unsigned long>(result));
        std::printf("bytes=%llu\nreported=%llu\nreads=%llu\n", FileSize(destination), sink.reported,
                    sink.reports > 0 ? sink.reports - 1 : 0);
        ok = result == 0;
        if (ok && argc >= 5 && std::wcscmp(argv[4], L"md5") == 0) ok = Digest(destination);
    } else {
        return 2;
    }
    PrintWorkingSet("peak_working_set", true);
    return ok ? 0 : 1;
}
