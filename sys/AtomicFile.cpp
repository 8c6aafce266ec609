#include "sys/AtomicFile.h"

#include <windows.h>

#include <memory>

#include "platform/core/UniqueHandle.h"
#include "sys/Path.h"

std::uint32_t WriteTextFileAtomically(const WString& path, const WString& text) {
    const int length = static_cast<int>(text.size());
    const int size = length == 0 ? 0 : ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (length != 0 && size <= 0) return ::GetLastError();
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    if (size != 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.get(), size, nullptr, nullptr);
    // Beside the target, so that the rename stays on one volume; named by the process, and only
    // ever a new file, so that nothing another program left under that name is written through.
    wchar_t suffix[24];
    ::wsprintfW(suffix, L".%lu.tmp", ::GetCurrentProcessId());
    WString temporary = ToExtendedPath(path);
    temporary += suffix;
    std::uint32_t error = 0;
    {
        FileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return ::GetLastError();
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.get(), static_cast<DWORD>(size), &written, nullptr) ||
            written != static_cast<DWORD>(size) || !::FlushFileBuffers(file.get()))
            error = ::GetLastError();
        if (error == 0 && written != static_cast<DWORD>(size)) error = ERROR_WRITE_FAULT;
    }
    if (error == 0 &&
        !::MoveFileExW(temporary.c_str(), ToExtendedPath(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != 0) ::DeleteFileW(temporary.c_str());
    return error;
}
