// The reference of the download rows: the plainest synchronous WinINet transfer, a URL opened
// at once and read into one large buffer until the end, written to a file. 4 MiB was the
// fastest buffer measured (16 KiB 6.5 s, 64 KiB 1.2 s, 1 MiB 0.70 s, 4 MiB 0.56 s for 256 MiB).
//   WinInetReadLoop <url> <output file> [buffer KiB]
// Prints "bytes=<n>"; exit code 0 when the whole body arrived.
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

struct Internet {
    HINTERNET handle;
    explicit Internet(HINTERNET h) : handle(h) {}
    ~Internet() {
        if (handle) ::InternetCloseHandle(handle);
    }
};

struct File {
    HANDLE handle;
    explicit File(HANDLE h) : handle(h) {}
    ~File() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const DWORD bufferBytes = (argc > 3 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 4096) * 1024;
    Internet session(::InternetOpenW(L"ReadLoop", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!session.handle) return 3;
    Internet url(::InternetOpenUrlW(session.handle, argv[1], nullptr, 0,
                                    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI, 0));
    if (!url.handle) return 4;
    File out(::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out.handle == INVALID_HANDLE_VALUE) return 5;

    std::vector<char> buffer(bufferBytes);
    unsigned long long total = 0;
    for (;;) {
        DWORD read = 0;
        if (!::InternetReadFile(url.handle, buffer.data(), bufferBytes, &read)) return 6;
        if (read == 0) break;
        DWORD written = 0;
        if (!::WriteFile(out.handle, buffer.data(), read, &written, nullptr) || written != read) return 7;
        total += read;
    }
    std::printf("bytes=%llu\n", total);
    return 0;
}
