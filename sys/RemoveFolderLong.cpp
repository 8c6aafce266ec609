/*
 * Removes one empty folder and returns whether RemoveDirectoryW did so; a long path that already
 * has the extended prefix does not get a second one.
 */
#include "sys/Path.h"

#include <windows.h>

#include <string_view>

namespace {

constexpr size_t kRemoveThreshold = 260;
constexpr std::wstring_view kExtended = L"\\\\?\\";

}  // namespace

bool RemoveFolderLong(const WString& folder) {
    if (folder.size() < kRemoveThreshold) return ::RemoveDirectoryW(folder.c_str()) != FALSE;
    WString extended = HasExtendedPrefix(folder) ? folder : WString(kExtended) + folder;
    return ::RemoveDirectoryW(extended.c_str()) != FALSE;
}
