#include "app/CleanUp.h"

#include <windows.h>

#include "platform/core/UniqueHandle.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

size_t CountEntries(const WString& path) {
    // "\*" alone would list the top of the current drive.
    if (path.empty()) return 0;
    WIN32_FIND_DATAW data;
    FindHandle find(::FindFirstFileW(ToExtendedPath(path + L"\\*").c_str(), &data));
    if (!find) return 0;
    size_t count = 0;
    do {
        if (!IsDotEntry(data.cFileName)) ++count;
    } while (::FindNextFileW(find.get(), &data));
    return count;
}

void CleanUp(CleanupSettings& settings) {
    for (const WString& file : settings.filesToDelete) {
        ::DeleteFileW(ToExtendedPath(file).c_str());
        RemoveFolderAndParents(FolderOf(file), settings.cleanupRoot);
    }
    // A folder may hold the one entry the script removes first (the executable, or the next
    // folder down); with more in it, it is not the package's alone.
    std::vector<WString> kept;
    for (const WString& path : settings.scriptRunPaths) {
        const size_t allowance = FolderExists(path) ? 1 : 0;
        if (CountEntries(path) <= allowance) kept.push_back(path);
    }
    settings.scriptRunPaths = std::move(kept);
}
