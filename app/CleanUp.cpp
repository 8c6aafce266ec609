#include "app/CleanUp.h"

#include <windows.h>

#include "app/CleanupPaths.h"
#include "platform/core/UniqueHandle.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// A junction or symbolic link between the root and the file leads elsewhere: what lies behind
// it is not below the root, whatever the text of the path says.
bool ReachedThroughLink(const WString& file, const WString& cleanupRoot) {
    for (const WString& folder : FoldersBelowRoot(file, cleanupRoot)) {
        const DWORD attributes = ::GetFileAttributesW(ToExtendedPath(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    }
    return false;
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
    const WString stop = FolderRemovalStop(settings.cleanupRoot);
    for (const WString& listed : settings.filesToDelete) {
        if (ReachedThroughLink(listed, settings.cleanupRoot)) continue;
        const WString file = CanonicalPathText(listed);
        DeleteFileEvenIfReadOnly(ToExtendedPath(file));
        RemoveFolderAndParents(FolderOf(file), stop);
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
