#include "sys/EnvironmentVariable.h"

#include <windows.h>

bool ReadEnvironmentVariable(const WString& name, WString& value) {
    WString buffer(MAX_PATH, L'\0');
    for (;;) {
        // The length 0 answers both an empty and a missing variable; only the error tells them apart.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            value.clear();
            return ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            value = std::move(buffer);
            return true;
        }
        buffer.resize(length);
    }
}
