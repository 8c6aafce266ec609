#include "download/ValidatorFile.h"

#include <windows.h>

#include "platform/core/UniqueHandle.h"
#include "sys/Path.h"

namespace {

constexpr DWORD kMaxValidatorBytes = 2048;

}  // namespace

WString ReadValidatorFile(const WString& path) {
    FileHandle file(::CreateFileW(ToExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return WString();
    wchar_t text[kMaxValidatorBytes / sizeof(wchar_t)];
    DWORD read = 0;
    if (!::ReadFile(file.get(), text, sizeof text, &read, nullptr) || read == sizeof text) return WString();
    WString validator(text, read / sizeof(wchar_t));
    // Only what a header line can carry is sent again.
    for (wchar_t c : validator)
        if (c < L' ' || c > L'~') return WString();
    return validator;
}

void KeepValidatorFile(const WString& path, const WString& validator) {
    const WString extended = ToExtendedPath(path);
    if (validator.empty() || validator.size() * sizeof(wchar_t) >= kMaxValidatorBytes) {
        ::DeleteFileW(extended.c_str());
        return;
    }
    FileHandle file(::CreateFileW(extended.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    DWORD written = 0;
    const auto bytes = static_cast<DWORD>(validator.size() * sizeof(wchar_t));
    // A validator that cannot be kept leaves the partial file without one: restarted next time.
    if (!file || !::WriteFile(file.get(), validator.data(), bytes, &written, nullptr) || written != bytes) {
        file.reset();
        ::DeleteFileW(extended.c_str());
    }
}
