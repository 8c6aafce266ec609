/*
 * Loads a whole file into a byte string, through the Win32 API on Windows and C stdio elsewhere.
 * Both versions append blocks until the end, leave bytes untouched when the file cannot be opened,
 * and may leave a part in it when a later read fails, so the result counts only after true.
 */
#include "checker/ConfigFile.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/core/UniqueHandle.h"
#include "sys/Path.h"

namespace {

// The command line reaches the checker as UTF-8 (see CheckerMain); Windows wants UTF-16.
WString WidePath(const std::string& path) {
    // The explicit byte count keeps a terminating null out of the converted text, so length is the
    // exact size of the string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    WString wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    // "aux.ini" opens a serial port, whose read waits for a device: refused before it opens.
    const WString wide = WidePath(path);
    if (NamesDevice(wide)) return false;
    FileHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // A pipe or console can also open by name; only a disk file has an end that the loop is sure
    // to reach.
    if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return false;
        // A successful read of zero bytes is the end of the file.
        if (read == 0) return true;
        bytes.append(buffer, read);
    }
}

#else
#include <cstdio>
#include <memory>

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, read);
        // A short count means the end or an error, and ferror tells which. A file of exactly 65536
        // bytes needs a second read, which returns 0.
        if (read < sizeof buffer) return std::ferror(file.get()) == 0;
    }
}
#endif
