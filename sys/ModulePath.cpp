/*
 * Asks GetModuleFileNameW with a growing buffer: a length equal to the buffer size means that the
 * path was cut off.
 */
#include "sys/ModulePath.h"

namespace {
constexpr size_t kLongestPath = 32768;
}  // namespace

WString ModulePath(HMODULE module) {
    WString path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return WString();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // Doubling from 260 ends at 33280, the first size past the limit.
        if (path.size() >= kLongestPath) return WString();
        path.resize(path.size() * 2);
    }
}
